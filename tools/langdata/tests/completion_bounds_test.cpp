// Completion bounded by the page against completion that reads every source
// whole, on the built folders: the same rows, scores included, for prefixes
// of the folders' own words, as typed, capitalised and with a letter
// mistyped or dropped, and for the everyday words the benchmark types. The
// lists the cache keeps for crowded prefixes hold the first words of their
// buckets, and the suffix tables it maps are those of the text tables.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "engine/engine/completion_p.h"
#include "engine/engine/folded_prefix_index.h"
#include "engine/engine/open_engine.h"
#include "language_path.h"
#include "text/lower_case.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

using ime::engine::Engine;

// Prefixes of random words of the lexicon, some changed as a typist would.
std::vector<std::string> typed_prefixes(const Engine& engine, std::size_t words) {
  const auto& lexicon = engine.assets().lexicon;
  // The fixed seed repeats the same choices in each run, so a failure can be reproduced.
  std::mt19937 random(58);
  std::uniform_int_distribution<std::uint32_t> any_word(0, lexicon.word_count() - 1);
  std::vector<std::string> out;
  for (std::size_t n = 0; n < words; ++n) {
    // Decoding to code points lets the edits below replace or drop whole characters and never
    // split a UTF-8 sequence.
    const std::u32string word = ime::utf8::decode(lexicon.word(any_word(random)));
    for (std::size_t length = 1; length <= word.size(); ++length) {
      std::u32string typed = word.substr(0, length);
      out.push_back(ime::utf8::encode(typed));
      // Prefixes of one or two characters are kept only as typed.
      if (length < 3) continue;
      const std::size_t at = random() % length;
      std::u32string mistyped = typed;
      // Copies the following letter over this one, wrapping at the prefix's end. For "abc", at = 1
      // gives "acc" and at = 2 gives "aba"; a doubled letter can leave the prefix unchanged.
      mistyped[at] = word[(at + 1) % length];
      out.push_back(ime::utf8::encode(mistyped));
      // Drops the same position from the unchanged prefix, not from the mistyped one: "abc" with
      // at = 1 becomes "ac".
      typed.erase(at, 1);
      out.push_back(ime::utf8::encode(typed));
    }
    out.push_back(ime::upper_first(ime::utf8::encode(word)));
  }
  return out;
}

TEST(CompletionBounds, BoundedPagesEqualUnboundedOnTheBuiltFolders) {
  for (const char* lang : {"latin", "mn_cyrl", "bo"}) {
    SCOPED_TRACE(lang);
    const auto path = lexicon_argument(lang);
    ASSERT_TRUE(path.ok()) << path.error().message;
    auto opened = ime::engine::open_engine(*path, ime::engine::kOpenSkipChecksum);
    ASSERT_TRUE(opened.ok()) << opened.error().message;
    const Engine& engine = opened->engine;
    std::size_t compared = 0;
    for (const std::string& typed : typed_prefixes(engine, 150)) {
      // From a single row to more than the 9 of a page, since a bound that stops too early may
      // show only at some sizes.
      for (const std::uint32_t count : {1u, 2u, 9u, 30u}) {
        // The last argument alone differs between the two calls: true bounds the reading by the
        // page, false reads every source whole.
        const auto bounded = ime::engine::complete_query(engine, typed, {}, count, nullptr, true);
        const auto whole = ime::engine::complete_query(engine, typed, {}, count, nullptr, false);
        ASSERT_TRUE(bounded.ok() && whole.ok());
        ASSERT_EQ(bounded.value(), whole.value()) << typed << ", " << count << " rows";
        ++compared;
      }
    }
    // Guards against a loop that compares almost nothing. Even one-letter words give two typed
    // texts each, so 150 words make at least 150 * 2 * 4 = 1200 comparisons.
    EXPECT_GT(compared, 1000u);
  }
}


// Uses EXPECT_ macros because the ASSERT_ ones return without a value, which a function with a
// result does not allow.
ime::engine::OpenedEngine open_folder(const std::string& lang) {
  const auto path = lexicon_argument(lang);
  EXPECT_TRUE(path.ok()) << path.error().message;
  auto opened = ime::engine::open_engine(*path, ime::engine::kOpenSkipChecksum);
  EXPECT_TRUE(opened.ok()) << opened.error().message;
  // The tests below check lists and suffix tables that come from the core cache, so the cache must
  // really be in use.
  EXPECT_TRUE(opened->core_cache.installed);
  return std::move(opened).value();
}

// Copies the ids into a plain vector, which can be compared with a bucket and printed when they
// differ.
std::vector<std::uint32_t> ids_of(const ime::engine::FoldedPrefixIndex::Ids& ids) {
  std::vector<std::uint32_t> out;
  for (std::size_t i = 0; i < ids.size(); ++i) out.push_back(ids[i]);
  return out;
}

TEST(CompletionBounds, ListedPrefixesHoldTheFirstWordsOfTheirBucketsOnTheBuiltFolders) {
  using ime::engine::FoldedPrefixIndex;
  for (const char* lang : {"latin", "mn_cyrl", "bo"}) {
    SCOPED_TRACE(lang);
    const auto opened = open_folder(lang);
    const Engine& engine = opened.engine;
    const auto& lexicon = engine.assets().lexicon;
    const FoldedPrefixIndex& index = engine.assets().indexes.folded_prefixes;
    // The expected list, worked out from the engine's own bucket: its first kListed ids in bucket
    // order, or all of them when there are fewer.
    const auto head = [&](std::string_view prefix) {
      std::vector<std::uint32_t> ids = engine.prefix_bucket(prefix);
      if (ids.size() > FoldedPrefixIndex::kListed) ids.resize(FoldedPrefixIndex::kListed);
      return ids;
    };
    std::mt19937 random(109);
    std::uniform_int_distribution<std::uint32_t> any_word(0, lexicon.word_count() - 1);
    std::size_t listed = 0;
    for (int n = 0; n < 3000; ++n) {
      const std::string_view word = lexicon.word(any_word(random));
      for (std::size_t end = 0; end < word.size();) {
        // Moves end past one whole character, so each prefix cut below ends on a character
        // boundary.
        ime::utf8::next(word, end);
        // The index is looked up by the lower-case prefix; the lists for the lower-case and the
        // capitalised spelling hang on that one key.
        const std::string key = ime::lower_case(word.substr(0, end));
        const std::string capital = ime::upper_first(key);
        const auto tops = index.find(key);
        const auto words = [&](std::string_view prefix) {
          // The range is half open, so its width is the number of words that begin with the
          // prefix.
          const ime::format::IdRange range = lexicon.prefix_range(prefix);
          return std::size_t{range.end - range.start};
        };
        // Adds up both spellings. Where they are the same text, the same range counts twice: 3
        // words make a crowd of 6, and the index has to agree with that.
        const std::size_t crowd = words(key) + words(capital);
        // Checks both directions: a crowded prefix must be listed, and one at or below kCrowd must
        // not be.
        ASSERT_EQ(tops.has_value(), crowd > FoldedPrefixIndex::kCrowd) << key;
        if (!tops) continue;
        ASSERT_EQ(ids_of(tops->lower), head(key)) << key;
        ASSERT_EQ(ids_of(tops->capital), head(capital)) << key;
        ++listed;
      }
    }
    // Without this the test could pass with no list compared. Prefixes shared by several drawn
    // words count each time.
    EXPECT_GT(listed, 1000u);
  }
}

// Every keystroke of the benchmark's everyday words: the page the bounded
// completion finds is the page of the full ranking.
TEST(CompletionBounds, EverydayKeystrokesGiveThePageOfTheFullRanking) {
  for (const char* lang : {"latin", "mn_cyrl", "bo"}) {
    SCOPED_TRACE(lang);
    const auto opened = open_folder(lang);
    std::ifstream words(std::filesystem::path(TOLV_EVERYDAY_WORDS_DIR) / (std::string(lang) + ".txt"));
    ASSERT_TRUE(words) << "no everyday words of " << lang;
    std::size_t keys = 0;
    for (std::string word; std::getline(words, word);) {
      for (std::size_t end = 0; end < word.size();) {
        ime::utf8::next(word, end);
        const std::string typed = word.substr(0, end);
        const auto bounded = ime::engine::complete_query(opened.engine, typed, {}, 9, nullptr, true);
        const auto whole = ime::engine::complete_query(opened.engine, typed, {}, 9, nullptr, false);
        ASSERT_TRUE(bounded.ok() && whole.ok());
        ASSERT_EQ(bounded.value(), whole.value()) << typed;
        ++keys;
      }
    }
    // A word file that is empty or nearly so would otherwise pass unnoticed.
    EXPECT_GT(keys, 500u);
  }
}

// mn_cyrl's suffix table and chains come from the core cache; read from
// their text tables they are the same.
TEST(CompletionBounds, MappedSuffixTablesAreTheTextTables) {
  const auto opened = open_folder("mn_cyrl");
  const auto& mapped = opened.engine.assets().suffixes;
  // If the tables were not mapped, the comparison would set text tables against text tables and
  // prove nothing.
  ASSERT_TRUE(mapped.is_mapped());
  const std::filesystem::path dir = lexicon_argument("mn_cyrl")->parent_path();
  // This engine starts from the lexicon and gets its suffixes from the two text files loaded next,
  // which the is_mapped check below confirms.
  Engine text = Engine::shell(ime::format::Lexicon::open_with(dir / "mn_cyrl.imlx", false).value(), true);
  ASSERT_TRUE(text.load_suffix_table(dir / "mn_cyrl_suffix_table.tsv").ok());
  ASSERT_TRUE(text.load_suffix_chain(dir / "mn_cyrl_suffix_chain.tsv").ok());
  const auto& read = text.assets().suffixes;
  ASSERT_FALSE(read.is_mapped());
  EXPECT_EQ(mapped.suffix_entries, read.suffix_entries);
  EXPECT_EQ(mapped.entries_by_text, read.entries_by_text);
  EXPECT_EQ(mapped.suffix_completions, read.suffix_completions);
  EXPECT_EQ(mapped.suffix_total, read.suffix_total);
  EXPECT_EQ(mapped.longest_suffix, read.longest_suffix);
  // Only the sizes are compared here; the loop below compares the entries of those suffixes that
  // head a chain.
  EXPECT_EQ(mapped.suffix_map.size(), read.suffix_map.size());
  const auto& heads = read.suffix_chains.heads();
  // The loop walks the heads of the text tables only, so a surplus head on the mapped side would
  // show up here and nowhere else. It also has to hold before the loop is worth running.
  ASSERT_EQ(mapped.suffix_chains.size(), heads.size());
  EXPECT_EQ(mapped.suffix_chains.value_count(), read.suffix_chains.value_count());
  for (std::size_t i = 0; i < heads.size(); ++i) {
    const std::string_view head = heads.key_at(i);
    // Looks the head up by its text on both sides, so the two tables need not keep their heads in
    // the same order.
    EXPECT_EQ(mapped.suffix_chains.heads().get(head), heads.get(head)) << head;
    EXPECT_EQ(mapped.suffix_map.entry_of(head), read.suffix_map.entry_of(head)) << head;
  }
}

}  // namespace
}  // namespace tolv::langdata
