/*
 * Writes small lexicons from sources, opens them as files and checks that lookups, ranges, rows
 * and derived statistics agree with what went in. The fixture's open runs the writer and passes
 * the bytes to open_bytes, which gives each file its own name in a directory shared by the test.
 * Ids are not chosen by the sources: they follow the byte order of the words, so the expected
 * numbers have to be worked out from the sorted list. The last tests cover damaged offsets,
 * indexes out of range and a large generated lexicon.
 */
#include "data/format/lexicon.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <fstream>
#include <map>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "lexicon_writer.h"
#include "temp_dir.h"

namespace ime::format {
namespace {

using Bytes = std::vector<std::uint8_t>;
using tolv::tools::LexiconSource;

// Writes the source and opens it from a directory that lives with the fixture.
class LexiconFixture : public ::testing::Test {
 protected:
  Lexicon open(const LexiconSource& source) {
    auto bytes = tolv::tools::write_lexicon(source);
    EXPECT_TRUE(bytes.ok()) << (bytes.ok() ? "" : bytes.error().message);
    return open_bytes(*bytes);
  }
  // Takes raw bytes so that a test can damage a file and still open it through the fixture.
  Lexicon open_bytes(const Bytes& bytes) {
    // The counter rises before use, so the first file is l1.imlx, a name the last test looks for.
    // A new name for each file keeps a lexicon that is still open from having its file
    // overwritten.
    const auto path = dir_ / ("l" + std::to_string(++files_) + ".imlx");
    testing::write_bytes(path, bytes);
    auto lex = Lexicon::open(path);
    if (!lex.ok()) ADD_FAILURE() << lex.error().message();
    return std::move(lex).value();
  }

  // Belongs to the fixture, so it outlives the lexicons local to a test body. Unqualified, testing
  // here is the namespace of the test helpers; gtest's own is reached with a leading ::.
  testing::TempDir dir_;
  int files_ = 0;
};

// Gives each word the value 1 and no rows, for tests in which only the texts matter.
LexiconSource words(std::vector<std::string> texts, std::uint32_t version = 3) {
  LexiconSource s;
  s.version = version;
  for (auto& t : texts) s.words.push_back({std::move(t), 1});
  return s;
}

using LexiconReading = LexiconFixture;

// With no entries, searches still return a position: an empty range at 0, or "not found, insert at
// 0".
TEST_F(LexiconReading, EmptyLexiconFindsNothing) {
  const Lexicon lex = open(LexiconSource{});
  EXPECT_EQ(lex.word_id("a"), std::nullopt);
  EXPECT_EQ(lex.prefix_range("a"), (IdRange{0, 0}));
  EXPECT_EQ(lex.prefix_range(""), (IdRange{0, 0}));
  EXPECT_EQ(lex.bigram_idx(3), (Position{false, 0}));
}

TEST_F(LexiconReading, PrefixRangesFollowByteOrder) {
  // "a😀" continues "a" beyond U+FFFF; "a\xEF\xBF\xBF" is U+FFFF itself; U+FF21
  // is the last first character below U+FFFF.
  const Lexicon lex =
      open(words({"b", "abc", "a", "ab", "a\xF0\x9F\x98\x80", "a\xEF\xBF\xBF", "\xEF\xBC\xA1"}));
  // The sorted list is a, ab, abc, a + U+FFFF, a + U+1F600, b, U+FF21, with ids 0 to 6. The last
  // is not asserted here, but it is why "c" lands at 6 and the empty prefix ends at 7.
  ASSERT_EQ(lex.word(0), "a");
  ASSERT_EQ(lex.word(1), "ab");
  ASSERT_EQ(lex.word(2), "abc");
  ASSERT_EQ(lex.word(3), "a\xEF\xBF\xBF");
  ASSERT_EQ(lex.word(4), "a\xF0\x9F\x98\x80");
  ASSERT_EQ(lex.word(5), "b");

  struct Case {
    const char* name;
    std::string prefix;
    // What prefix_range gives. For "a" it ends at 3, leaving out the two words that continue with
    // U+FFFF or beyond.
    IdRange range;
    // What word_prefix_range_in gives: start, end, and the id of the word equal to the prefix, if
    // there is one. It goes by bytes alone, so "a" covers ids 0 to 4.
    PrefixRange in;
  };
  const std::vector<Case> cases = {
      {"ab", "ab", {1, 3}, {1, 3, 1}},
      {"abd", "abd", {3, 3}, {3, 3, std::nullopt}},
      {"a", "a", {0, 3}, {0, 5, 0}},
      {"past the end", "c", {6, 6}, {6, 6, std::nullopt}},
      {"empty prefix", "", {0, 7}, {0, 7, std::nullopt}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(lex.prefix_range(c.prefix), c.range);
    EXPECT_EQ(lex.word_prefix_range_in(c.prefix, 0, lex.word_count()), c.in);
  }
  // The search starts after the word "a" itself, so no exact match is reported, and the end is
  // held to the given limit of 3.
  EXPECT_EQ(lex.word_prefix_range_in("a", 1, 3), (PrefixRange{1, 3, std::nullopt}));
  // Among the words of a shorter prefix, a longer one that goes on below
  // U+F000 finds the same words.
  const IdRange of_a = lex.prefix_range("a");
  for (const std::string prefix : {"a", "ab", "abc", "abd"})
    EXPECT_EQ(lex.prefix_range_in(prefix, of_a), lex.prefix_range(prefix)) << prefix;
  // Bounds are half open: "abc" has id 2, which [0, 2) leaves out and [2, 3) contains.
  EXPECT_EQ(lex.word_id_in("abc", 0, 2), std::nullopt);
  EXPECT_EQ(lex.word_id_in("abc", 2, 3), 2u);
}

// The empty word sorts first and gets id 0. The previous test, whose lexicon lacks it, expects no
// exact match for the same prefix.
TEST_F(LexiconReading, EmptyWordIsTheExactMatchOfTheEmptyPrefix) {
  const Lexicon lex = open(words({"", "x"}));
  EXPECT_EQ(lex.word_prefix_range_in("", 0, 2), (PrefixRange{0, 2, 0}));
  EXPECT_EQ(lex.word_id(""), 0u);
}

// The ids equal the digits, so the bigram contexts are 2 and 5, and the trigram contexts (5,6),
// (5,8) and (6,0). Searching 3 falls between the bigram contexts and gives 1; (7,0) lies after all
// three pairs and gives 3.
TEST_F(LexiconReading, ContextSearchesReturnInsertionPoints) {
  LexiconSource s;
  for (int i = 0; i < 10; ++i) s.words.push_back({"w" + std::to_string(i), 1});
  s.bigrams = {{"w2", "w0", 1}, {"w5", "w1", 1}};
  s.trigrams = {{"w5", "w6", "w0", 1}, {"w5", "w8", "w0", 1}, {"w6", "w0", "w0", 1}};
  const Lexicon lex = open(s);
  EXPECT_EQ(lex.bigram_idx(5), (Position{true, 1}));
  EXPECT_EQ(lex.bigram_idx(3), (Position{false, 1}));
  EXPECT_EQ(lex.bigram_idx(9), (Position{false, 2}));
  EXPECT_EQ(lex.trigram_idx(5, 7), (Position{false, 1}));
  EXPECT_EQ(lex.trigram_idx(5, 8), (Position{true, 1}));
  EXPECT_EQ(lex.trigram_idx(6, 0), (Position{true, 2}));
  EXPECT_EQ(lex.trigram_idx(7, 0), (Position{false, 3}));
  EXPECT_EQ(lex.tri_ctx_at(1), (ContextPair{5, 8}));
  // The row lookups must turn a missing context into nullopt instead of using the insertion point,
  // where another context's rows are stored.
  EXPECT_EQ(lex.bigram(4), std::nullopt);
  EXPECT_EQ(lex.trigram(5, 7), std::nullopt);
}

// Context 0 does have a row with count 3, but statistics are not summed on demand: without stored
// Kneser-Ney data they read as zero.
TEST_F(LexiconReading, CountOperationsWithoutKneserNeyReadZero) {
  LexiconSource s = words({"a", "b"}, 2);
  s.bigrams = {{"a", "b", 3}};
  const Lexicon lex = open(s);
  EXPECT_EQ(lex.cont_uni(1), 0u);
  EXPECT_EQ(lex.bi_ctx_stats(0), (ContextStats{0, 0}));
  EXPECT_EQ(lex.tri_ctx_stats(0), (ContextStats{0, 0}));
  // Observed rows belong to probability lexicons, so a count lexicon gives none even for a context
  // that exists.
  EXPECT_EQ(lex.observed_bigram_rows_at(0), std::nullopt);
  EXPECT_FALSE(lex.bigram_evidence_at(0).has_value());
}

TEST_F(LexiconReading, KneserNeyDataIsDerivedFromTheRows) {
  LexiconSource s = words({"a", "b", "c"}, 4);
  // With 1 for each of the other two words this makes the unigram total 1 + 6 + 1 = 8.
  s.words[1].value = 6;
  s.bigrams = {{"a", "b", 3}, {"a", "c", 5}, {"c", "b", 2}, {std::nullopt, "a", 1}};
  s.trigrams = {{"a", "b", "c", 4}, {"a", "b", "a", 1}};
  s.kneser_ney = tolv::tools::KneserNey{0.25, 0.5};
  s.phrases = {{"a b", 7}};
  const Lexicon lex = open(s);
  EXPECT_EQ(lex.uni_total(), 8u);
  // The continuation count is the number of distinct bigram contexts before a word: "no word" for
  // a, a and c for b, a for c, in total 4. The trigram that has b before a adds nothing.
  EXPECT_EQ(lex.cont_uni(0), 1u);
  EXPECT_EQ(lex.cont_uni(1), 2u);
  EXPECT_EQ(lex.cont_uni(2), 1u);
  EXPECT_EQ(lex.cont_total(), 4u);
  // Statistics are the sum of a context's values and its number of rows: 3 + 5 = 8 from 2 rows.
  // The trigram context (a, b) gives 4 + 1 = 5 from 2 in the same way.
  EXPECT_EQ(lex.bi_ctx_stats(0), (ContextStats{8, 2}));
  EXPECT_EQ(lex.bi_ctx_stats(2), (ContextStats{1, 1}));  // the "no word" context sorts last
  EXPECT_EQ(lex.tri_ctx_stats(0), (ContextStats{5, 2}));
  EXPECT_EQ(lex.bi_discount(), 0.25);
  EXPECT_EQ(lex.tri_discount(), 0.5);
  EXPECT_EQ(lex.phrase_tokens(0), "a b");
  EXPECT_EQ(lex.phrase_value(0), 7u);
  const auto rows = lex.trigram(0, 1);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);
  // The source lists c before a; stored rows are ordered by word id, so a comes first and the
  // value 4 of c second.
  EXPECT_EQ((*rows)[0].word_id, 0u);
  EXPECT_EQ((*rows)[1].value, 4u);
}

TEST_F(LexiconReading, ProbabilityLexiconServesObservedRowsAndEvidence) {
  LexiconSource s;
  s.version = 5;
  s.lang = "zh";
  s.source_identity.fill(1);
  s.words = {{"甲", 3}, {"乙", 2}};
  s.bigrams = {{"甲", "乙", 700'000'000}, {"甲", "甲", 1}};
  // 8 observed of 10 allows a mass of 0.8, enough for the 0.700000001 of the two rows.
  s.bigram_evidence = {{std::string("甲"), {10.0, 8.0}}};
  s.trigrams = {{"甲", "乙", "甲", 5}};
  const Lexicon lex = open(s);
  // The argument is a context's position, not a word id. 甲 has word id 1 but is the only bigram
  // context, so its position is 0, and position 1 gives nullopt.
  const auto rows = lex.observed_bigram_rows_at(0);
  ASSERT_TRUE(rows.has_value());
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows->plain())[1].value, 1u);  // "甲" sorts after "乙"
  EXPECT_EQ(lex.observed_bigram_rows_at(1), std::nullopt);
  EXPECT_EQ(lex.observed_trigram_rows_at(0)->plain()->front().value, 5u);
  const auto evidence = lex.bigram_evidence_at(0);
  ASSERT_TRUE(evidence.has_value());
  EXPECT_EQ(evidence->total, 10.0);
  EXPECT_EQ(evidence->observed, 8.0);
  EXPECT_EQ(lex.bigram_evidence_at(1).has_value(), false);
  EXPECT_EQ(lex.prob_scale(), 1'000'000'000u);
  // Word 0, 乙, has no bigram rows at all, and the call still stops the process: the kind of
  // lexicon is checked, not just the result of the lookup.
  EXPECT_DEATH(lex.bigram(0), "observed probability coefficients are not corpus counts");
}

TEST_F(LexiconReading, ProbabilityLexiconWithoutBigramsHasNoObservedRows) {
  LexiconSource s;
  s.version = 5;
  s.lang = "zh";
  s.source_identity.fill(1);
  s.words = {{"甲", 3}};
  const Lexicon lex = open(s);
  EXPECT_EQ(lex.observed_bigram_rows_at(0), std::nullopt);
}

// The callback records a word before it fails, so "b" is in the list and "c", which comes after
// the failure, is not.
TEST_F(LexiconReading, WalkStopsAtTheFirstFailure) {
  const Lexicon lex = open(words({"a", "b", "c"}));
  std::vector<std::string> seen;
  const Status outcome =
      lex.try_for_each_word_transient([&](std::uint32_t id, std::string_view text) -> Status {
        // The text arrives as a view, so the list stores its own copies.
        seen.emplace_back(text);
        if (id == 1) return fail("stop");
        return {};
      });
  ASSERT_FALSE(outcome.ok());
  EXPECT_EQ(outcome.error().message, "stop");
  EXPECT_EQ(seen, (std::vector<std::string>{"a", "b"}));
}

// A version-3 file opens with these offsets as long as its checksum fits, so each read has to
// check its own bounds. The word offsets 0, 2, 4, 6 become 0, 0xFFFFFF00, 1, 6: word 0 ends too
// far out, word 1 runs backwards, and word 2 reads bytes 1 to 6.
TEST_F(LexiconReading, BadStoredOffsetsOfOldVersionsNeverReadOutsideTheFile) {
  LexiconSource s = words({"aa", "bb", "cc"});
  s.bigrams = {{"aa", "bb", 1}, {"aa", "cc", 1}};
  s.phrases = {{"aa bb", 1}, {"cc", 2}};
  auto written = tolv::tools::write_lexicon(s);
  ASSERT_TRUE(written.ok());
  Bytes bytes = *written;
  auto sections = segments(bytes, header_size(3), false);
  ASSERT_TRUE(sections.ok());
  auto put = [&](std::uint64_t at, std::uint32_t v) { std::memcpy(bytes.data() + at, &v, 4); };
  put(sections->word_offsets + 4, 0xFFFFFF00);  // word 0 ends far beyond the blob
  put(sections->word_offsets + 8, 1);           // word 1 runs backwards
  put(sections->bi_row_offsets + 4, 500);       // rows beyond the row table
  put(sections->phrase_offsets + 4, 0x7FFFFFFF);
  // Needed because opening verifies the checksum, which would otherwise refuse the file before a
  // read is tried.
  tolv::tools::seal_checksum(bytes);
  const Lexicon lex = open_bytes(bytes);
  EXPECT_EQ(lex.word(0), "");
  EXPECT_EQ(lex.word(1), "");
  EXPECT_EQ(lex.word(2), "abbcc");  // bytes 1..6 of "aabbcc"
  EXPECT_TRUE(lex.rows_at(lex.bigram_table(), 0).empty());
  EXPECT_EQ(lex.phrase_tokens(0), "");
  // The damaged offset is the end of phrase 0 and the start of phrase 1, so both read as empty.
  // Values have their own table and stay readable.
  EXPECT_EQ(lex.phrase_tokens(1), "");
  EXPECT_EQ(lex.phrase_value(1), 2u);
  // The words are no longer in order, so the searches cannot rely on it; they must still end
  // without reading outside the text. The range for "b" is not compared for that reason.
  EXPECT_EQ(lex.word_id("zz"), std::nullopt);
  lex.prefix_range("b");
}

// An index out of range is a caller's error and ends the process, unlike the damaged offsets
// above, which read as empty. EXPECT_DEATH runs the call in a child process and matches its error
// output.
TEST_F(LexiconReading, OutOfRangeIndexStopsTheProcess) {
  const Lexicon lex = open(words({"a"}));
  EXPECT_DEATH(lex.word(1), "word id out of range");
  EXPECT_DEATH(lex.bi_ctx_id_at(0), "bigram context out of range");
}

// A generated lexicon of 120,000 words with n-gram rows: every lookup and
// row read agrees with the source, and the file is mapped, not copied.
TEST_F(LexiconReading, LargeGeneratedLexiconAgreesWithItsSource) {
  // A fixed seed makes the run repeatable.
  std::mt19937 rng(42);
  const char* syllables[] = {"ba", "ce", "di", "fo", "gu", "ha", "je", "ki", "lo", "mu", "ñe", "中", "文"};
  std::set<std::string> unique;
  while (unique.size() < 120'000) {
    std::string w;
    // One to five of 13 syllables give 402,233 possible words, so the loop reaches 120,000
    // distinct ones.
    const int n = 1 + static_cast<int>(rng() % 5);
    for (int i = 0; i < n; ++i) w += syllables[rng() % std::size(syllables)];
    unique.insert(w);
  }
  LexiconSource s;
  s.version = 4;
  s.lang = "latin";
  s.kneser_ney = tolv::tools::KneserNey{};
  std::vector<std::string> texts(unique.begin(), unique.end());
  // The set delivers sorted words; shuffling makes the writer do the sorting.
  std::shuffle(texts.begin(), texts.end(), rng);
  std::map<std::string, std::uint32_t> value_of;
  for (const auto& t : texts) {
    value_of[t] = rng() % 100000;
    s.words.push_back({t, value_of[t]});
  }
  std::map<std::pair<std::string, std::string>, std::uint32_t> bigram_of;
  while (bigram_of.size() < 50'000) {
    // Contexts come from 3,000 words only, so they average about 17 rows each. Repeated pairs
    // overwrite their value and do not raise the size, so exactly 50,000 distinct rows result.
    bigram_of[{texts[rng() % 3000], texts[rng() % texts.size()]}] = 1 + rng() % 1000;
  }
  for (const auto& [key, value] : bigram_of) s.bigrams.push_back({key.first, key.second, value});
  std::map<std::tuple<std::string, std::string, std::string>, std::uint32_t> trigram_of;
  while (trigram_of.size() < 20'000) {
    trigram_of[{texts[rng() % 500], texts[rng() % 500], texts[rng() % texts.size()]}] = 1 + rng() % 50;
  }
  for (const auto& [key, value] : trigram_of) {
    s.trigrams.push_back({std::get<0>(key), std::get<1>(key), std::get<2>(key), value});
  }
  const Lexicon lex = open(s);
  ASSERT_EQ(lex.word_count(), texts.size());

  // std::map orders std::string keys by unsigned bytes, as the lexicon orders its words, so
  // counting along the map gives the ids.
  std::uint32_t id = 0;
  for (const auto& [text, value] : value_of) {
    ASSERT_EQ(lex.word(id), text);
    ASSERT_EQ(lex.word_id(text), id);
    ASSERT_EQ(lex.unigram(id), value);
    ++id;
  }
  EXPECT_EQ(lex.word_id("zzz"), std::nullopt);
  for (const auto& [key, value] : bigram_of) {
    const auto rows = lex.bigram(*lex.word_id(key.first));
    ASSERT_TRUE(rows.has_value());
    const std::uint32_t word = *lex.word_id(key.second);
    const auto row =
        std::find_if(rows->begin(), rows->end(), [&](const Row& r) { return r.word_id == word; });
    ASSERT_NE(row, rows->end());
    ASSERT_EQ(row->value, value);
  }
  // The loop above shows that each source row is stored; equal totals show that nothing else is.
  std::size_t stored = 0;
  for (std::uint32_t j = 0; j < lex.bi_ctx_count(); ++j) stored += lex.rows_at(lex.bigram_table(), j).size();
  EXPECT_EQ(stored, bigram_of.size());
  for (const auto& [key, value] : trigram_of) {
    const auto rows = lex.trigram(*lex.word_id(std::get<0>(key)), *lex.word_id(std::get<1>(key)));
    ASSERT_TRUE(rows.has_value());
    const std::uint32_t word = *lex.word_id(std::get<2>(key));
    const auto row =
        std::find_if(rows->begin(), rows->end(), [&](const Row& r) { return r.word_id == word; });
    ASSERT_NE(row, rows->end());
    ASSERT_EQ(row->value, value);
  }
  const IdRange ba = lex.prefix_range("ba");
  // No generated word continues with a character near U+FFFF, so here prefix_range covers every
  // word that starts with "ba".
  EXPECT_EQ(ba.end - ba.start,
            static_cast<std::uint32_t>(std::count_if(
                texts.begin(), texts.end(), [](const std::string& t) { return t.starts_with("ba"); })));

  // The file appears in this process's memory map.
  std::ifstream maps("/proc/self/maps");
  const std::string listing{std::istreambuf_iterator<char>(maps), std::istreambuf_iterator<char>()};
  // Linux lists mapped files by path in this file. The test opens a single lexicon, hence the name
  // l1.
  EXPECT_NE(listing.find((dir_ / "l1.imlx").string()), std::string::npos);
}

}  // namespace
}  // namespace ime::format
