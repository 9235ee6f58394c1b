/*
 * Checks the lookup tables built from a lexicon: prefixes, phrases, abbreviations, variation
 * selectors and Mongolian suffixes. The large test builds them through the engine with one and
 * with five workers, and the contents overloads turn the packed maps into plain vectors that can
 * be compared. The smaller tests mostly call one build function on a handful of words and check
 * caps, tie order and keys by hand. Ids are positions in the lexicon, so the order in which a test
 * lists its words or phrases matters.
 */
#include "engine/engine/main_indexes.h"

#include <gtest/gtest.h>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using tolv::tools::WordValue;
using Ids = std::vector<std::uint32_t>;

// NARROW NO-BREAK SPACE. In an mvf lexicon a word that begins with it counts as a suffix.
const std::string kNnbsp = "\u202F";

// Every key of a map with its ids, in key order.
std::vector<std::pair<std::string, Ids>> contents(const FlatStrIdMap& map) {
  std::vector<std::pair<std::string, Ids>> out;
  // Reads the ids through get and not by position, so a comparison also exercises the lookup of
  // each key. The dereference is fine because the key comes from the map itself.
  for (std::size_t i = 0; i < map.size(); ++i) out.emplace_back(map.key_at(i), *map.get(map.key_at(i)));
  return out;
}

std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::uint32_t>>>> contents(
    const FlatAbbrev& map) {
  std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::uint32_t>>>> out;
  for (std::size_t i = 0; i < map.size(); ++i) {
    // The references point into the new last element and stay valid for the inner loop, since out
    // grows again only in the next round.
    auto& [key, values] =
        out.emplace_back(std::string(map.key_at(i)), std::vector<std::pair<std::string, std::uint32_t>>{});
    // A half-open range into values that lie one after another for the whole map.
    const auto [begin, end] = map.val_range(i);
    for (std::uint32_t j = begin; j < end; ++j) values.emplace_back(map.val_at(j));
  }
  return out;
}

template <class T>
std::vector<T> contents(const RecordView<T>& view) {
  std::vector<T> out;
  for (std::size_t i = 0; i < view.size(); ++i) out.push_back(view.at(i));
  return out;
}

std::vector<std::pair<std::string, std::uint32_t>> contents(const FvsView& view) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (std::size_t i = 0; i < view.size(); ++i) out.emplace_back(view.key_at(i), view.word_at(i));
  return out;
}

// Compares contents key by key, so a difference in the order of ids or values fails too.
void expect_same_indexes(const EngineAssets& a, const EngineAssets& b) {
  EXPECT_EQ(contents(a.indexes.prefix_idx), contents(b.indexes.prefix_idx));
  EXPECT_EQ(contents(a.indexes.bigram_sums), contents(b.indexes.bigram_sums));
  EXPECT_EQ(contents(a.indexes.trigram_sums), contents(b.indexes.trigram_sums));
  EXPECT_EQ(contents(a.indexes.predict_fb), contents(b.indexes.predict_fb));
  EXPECT_EQ(contents(a.indexes.mvf_suffix_ids), contents(b.indexes.mvf_suffix_ids));
  EXPECT_EQ(a.indexes.suffix_fallback, b.indexes.suffix_fallback);
  EXPECT_EQ(contents(a.indexes.fvs_pairs), contents(b.indexes.fvs_pairs));
  EXPECT_EQ(contents(a.indexes.fvs_idx), contents(b.indexes.fvs_idx));
  EXPECT_EQ(contents(a.indexes.phrase_head_idx), contents(b.indexes.phrase_head_idx));
  EXPECT_EQ(contents(a.indexes.phrase_idx), contents(b.indexes.phrase_idx));
  EXPECT_EQ(contents(a.indexes.abbrev_map), contents(b.indexes.abbrev_map));
}

std::size_t longest_list(const FlatStrIdMap& map) {
  std::size_t longest = 0;
  for (const auto& [key, ids] : contents(map)) longest = std::max(longest, ids.size());
  return longest;
}

// Distinct words over a small alphabet, so prefixes are shared by thousands
// and values repeat often (ties decide orders).
std::string word_of(std::uint32_t i, const std::u32string& alphabet) {
  std::u32string chars;
  do {
    // Writes i in base alphabet size, lowest digit first: with ten letters, 12 gives letter 2 and
    // then letter 1. The do loop lets 0 give one letter instead of an empty word.
    chars.push_back(alphabet[i % alphabet.size()]);
    i /= static_cast<std::uint32_t>(alphabet.size());
  } while (i != 0);
  return utf8::encode(chars);
}

// The product wraps at 32 bits, which is well defined for unsigned numbers: 1 gives 12 and 2 gives
// 86. Results lie in 0 to 96, so 200000 words have many ties.
std::uint32_t value_of(std::uint32_t i) { return (i * 2654435761u) % 97; }

TEST(MainIndexes, LargeLexiconGivesTheSameIndexesForOneAndFiveWorkersWithinCaps) {
  struct Case {
    const char* lang;
    std::u32string alphabet;
  };
  // The mvf letters include the variation selectors U+180B and U+180C, which the fvs indexes need.
  // The bo letters include the tsheg U+0F0B, which splits words into syllables for the
  // abbreviations.
  const Case cases[] = {
      {"mvf", U"\u1820\u1821\u1822\u1823\u1825\u1828\u182A\u1836\u180B\u180C"},
      {"bo", U"\u0F40\u0F41\u0F62\u0F90\u0F72\u0F0B\u0F56\u0F66"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.lang);
    std::vector<WordValue> words;
    std::vector<WordValue> phrases;
    for (std::uint32_t i = 0; i < 200000; ++i) {
      std::string word = word_of(i, c.alphabet);
      if (i % 7 == 0) word = kNnbsp + word;
      words.push_back({word, value_of(i)});
      // Multiples of 4 modulo 50 are the even numbers, so there are 25 heads with 2000 phrases
      // each, far above the cap of 40.
      if (i % 4 == 0) phrases.push_back({word_of(i % 50, c.alphabet) + " " + word, value_of(i + 1)});
    }
    LanguageFolder folder;
    Engine one = Engine::shell(folder.lexicon(c.lang, words, phrases), true);
    // Opens the file that the line above wrote, so both engines read the same lexicon.
    Engine five = Engine::shell(format::Lexicon::open(folder.lexicon_path(c.lang)).value(), true);
    ASSERT_TRUE(one.build_main_indexes(1).ok());
    ASSERT_TRUE(five.build_main_indexes(5).ok());
    expect_same_indexes(one.assets(), five.assets());

    const EngineAssets& a = five.assets();
    EXPECT_GT(a.indexes.prefix_idx.size(), 1000u);
    // Equality and not an upper bound: it shows that the cap was reached and therefore tested.
    EXPECT_EQ(longest_list(a.indexes.prefix_idx), 40u);
    EXPECT_EQ(a.indexes.predict_fb.size(), 16u);
    EXPECT_EQ(longest_list(a.indexes.phrase_idx), 40u);
    EXPECT_GT(longest_list(a.indexes.phrase_head_idx), 40u) << "heads are not capped";
    // ASSERT stops at the first list that is too long instead of reporting one failure per key.
    for (const auto& [key, values] : contents(a.indexes.abbrev_map)) ASSERT_LE(values.size(), 20u) << key;
    if (std::string(c.lang) == "mvf") {
      EXPECT_GT(a.indexes.fvs_pairs.size(), 0u);
      EXPECT_EQ(longest_list(a.indexes.fvs_idx), 40u);
      // One list for each pair of a gender (m, f, n) and a coda (v, c, a).
      EXPECT_EQ(a.indexes.suffix_fallback.size(), 9u);
    } else {
      EXPECT_GT(a.indexes.abbrev_map.size(), 0u);
      EXPECT_EQ(a.indexes.fvs_pairs.size(), 0u);
    }
  }
}

TEST(MainIndexes, PrefixIndexKeepsTheFortyBestOfAKeyAndShortWordsAsKeys) {
  LanguageFolder folder;
  std::vector<WordValue> words;
  // The values run from 0 to 44 and then from 0 to 4 again. The forty best are 44 down to 5, so
  // "ab" with 3 is cut from the list of "a".
  for (int i = 0; i < 50; ++i)
    words.push_back({"a" + std::to_string(100 + i), static_cast<std::uint32_t>(i % 45)});
  words.push_back({"ab", 3});
  words.push_back({"abcdef", 1});
  const format::Lexicon lexicon = folder.lexicon("latin", words);
  const FlatStrIdMap idx = build_prefix_idx(lexicon);
  const Ids a = *idx.get("a");
  ASSERT_EQ(a.size(), 40u);
  // Values 44 .. 5: ids 44, then 43 and so on; ties (i and i + 45) keep the lower id first.
  EXPECT_EQ(a[0], 44u);
  EXPECT_EQ(a[1], 43u);
  EXPECT_TRUE(idx.get("ab").has_value());
  EXPECT_TRUE(idx.get("abcd").has_value());
  // Keys end at four characters: "abcdef" is found under "abcd" but not under "abcde".
  EXPECT_FALSE(idx.get("abcde").has_value());
  // "ab" is id 50 with value 3 and "abcdef" id 51 with value 1, so the better word comes first.
  EXPECT_EQ(*idx.get("ab"), (Ids{50, 51}));
}

TEST(MainIndexes, EmptyLexiconAndOtherLanguagesGiveEmptyMongolianIndexes) {
  LanguageFolder folder;
  Engine empty = Engine::create(folder.lexicon("mvf", {}));
  EXPECT_EQ(empty.assets().indexes.prefix_idx.size(), 0u);
  EXPECT_EQ(empty.assets().indexes.predict_fb.size(), 0u);
  EXPECT_EQ(empty.assets().indexes.fvs_pairs.size(), 0u);
  // Without suffixes the table has no keys at all, not nine empty lists.
  EXPECT_TRUE(empty.assets().indexes.suffix_fallback.empty());

  // These words would count as a suffix and as a variation form in mvf. The indexes stay empty
  // because the language decides, not the text.
  Engine latin = Engine::create(folder.lexicon("latin", {{kNnbsp + "\u1820", 1}, {"\u1820\u180B", 1}}));
  EXPECT_EQ(latin.assets().indexes.mvf_suffix_ids.size(), 0u);
  EXPECT_TRUE(latin.assets().indexes.suffix_fallback.empty());
  EXPECT_EQ(latin.assets().indexes.fvs_idx.size(), 0u);
  EXPECT_EQ(contents(latin.assets().indexes.predict_fb), (std::vector<aux_cache::Pair>{{0, 1}}))
      << "no suffix words";
}

TEST(MainIndexes, SuffixFallbackSplitsByGenderAndCoda) {
  LanguageFolder folder;
  const std::string a = "\u1820", e = "\u1821", ya = "\u1836", b = "\u182A";
  // Masculine suffix starting with a vowel, feminine one starting with YA,
  // and a neutral consonant-only suffix.
  const format::Lexicon lexicon =
      folder.lexicon("mvf", {{kNnbsp + a + b, 6}, {kNnbsp + ya + e, 2}, {kNnbsp + b, 0}, {"stem", 5}});
  const MvfSuffixAssets built = build_mvf_suffix_assets(lexicon);
  // "stem" lacks the leading space and is left out.
  ASSERT_EQ(built.suffix_ids.size(), 3u);
  const SuffixFallback& table = built.fallback;
  EXPECT_EQ(table.size(), 9u);
  using List = std::vector<std::pair<std::string, double>>;
  // Masculine after a vowel: the vowel-initial suffix does not fit, the
  // consonant one does (value 0).
  EXPECT_EQ(table.at(suffix_fallback_key('m', 'v')), (List{{kNnbsp + b, 0.0}}));
  EXPECT_EQ(table.at(suffix_fallback_key('m', 'c')), (List{{kNnbsp + a + b, 1.0}, {kNnbsp + b, 0.0}}));
  // The feminine suffix gets 1.0 for its value 2, so the 6 of the masculine one does not set the
  // scale here.
  EXPECT_EQ(table.at(suffix_fallback_key('f', 'v')), (List{{kNnbsp + ya + e, 1.0}, {kNnbsp + b, 0.0}}));
  // The neutral key takes suffixes of both genders and the neutral one.
  EXPECT_EQ(table.at(suffix_fallback_key('n', 'a')).size(), 3u);
}

TEST(MainIndexes, PhraseIndexesCapPrefixesButNotHeads) {
  LanguageFolder folder;
  std::vector<WordValue> phrases;
  // Equal values, so the id decides: ids 0 to 39 stay under the prefix "h" and 40 to 44 drop out.
  for (int i = 0; i < 45; ++i) phrases.push_back({"h " + std::to_string(i), 1});
  phrases.push_back({"single", 1});
  const format::Lexicon lexicon = folder.lexicon("latin", {{"h", 1}}, phrases);
  const PhraseIndexes idx = build_phrase_idx(lexicon, " ");
  EXPECT_EQ(idx.head_idx.get("h")->size(), 45u);
  const Ids h = *idx.idx.get("h");
  ASSERT_EQ(h.size(), 40u);
  EXPECT_EQ(h.front(), 0u);
  EXPECT_EQ(h.back(), 39u);
  EXPECT_FALSE(idx.idx.get("s").has_value()) << "one-token phrases are not indexed";
  EXPECT_EQ(*idx.idx.get("h 44"), (Ids{44})) << "a phrase's first 4 characters";

  const format::Lexicon bo = folder.lexicon("bo", {{"a", 1}}, {{"A B", 1}});
  // The phrase is stored with a space, but its key is built with the separator passed in.
  EXPECT_TRUE(build_phrase_idx(bo, "\u0F0B").idx.get("A\u0F0BB").has_value());
}

TEST(BoAbbrev, KeepsTwentyBestTextsPerKeyOnce) {
  LanguageFolder folder;
  const std::string ka = "\u0F40", kha = "\u0F41", tsheg = "\u0F0B", i = "\u0F72";
  std::vector<WordValue> words;
  // 25 distinct words with key ka+kha: ka + vowel marks + tsheg + kha.
  for (int n = 0; n < 25; ++n) {
    std::string word = ka;
    for (int k = 0; k <= n; ++k) word += i;
    // Word n has n + 1 vowel signs. Words 0 to 9 share the value 7, and the others have 10 to 24.
    words.push_back({word + tsheg + kha, static_cast<std::uint32_t>(n < 10 ? 7 : n)});
  }
  // A single syllable gives no abbreviation, so neither this word nor the phrase ka adds a key, in
  // spite of the high value.
  words.push_back({ka, 99});
  // A phrase equal to a word: one value, the higher one.
  const format::Lexicon lexicon = folder.lexicon("bo", words, {{ka + i + " " + kha, 50}, {ka, 1}});
  const FlatAbbrev map = build_bo_abbrev(lexicon, tsheg);
  const auto all = contents(map);
  ASSERT_EQ(all.size(), 1u);
  EXPECT_EQ(all[0].first, ka + kha);
  const auto& values = all[0].second;
  ASSERT_EQ(values.size(), 20u);
  // Joined with the tsheg, the phrase is the same text as word 0, which takes its 50 in place of
  // 7.
  EXPECT_EQ(values[0], (std::pair<std::string, std::uint32_t>{ka + i + tsheg + kha, 50}));
  EXPECT_EQ(values[1].second, 24u);
  // Places 1 to 15 hold the values 24 down to 10, which leaves four places for words with value 7.
  // Word 0 has already moved to the front, so word 1 with two vowel signs comes first among them.
  EXPECT_EQ(values[15].second, 10u);
  // Equal values (7) keep the texts in byte order: shorter vowel runs first.
  EXPECT_EQ(values[16].first, ka + i + i + tsheg + kha);
  EXPECT_EQ(build_bo_abbrev(folder.lexicon("latin", words), tsheg).size(), 0u);
}

}  // namespace
}  // namespace ime::engine
