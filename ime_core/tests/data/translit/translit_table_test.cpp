/*
 * Checks the path from a transliteration table in text form to a searchable index:
 * parse_translit_table turns lines into pairs of code and word number, sort_code_pairs orders
 * them, and index_sorted_pairs packs the sorted pairs into one string of codes with start
 * positions. Parsing and sorting may be spread over several threads, so the tests also require
 * that the number of workers leaves the result unchanged. The index relies on sorted input for its
 * binary search.
 */
#include "data/translit/translit_table.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/engine/engine_fixture.h"

namespace ime::translit {
namespace {

using testing::LanguageFolder;

TEST(LoadThreads, OneBelowTwoAmountsElseAtMostFour) {
  struct Case {
    std::uint64_t n;
    std::uint64_t per_thread;
    unsigned parallelism;
    unsigned threads;
  };
  // Below two full amounts one thread does the work: 399,999 is one short of 2 * 200,000. From
  // there the count is rounded up, so 700,001 / 300,000 gives 3, and is then held to the
  // parallelism and to 4. An unknown parallelism of 0 still gives one thread.
  const Case cases[] = {
      {399'999, 200'000, 8, 1},   {400'000, 200'000, 2, 2},   {400'000, 200'000, 8, 2},
      {5'000'000, 300'000, 8, 4}, {5'000'000, 300'000, 0, 1}, {5'000'000, 300'000, 3, 3},
      {0, 200'000, 8, 1},         {700'001, 300'000, 8, 3},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.n) + " items, parallelism " + std::to_string(c.parallelism));
    EXPECT_EQ(load_threads(c.n, c.per_thread, c.parallelism), c.threads);
  }
}

// Copies the pairs into standard types, code first, so that whole lists can be compared in one
// expectation.
std::vector<std::pair<std::string, std::uint32_t>> plain(const std::vector<CodePair>& pairs) {
  std::vector<std::pair<std::string, std::uint32_t>> out;
  for (const CodePair& p : pairs) out.emplace_back(p.code, p.word);
  return out;
}

class TranslitTable : public ::testing::Test {
 protected:
  TranslitTable() : lexicon_(folder_.lexicon("mvf", {{"a", 1}, {"b", 2}, {"c", 3}})) {}

  ParsedTable parse_table(std::string_view text, const BuildWorkers& workers = {}) {
    return parse_translit_table(text, word_id_, workers);
  }

  std::vector<std::pair<std::string, std::uint32_t>> parse(std::string_view text,
                                                           const BuildWorkers& workers = {}) {
    return plain(parse_translit_table(text, word_id_, workers).pairs);
  }

  // The order of these members matters: the constructor builds lexicon_ from folder_, so folder_
  // has to be declared, and thus constructed, first. The words a, b and c get the numbers 0, 1 and
  // 2, which the expected pairs use.
  LanguageFolder folder_;
  format::Lexicon lexicon_;
  WordLookup word_id_ = [this](std::string_view word) { return lexicon_.word_id(word); };
};

TEST_F(TranslitTable, TakesWordAndCodeOfEveryUsableLine) {
  const std::string text =
      "b\tbee\n"
      "a\t\n"           // an empty code
      "c\tsea\tnote\n"  // a further field is ignored
      "no tab\n"        // skipped
      "\n"              // skipped, not counted
      "d\tdee\n"        // no such word
      "b\tbee\n"        // repeats stay
      "a\tay\r\n"       // CR before LF goes
      "c\tlast\r";      // a CR without LF stays
  const ParsedTable parsed = parse_table(text);
  EXPECT_EQ(plain(parsed.pairs), (std::vector<std::pair<std::string, std::uint32_t>>{
                                     {"bee", 1}, {"", 0}, {"sea", 2}, {"bee", 1}, {"ay", 0}, {"last\r", 2}}));
  // Nine lines are given and the blank one does not count; lines without a tab or with an unknown
  // word do.
  EXPECT_EQ(parsed.lines, 8u);
}

TEST_F(TranslitTable, LineEndsDoNotChangeTheEntries) {
  EXPECT_EQ(parse("a\tx\nb\ty\n"), parse("a\tx\r\nb\ty\r\n"));
  EXPECT_EQ(parse("a\tx\nb\ty"), parse("a\tx\nb\ty\n"));
}

TEST_F(TranslitTable, SortsByCodeThenWord) {
  // The word number breaks ties: "ab" is given for c (2) before b (1), yet comes out as 1, then 2.
  // The empty code sorts first.
  auto parsed = parse_table("c\tab\na\tb\nb\tab\na\ta\nc\t\n");
  sort_code_pairs(parsed.pairs, {});
  EXPECT_EQ(plain(parsed.pairs), (std::vector<std::pair<std::string, std::uint32_t>>{
                                     {"", 2}, {"a", 0}, {"ab", 1}, {"ab", 2}, {"b", 0}}));
}

// Chunks of lines on up to four workers, buckets of first bytes sorted on
// them: the pairs come out the same as on one thread.
TEST_F(TranslitTable, SameResultForAnyWorkerCount) {
  std::string text;
  const char* words[] = {"a", "b", "c"};
  for (int i = 0; i < 5000; ++i) {
    text += std::string(words[i % 3]) + '\t' + static_cast<char>('a' + (i * 7) % 26) +
            std::to_string(i % 97) + '\n';
    if (i % 50 == 0) text += "x\tunknown word\n";
  }
  // The two settings differ in the worker count alone, so any difference in the pairs comes from
  // splitting the work.
  const BuildWorkers one{1, 100, 100, 100};
  const BuildWorkers four{4, 100, 100, 100};
  auto single = parse_table(text, one);
  auto split = parse_table(text, four);
  // Compared before sorting, because sorting would hide chunks that were joined in the wrong
  // order.
  EXPECT_EQ(plain(single.pairs), plain(split.pairs)) << "file order";
  sort_code_pairs(single.pairs, one);
  sort_code_pairs(split.pairs, four);
  EXPECT_EQ(plain(single.pairs), plain(split.pairs));
  EXPECT_TRUE(std::is_sorted(split.pairs.begin(), split.pairs.end()));
}

TEST(TranslitIndex, CodesAreStoredOnceAndEndAtTheNextStart) {
  const std::string codes[] = {"", "a", "ab", "ab"};
  const std::vector<CodePair> pairs = {{codes[0], 5}, {codes[1], 3}, {codes[2], 1}, {codes[3], 2}};
  const TranslitIndex index = index_sorted_pairs(pairs, nullptr);
  ASSERT_EQ(index.size(), 4u);
  // The four codes are laid end to end, "" + "a" + "ab" + "ab", so they start at 0, 0, 1 and 3.
  // Equal neighbours are not merged. An entry holds no length: its code runs to the next start,
  // and the last one to the end of the string.
  EXPECT_EQ(index.codes(), "aabab");
  EXPECT_EQ(index.owned_entries()[0], (aux_cache::Pair{0, 5}));
  EXPECT_EQ(index.owned_entries()[1], (aux_cache::Pair{0, 3})) << "the empty code starts where the next does";
  EXPECT_EQ(index.owned_entries()[2], (aux_cache::Pair{1, 1}));
  EXPECT_EQ(index.owned_entries()[3], (aux_cache::Pair{3, 2}));
  EXPECT_EQ(index.code_at(0), "");
  EXPECT_EQ(index.code_at(1), "a");
  EXPECT_EQ(index.code_at(3), "ab");
  EXPECT_EQ(index.word_at(3), 2u);
  EXPECT_EQ(index.lower_bound("ab", 4), 2u);
  // The first two entries, "" and "a", are both smaller, so the answer is the limit itself,
  // meaning nothing was found.
  EXPECT_EQ(index.lower_bound("ab", 2), 2u) << "within the first n entries";
  EXPECT_EQ(index.lower_bound("b", 4), 4u);
  EXPECT_EQ(index.prefix_index(), nullptr);

  // Passing a syllable table is what makes the index build its prefix index; with the null pointer
  // above there is none.
  const pinyin::SyllableTable table;
  const TranslitIndex chinese = index_sorted_pairs(pairs, &table);
  ASSERT_NE(chinese.prefix_index(), nullptr);
  EXPECT_EQ(chinese.prefix_index()->entry_count(), 4u);
}

}  // namespace
}  // namespace ime::translit
