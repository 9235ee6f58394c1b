/*
 * Loads tables of words and their codes and checks the structures the engine builds from them: the
 * sorted code index, the map of short prefixes and, for traditional Mongolian, the abbreviation
 * keys of phrases. The lookups on top are then checked for order, caps and cancellation, and the
 * Chinese ones also for syllable steps and range priors. Fixtures build an engine and load its
 * table before a query runs. One case compares the output of different worker counts byte by byte,
 * and the last one checks the ranges of trigram contexts.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <random>
#include <string>
#include <vector>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"
#include "temp_dir.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using tolv::tools::WordValue;
using Ids = std::vector<std::uint32_t>;
namespace lpi = lexical_prefix_index;

// Lists the index as pairs of code and word id in stored order, so that a comparison checks the
// sorting as well as the content.
std::vector<std::pair<std::string, std::uint32_t>> entries(const Engine& engine) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  const translit::TranslitIndex& index = engine.assets().translit;
  for (std::size_t i = 0; i < index.size(); ++i) out.emplace_back(index.code_at(i), index.word_at(i));
  return out;
}

using testing::abbrev_values;

// Keys come out in the map's own order, which the callers compare directly.
std::vector<std::string> abbrev_keys(const FlatAbbrev& map) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < map.size(); ++i) keys.emplace_back(map.key_at(i));
  return keys;
}

TEST(LoadTranslit, SortsEntriesAndCountsSkippedLines) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}, {"b", 5}, {"c", 3}});
  // Five rows are taken, including the empty code of c and both rows of a, whose third column is
  // ignored. The unknown word q and the row without a tab are skipped.
  const auto load =
      engine.load_translit(folder.write("t.tsv", "b\tb\nb\ta\nc\t\nq\tx\nno tab\na\ta\tnote\na\ta\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_TRUE(load->read);
  EXPECT_EQ(load->taken, 5u);
  EXPECT_EQ(load->skipped, 2u);
  EXPECT_EQ(entries(engine), (std::vector<std::pair<std::string, std::uint32_t>>{
                                 {"", 2}, {"a", 0}, {"a", 0}, {"a", 1}, {"b", 1}}));
  EXPECT_EQ(engine.assets().translit.prefix_index(), nullptr) << "no Chinese assets";
  // The word b has value 5 and a has value 1, so b leads although its id is larger.
  EXPECT_EQ(engine.translit_bucket("a"), (Ids{1, 0})) << "best first, each word once";
  // An empty code is stored in the index, but asking for the empty code returns nothing.
  EXPECT_TRUE(engine.translit_bucket("").empty());
  EXPECT_TRUE(engine.assets().indexes.abbrev_map.is_mapped() == false);
}

TEST(LoadTranslit, MissingFileOrSharedAssetsChangeNothing) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 1}});
  ASSERT_TRUE(engine.load_translit(folder.write("t.tsv", "a\tx\n")).ok());
  const auto missing = engine.load_translit(folder.path("none.tsv"));
  // A missing file is reported through read, not as an error, and the index loaded before it
  // stays.
  ASSERT_TRUE(missing.ok());
  EXPECT_FALSE(missing->read);
  EXPECT_EQ(engine.assets().translit.size(), 1u);

  // This second holder must stay alive during the load: the refusal depends on the assets being
  // shared, so the variable is needed although nothing reads it.
  const auto other = engine.shared_assets();
  const auto shared = engine.load_translit(folder.write("u.tsv", "a\ty\na\tz\n"));
  ASSERT_FALSE(shared.ok());
  EXPECT_EQ(shared.error().message, kAssetsShared);
  // The refused load left the earlier code in place.
  EXPECT_EQ(engine.translit_exact_ids_pub("x"), (Ids{0}));
}

TEST(TranslitPrefix, PrefixesOfOneToFourCharactersKeepTheBest40) {
  LanguageFolder folder;
  std::vector<WordValue> words;
  std::string table;
  // Fifty words share the first letter q and have ten words on each value from 0 to 4, so the cut
  // at 40 falls exactly between value 1 and value 0.
  for (int i = 0; i < 50; ++i) {
    const std::string word = "w" + std::to_string(100 + i);
    words.push_back({word, static_cast<std::uint32_t>(i % 5)});  // ties on every value
    table += word + "\tq" + std::to_string(i) + "\n";
  }
  words.push_back({"x", 9});
  // The three bytes are one Mongolian letter, U+1820. The literal is split because a b directly
  // after the escape would be read as another hex digit.
  table +=
      "x\tab\nx\tac\nx\t\xE1\xA0\xA0"
      "b\nx\tabcdef\n";
  Engine engine = folder.shell("latin", words);
  ASSERT_TRUE(engine.load_translit(folder.write("t.tsv", table)).ok());
  const FlatStrIdMap& prefix = engine.assets().translit_prefix;
  const std::uint32_t x = 50;
  EXPECT_EQ(prefix.get("a"), Ids{x}) << "one word under two codes counts once";
  EXPECT_EQ(prefix.get("ab"), Ids{x});
  EXPECT_EQ(prefix.get("abcd"), Ids{x});
  EXPECT_FALSE(prefix.get("abcde")) << "at most four characters";
  EXPECT_EQ(prefix.get("\xE1\xA0\xA0"), Ids{x}) << "characters, not bytes";
  EXPECT_EQ(prefix.get("\xE1\xA0\xA0"
                       "b"),
            Ids{x});
  // A lone lead byte is not a whole character, so no prefix ends there.
  EXPECT_FALSE(prefix.get("\xE1"));

  const Ids q = prefix.get("q").value();
  ASSERT_EQ(q.size(), 40u);
  // Value 4 first (words 4, 9, ..., 49), then 3, ...; smaller id first on ties.
  EXPECT_EQ(Ids(q.begin(), q.begin() + 3), (Ids{4, 9, 14}));
  // Ten words of value 4 fill places 0 to 9, so place 10 is the smallest id of value 3.
  EXPECT_EQ(q[10], 3u);
  EXPECT_EQ(q.back(), 46u) << "values 4 to 1 fill the 40; value 0 is dropped";
}

// A traditional Mongolian lexicon whose words A..E have known first letters.
class TranslitAbbrev : public ::testing::Test {
 protected:
  Engine shell(std::vector<WordValue> phrases, const std::string& lang = "mvf") {
    return folder_.shell(lang, {{"A", 1}, {"B", 1}, {"C", 1}, {"D", 1}, {"E", 1}, {"F", 1}, {"N", 1}},
                         std::move(phrases));
  }
  // A: a, b   B: x, y, z   C..F: c/d, e/f, g/h, i/j   N: no code
  std::filesystem::path table() {
    // A has three codes but two first letters, since b1 and bee share one, and its rows are not in
    // letter order. The keys must still come out once each and sorted.
    return folder_.write(
        "mvf_translit.tsv",
        "A\tb1\nA\taa\nA\tbee\nB\tx\nB\tyy\nB\tz\nC\tc\nC\td\nD\te\nD\tf\nE\tg\nE\th\nF\ti\nF\tj\n");
  }
  LanguageFolder folder_;
};

TEST_F(TranslitAbbrev, OneFirstLetterPerWordInOdometerOrder) {
  // Two letters of A and three of B make six keys. The word N is in the lexicon without a code and
  // Q is not in it at all.
  Engine engine = shell({{"A B", 7}, {"solo", 3}, {"A N", 5}, {"A Q", 5}});
  ASSERT_TRUE(engine.load_translit(table()).ok());
  const FlatAbbrev& map = engine.assets().indexes.abbrev_map;
  EXPECT_EQ(abbrev_keys(map), (std::vector<std::string>{"ax", "ay", "az", "bx", "by", "bz"}))
      << "one-word phrases, words without codes and unknown words make no key";
  using V = std::vector<std::pair<std::string, std::uint32_t>>;
  EXPECT_EQ(abbrev_values(map, "bz"), (V{{"A B", 7}}));
}

TEST_F(TranslitAbbrev, AtMost16KeysPerPhrase) {
  Engine engine = shell({{"C D E F C", 1}});
  ASSERT_TRUE(engine.load_translit(table()).ok());
  const FlatAbbrev& map = engine.assets().indexes.abbrev_map;
  // Five words of two letters: of the 32 combinations the first 16 are made,
  // the last word changing fastest, so the first word keeps its first letter.
  EXPECT_EQ(map.size(), 16u);
  // This is the first combination, with the first letter of each word. The next one, cfhjd, is the
  // sixteenth, where all words but the first have moved to their second letter, and degic would be
  // the seventeenth.
  EXPECT_TRUE(map.find("cegic").found);
  EXPECT_TRUE(map.find("cfhjd").found);
  EXPECT_FALSE(map.find("degic").found);
}

TEST(TranslitAbbrevValues, KeysKeepTheBest20DistinctTextsByValue) {
  LanguageFolder folder;
  std::vector<WordValue> words;
  std::vector<WordValue> phrases;
  std::string table;
  // All 25 phrases shorten to the same key kk, and their values 0 to 24 make the ranking
  // unambiguous.
  for (std::uint32_t i = 0; i < 25; ++i) {
    const std::string word = "K" + std::to_string(i);
    words.push_back({word, 1});
    table += word + "	k" + std::to_string(i) + "\n";
    phrases.push_back({word + " K0", i});
  }
  phrases.push_back({"K3 K0", 100});  // a text again, with a higher value
  Engine engine = folder.shell("mvf", words, phrases);
  ASSERT_TRUE(engine.load_translit(folder.write("t.tsv", table)).ok());
  const auto values = abbrev_values(engine.assets().indexes.abbrev_map, "kk");
  ASSERT_EQ(values.size(), 20u);
  EXPECT_EQ(values[0], (std::pair<std::string, std::uint32_t>{"K3 K0", 100}))
      << "once, with the higher value";
  EXPECT_EQ(values[1], (std::pair<std::string, std::uint32_t>{"K24 K0", 24}));
  // K3 leads with 100 and leaves its old place, so the other 19 places run from 24 down to 6.
  EXPECT_EQ(values[19], (std::pair<std::string, std::uint32_t>{"K6 K0", 6}));
}

TEST_F(TranslitAbbrev, OnlyTraditionalMongolianAndTheTableKeysReplaceOldOnes) {
  Engine latin = shell({{"A B", 7}}, "latin");
  // The same table and phrase under another language load normally but make no abbreviation keys.
  ASSERT_TRUE(latin.load_translit(table()).ok());
  EXPECT_EQ(latin.assets().indexes.abbrev_map.size(), 0u);

  Engine engine = shell({{"A B", 7}, {"C D", 2}});
  // The phrase codes must be loaded first: the point is that the later table replaces the values
  // of ax and leaves qq alone.
  ASSERT_TRUE(engine.load_phrase_code(folder_.write("codes.tsv", "ax\tC D\nqq\tC D\n")).ok());
  ASSERT_TRUE(engine.load_translit(table()).ok());
  using V = std::vector<std::pair<std::string, std::uint32_t>>;
  const FlatAbbrev& map = engine.assets().indexes.abbrev_map;
  EXPECT_EQ(abbrev_values(map, "ax"), (V{{"A B", 7}})) << "a key the table gives again takes its new values";
  EXPECT_EQ(abbrev_values(map, "qq"), (V{{"C D", 2}})) << "other keys stay";
  EXPECT_EQ(abbrev_values(map, "ce"), (V{{"C D", 2}}));
}

// The phrases counted end at 400,000: a phrase after them makes no key.
TEST_F(TranslitAbbrev, PhrasesPast400000AreNotLookedAt) {
  // N has no code, so these phrases use up the limit without making keys themselves. The phrase
  // that would make six keys stands at position 400,001.
  std::vector<WordValue> phrases(400'000, WordValue{"N N", 1});
  phrases.push_back({"A B", 9});
  Engine engine = shell(phrases);
  ASSERT_TRUE(engine.load_translit(table()).ok());
  EXPECT_EQ(engine.assets().indexes.abbrev_map.size(), 0u);
}

// Everything the transliteration table gives, and the cache written from it,
// is the same for one and for four workers, with amounts small enough to
// split this table at every stage.
TEST(TranslitWorkers, SameIndexesAndCacheBytesForOneAndFourWorkers) {
  std::mt19937 random(3);
  std::vector<WordValue> words;
  std::vector<WordValue> phrases;
  std::string table;
  for (int i = 0; i < 3000; ++i) {
    const std::string word = "w" + std::to_string(i);
    // Just 50 different values among 3000 words give many ties, where a result that depends on how
    // the work was split would show.
    words.push_back({word, static_cast<std::uint32_t>(random() % 50)});
    for (int c = 0; c < 3; ++c) {
      std::string code;
      // The limit is drawn again at each step, so a code gets two to seven letters.
      for (int k = 0; k < 2 + static_cast<int>(random() % 6); ++k)
        code += static_cast<char>('a' + random() % 26);
      table += word + '\t' + code + '\n';
    }
  }
  for (int i = 0; i < 500; ++i)
    phrases.push_back(
        {words[random() % 3000].text + " " + words[random() % 3000].text, static_cast<std::uint32_t>(i)});

  std::vector<std::vector<std::uint8_t>> caches;
  for (const unsigned parallelism : {1u, 4u, 4u}) {
    // Each run has its own folder, so the caches read back below cannot be mixed up. The words,
    // phrases and table are the same for all three runs.
    LanguageFolder folder;
    Engine engine = folder.shell("mvf", words, phrases);
    translit::BuildWorkers workers{parallelism, 1000, 1000, 1000};
    if (caches.size() == 2) workers = {4};  // the real amounts: one worker each
    ASSERT_TRUE(engine.load_translit(folder.write("t.tsv", table), workers).ok());
    ASSERT_TRUE(engine.save_translit_aux(folder.path("")));
    caches.push_back(testing::read_bytes(folder.path("mvf_translit.aux")));
    // Guards against a comparison that passes because nothing was built.
    EXPECT_GT(engine.assets().indexes.abbrev_map.size(), 100u);
  }
  // Comparing whole files also catches differences in order that lookups might hide.
  EXPECT_EQ(caches[0], caches[1]);
  EXPECT_EQ(caches[0], caches[2]);
}

// A language of 130 entries under readings of one syllable, each word with
// its own value, for the lookups and the range prior.
class TranslitQueries : public ::testing::Test {
 protected:
  TranslitQueries() {
    std::vector<WordValue> words;
    std::string table;
    for (int i = 0; i < 130; ++i) {
      const std::string word = "w" + std::to_string(1000 + i);
      // Multiplying by 37 modulo 101 scatters the values over 0 to 100, so the largest of a range
      // is usually not at its edge.
      words.push_back({word, static_cast<std::uint32_t>((i * 37) % 101)});
      // Codes sort before word ids, so the index holds the 100 words under ma at positions 0 to 99
      // and the 30 under ma'ma at 100 to 129.
      table += word + (i < 100 ? "\tma\n" : "\tma'ma\n");
    }
    engine_.emplace(folder_.shell("zh", words));
    // A constructor cannot use the ASSERT macros, which return from the function on failure, so
    // this records the failure and goes on.
    EXPECT_TRUE(engine_->load_translit(folder_.write("zh_translit.tsv", table)).ok());
  }
  const Engine& engine() const { return *engine_; }
  // The argument is a position in the sorted index, not a word id.
  std::uint32_t frequency(std::uint64_t i) const {
    return engine().assets().lexicon.unigram(engine().assets().translit.word_at(i));
  }

  LanguageFolder folder_;
  std::optional<Engine> engine_;
};

TEST_F(TranslitQueries, RangePriorIsTheLargestValueOfTheRange) {
  const double total = static_cast<double>(engine().assets().lexicon.uni_total());
  const auto brute = [&](std::uint64_t start, std::uint64_t end) {
    // Starting at 1 keeps the logarithm finite for an empty range or one whose values are all
    // zero.
    std::uint32_t best = 1;
    for (std::uint64_t i = start; i < end; ++i) best = std::max(best, frequency(i));
    return std::log(best / total);
  };
  // The ranges start and end on, beside and far from multiples of 64, and include an empty one, a
  // single last entry and the whole index.
  for (const auto& [start, end] : std::vector<std::pair<std::uint64_t, std::uint64_t>>{
           {64, 128}, {60, 130}, {0, 130}, {0, 64}, {63, 65}, {5, 5}, {129, 130}}) {
    SCOPED_TRACE(std::to_string(start) + ".." + std::to_string(end));
    // Both sides take the logarithm of the same quotient, so exact equality is expected.
    EXPECT_EQ(engine().translit_range_prior_controlled(start, end, nullptr).value(), brute(start, end));
  }
  EXPECT_EQ(engine().translit_range_prior_controlled(7, 7, nullptr).value(), std::log(1 / total));
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine().translit_range_prior_controlled(0, 130, &token).ok());
}

TEST_F(TranslitQueries, IndexedStepsCapTheirWordsAndReadRangesOnce) {
  const auto& table = *engine().assets().zh->table;
  // After one ma, 100 words are complete and the entries 100 to 129 can still go on. The returned
  // cursor carries this state into the second step.
  const auto ma = engine().indexed_translit_step_controlled({}, *table.sid_of("ma"), nullptr).value();
  EXPECT_EQ(ma.words.end - ma.words.start, 100u);
  EXPECT_EQ(ma.continuing, (lpi::EntryRange{100, 130}));
  const auto mama =
      engine().indexed_translit_step_controlled(ma.cursor, *table.sid_of("ma"), nullptr).value();
  EXPECT_EQ(mama.words.end - mama.words.start, 30u);
  // The second range lies inside the first and the third comes out of order. The result still has
  // 30 + 2 = 32 words, not 37, and is sorted by id.
  const lpi::EntryRange ranges[] = {{100, 130}, {120, 125}, {0, 2}};
  const Ids words = engine().indexed_reading_words_controlled(ranges, nullptr).value();
  EXPECT_EQ(words.size(), 32u);
  EXPECT_TRUE(std::is_sorted(words.begin(), words.end()));
  EXPECT_EQ(engine().translit_root_range(), (lpi::EntryRange{0, 130}));
  const lpi::Cursor root[] = {lpi::Cursor{}};
  // All codes begin with ma, so the root offers a single syllable.
  EXPECT_EQ(engine().indexed_reading_steps_controlled(root, nullptr)->size(), 1u);
}

TEST(TranslitQueriesMongolian, PriorIsZeroAndIndexedQueriesAreRefused) {
  LanguageFolder folder;
  Engine engine = folder.shell("mvf", {{"a", 3}});
  ASSERT_TRUE(engine.load_translit(folder.write("t.tsv", "a\tma\n")).ok());
  // Without Chinese assets the prior is a constant 0.0, whatever the value of the word.
  EXPECT_EQ(engine.translit_range_prior_controlled(0, 1, nullptr).value(), 0.0);
  // The call must end the process, so it runs in a child process and its message is matched there.
  EXPECT_DEATH((void)engine.indexed_translit_mask_controlled({}, nullptr),
               "Chinese transliteration owner has an index");
}

// 450 words under one code: every lookup stops at 400.
class TranslitCaps : public ::testing::Test {
 protected:
  TranslitCaps() {
    std::vector<WordValue> words;
    std::string table;
    // The value equals the word id, so the best words are the last ones. Each word also has a
    // longer code, which puts another 450 entries behind those of abcde.
    for (int i = 0; i < 450; ++i) {
      const std::string word = "w" + std::to_string(1000 + i);
      words.push_back({word, static_cast<std::uint32_t>(i)});
      table += word + "\tabcde\n" + word + "\tabcdef" + std::to_string(i % 7) + "\n";
    }
    engine_.emplace(folder_.shell("mvf", words));
    EXPECT_TRUE(engine_->load_translit(folder_.write("t.tsv", table)).ok());
  }
  LanguageFolder folder_;
  std::optional<Engine> engine_;
};

TEST_F(TranslitCaps, ExactBucketAndTopLookupsAreCapped) {
  const Engine& engine = *engine_;
  // Exact lookups cut by word id and not by value, so the best 50 words are missing here.
  const Ids exact = engine.translit_exact_ids_pub("abcde");
  ASSERT_EQ(exact.size(), 400u);
  EXPECT_EQ(exact.front(), 0u);
  EXPECT_EQ(exact.back(), 399u) << "the first 400 by word id";
  EXPECT_TRUE(engine.translit_exact_ids_pub("abcd").empty()) << "only a prefix of codes";
  EXPECT_EQ(engine.translit_bucket("abcde").size(), 400u) << "five characters read the index";
  EXPECT_EQ(engine.translit_bucket("abcd").size(), 40u) << "four read the prefix map";
  EXPECT_EQ(engine.translit_bucket("abcd"), engine.assets().translit_prefix.get("abcd").value());
  // Past four characters only the first 400 entries are ranked: the best
  // words (ids above 399) are never seen.
  const Ids top = engine.translit_prefix_top_controlled("abcde", 16, 400, nullptr).value();
  ASSERT_EQ(top.size(), 16u);
  EXPECT_EQ(top.front(), 399u);
  // Short prefixes read the map, which was ranked over all words when it was built, so the true
  // best come first.
  EXPECT_EQ(engine.translit_prefix_top_controlled("abc", 3, 400, nullptr).value(), (Ids{449, 448, 447}));
  EXPECT_TRUE(engine.translit_prefix_top_controlled("", 3, 400, nullptr)->empty());
  ImeQueryToken token;
  token.cancel();
  // The empty prefix gives an empty result above, yet a cancelled token still turns the same call
  // into an error.
  EXPECT_FALSE(engine.translit_prefix_top_controlled("", 3, 400, &token).ok());
  EXPECT_FALSE(engine.translit_exact_ids_pub_controlled("abcde", &token).ok());
  for (std::size_t i = 0; i < engine.assets().translit_prefix.size(); ++i) {
    EXPECT_LE(engine.assets().translit_prefix.get(engine.assets().translit_prefix.key_at(i))->size(), 40u);
  }
}

TEST(TrigramSuccessors, RangeOfContextsThatStartWithAWord) {
  LanguageFolder folder;
  tolv::tools::LexiconSource source;
  source.version = 3;
  source.lang = "zh";
  source.words = {{"a", 1}, {"b", 1}, {"c", 1}, {"d", 1}};
  // The contexts in order are a b, b a, b c and d d, at positions 0 to 3. Those starting with b,
  // id 1, fill positions 1 and 2, which is the half-open range from 1 to 3.
  source.trigrams = {{"a", "b", "c", 1}, {"b", "a", "d", 1}, {"b", "c", "a", 1}, {"d", "d", "a", 1}};
  ASSERT_TRUE(tolv::tools::write_lexicon_file(folder.lexicon_path("zh"), source).ok());
  Engine engine = Engine::shell(format::Lexicon::open(folder.lexicon_path("zh")).value(), true);
  EXPECT_EQ(engine.zh_trigram_successor_range(1), (std::pair<std::uint32_t, std::uint32_t>{1, 3}));
  EXPECT_EQ(engine.zh_trigram_successor_range(2), (std::pair<std::uint32_t, std::uint32_t>{3, 3}))
      << "no context starts with c: empty, where they would be";
  EXPECT_EQ(engine.zh_trigram_successor_range(3), (std::pair<std::uint32_t, std::uint32_t>{3, 4}));
}

}  // namespace
}  // namespace ime::engine
