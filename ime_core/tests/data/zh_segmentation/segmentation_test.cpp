/*
 * Checks a table of word counts that is parsed against a lexicon's vocabulary and then used to cut
 * Chinese text into its most probable words. The fixture writes a small lexicon to a temporary
 * directory, opens it and parses rows built from kCounts against it; the segmentation calls are
 * then handed that same lexicon again. The tests follow the data from text rows through counts and
 * their total to pieces, path scores and cancellation. One test compares the result with an
 * exhaustive search, and the last two read a table back from its binary block.
 */
#include "data/zh_segmentation/segmentation.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <bit>
#include <cmath>
#include <map>
#include <random>
#include <string>
#include <vector>

#include "base/keyed_block.h"
#include "lexicon_writer.h"
#include "temp_dir.h"
#include "text/utf8.h"

namespace ime::zh_segmentation {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

// The counts of the table below; every one of these is a vocabulary word.
const std::map<std::string, std::uint32_t> kCounts = {
    {"我", 30}, {"们", 10},   {"我们", 50}, {"是", 60},     {"中", 20}, {"国", 15},
    {"人", 40}, {"中国", 35}, {"国人", 5},  {"中国人", 25}, {"abc", 7}, {"𠅤", 3},
};
// Sum of the counts above: 30+10+50+60+20+15+40+35+5+25+7+3 = 300. The path test and the
// exhaustive search divide by it, so a changed row in kCounts has to change this number too.
constexpr double kTotal = 300;

// Rows come out as word, tab, count and line feed, in the byte order of the map's keys.
std::string table_text() {
  std::string text;
  for (const auto& [word, count] : kCounts) text += word + "\t" + std::to_string(count) + "\n";
  return text;
}

// A lexicon of the table's words and a few the table does not list.
class SegmentationTest : public ::testing::Test {
 protected:
  // The kCounts words all go into the vocabulary because parsing refuses a row whose word the
  // lexicon lacks. The four extra words let tests meet vocabulary words that have no count in the
  // table. The version is part of the file name, so lexicons of two versions can lie side by side
  // in dir_.
  format::Lexicon lexicon(std::uint32_t version = 3) {
    tolv::tools::LexiconSource source;
    source.version = version;
    source.lang = "zh";
    for (const auto& [word, count] : kCounts) source.words.push_back({word, count});
    for (const char* extra : {"好", "中国人民", "xyz", "人们"}) source.words.push_back({extra, 1});
    if (version == 5) source.source_identity.fill(0x5A);
    const auto path = dir_ / ("v" + std::to_string(version) + ".imlx");
    const auto written = tolv::tools::write_lexicon_file(path, source);
    // The ASSERT macros return without a value, so a helper that returns one has to record its
    // failures with EXPECT.
    EXPECT_TRUE(written.ok()) << (written.ok() ? "" : written.error().message);
    auto opened = format::Lexicon::open(path);
    EXPECT_TRUE(opened.ok());
    return std::move(opened).value();
  }

  static Segmentation parse(const format::Lexicon& lex, std::string_view text = table_text()) {
    auto parsed = Segmentation::parse(lex, text);
    EXPECT_TRUE(parsed.ok()) << (parsed.ok() ? "" : parsed.error().message);
    return std::move(parsed).value();
  }

  // Gives the pieces without their counts. A failed call yields an empty list, so the caller's
  // comparison fails rather than a missing value being read.
  static std::vector<std::string> texts(const Segmentation& table, const format::Lexicon& lex,
                                        std::string_view text) {
    auto pieces = table.segment_token_controlled(lex, text, nullptr);
    EXPECT_TRUE(pieces.ok());
    return pieces.ok() ? *pieces : std::vector<std::string>{};
  }

  // The lexicons are locals of the tests, so they are destroyed before this member and its files.
  testing::TempDir dir_;
};

TEST_F(SegmentationTest, SegmentsASentenceIntoItsMostProbableWords) {
  // 中国人 once beats 中国 and 人, and 我们 beats 我 and 们; so on lexicons of
  // both versions.
  for (const std::uint32_t version : {3u, 5u}) {
    SCOPED_TRACE(version);
    const format::Lexicon lex = lexicon(version);
    const Segmentation table = parse(lex);
    // With a total of 300, 中国人 has the share 25/300 = 0.083, while 中国 and 人 together have 35/300 *
    // 40/300 = 0.016. Likewise 我们 has 50/300 = 0.167 against 30/300 * 10/300 = 0.003 for its two
    // characters.
    const auto pieces = table.canonical_controlled(lex, "我们是中国人", nullptr);
    ASSERT_TRUE(pieces.ok());
    EXPECT_THAT(*pieces, ElementsAre(Piece{"我们", 50}, Piece{"是", 60}, Piece{"中国人", 25}));
  }
}

TEST_F(SegmentationTest, ParsesCountsAndTheirTotal) {
  const format::Lexicon lex = lexicon();
  // One text covers the accepted variations: a plus sign, a CR before the line feed, the largest
  // 32-bit count and a last row with no line break.
  const Segmentation table = parse(lex, "我们\t+50\r\n是\t4294967295\n中国人\t1");
  // The counts add up to 4294967346, which no longer fits 32 bits, so the total has to be summed
  // in a wider type than the counts.
  EXPECT_EQ(table.log_total(), std::log(50.0 + 4294967295.0 + 1.0));
  // Measured in characters: 中国人 is the longest listed word, with 3 characters in 9 bytes.
  EXPECT_EQ(table.max_chars(), 3u);
  EXPECT_EQ(table.count(lex, "我们"), 50u);
  EXPECT_EQ(table.count(lex, "是"), 4294967295u);
  EXPECT_EQ(table.count(lex, "中国人"), 1u);
  EXPECT_EQ(table.count(lex, "中国"), 0u) << "a vocabulary word the table does not list";
  EXPECT_EQ(table.count(lex, "中国人民共和国"), 0u) << "not a vocabulary word";
  EXPECT_EQ(table.count(lex, ""), 0u);
}

TEST_F(SegmentationTest, RefusesMalformedTablesWithTheirRow) {
  struct Case {
    const char* name;
    std::string text;
    std::string message;
  };
  // Rows are numbered from 1. A word and its count are taken literally, with no trimming, so a
  // space on either side of the tab is an error; a CR is dropped only in front of a line feed. The
  // broken bytes are reported as bad UTF-8 although they are also no vocabulary word, so that
  // message takes precedence. A repeated word is refused at its second row even when the two
  // counts differ.
  const Case cases[] = {
      {"an empty file", "", "empty segmentation asset"},
      {"only a line break", "\n", "invalid segmentation row 1"},
      {"a blank line in the middle", "我\t1\n\n是\t2\n", "invalid segmentation row 2"},
      {"no tab", "我 1\n", "invalid segmentation row 1"},
      {"a minus sign", "我\t1\n是\t-2\n", "invalid segmentation count at row 2"},
      {"a trailing space", "我\t1 \n", "invalid segmentation count at row 1"},
      {"no digits", "我\t\n", "invalid segmentation count at row 1"},
      {"a second tab", "我\t1\t2\n", "invalid segmentation count at row 1"},
      {"a count beyond 32 bits", "我\t4294967296\n", "invalid segmentation count at row 1"},
      {"a CR without its line feed", "我\t1\r", "invalid segmentation count at row 1"},
      {"a word outside the vocabulary", "我\t1\n他\t1\n",
       "segmentation word absent from vocabulary at row 2"},
      {"a word in another form", "我 \t1\n", "segmentation word absent from vocabulary at row 1"},
      {"a zero count", "我\t0\n", "zero or duplicate segmentation count at row 1"},
      {"a word listed twice", "我\t1\n是\t1\n我\t2\n", "zero or duplicate segmentation count at row 3"},
      {"bytes that are not UTF-8", "我\t1\n\xE6\x88\t1\n", "segmentation row 2 is not UTF-8 text"},
      {"Latin-1 text", "caf\xE9\t1\n", "segmentation row 1 is not UTF-8 text"},
  };
  const format::Lexicon lex = lexicon();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto parsed = Segmentation::parse(lex, c.text);
    ASSERT_FALSE(parsed.ok());
    EXPECT_EQ(parsed.error().message, c.message);
  }
}

TEST_F(SegmentationTest, CutsRunsOfOtherCharactersOffWhole) {
  const format::Lexicon lex = lexicon();
  const Segmentation table = parse(lex);
  const auto pieces = table.canonical_controlled(lex, "abc中国", nullptr);
  ASSERT_TRUE(pieces.ok());
  EXPECT_THAT(*pieces, ElementsAre(Piece{"abc", 7}, Piece{"中国", 35}));
  // The space and the digit form one run and stay one piece, just as the letters do; neither is
  // dropped from the output.
  EXPECT_THAT(*table.canonical_controlled(lex, "xyz人 1", nullptr),
              ElementsAre(Piece{"xyz", 0}, Piece{"人", 40}, Piece{" 1", 0}))
      << "a vocabulary word the table does not list counts 0";
}

TEST_F(SegmentationTest, ACharacterNoWordBeginsWithIsAPieceOfItsOwn) {
  const format::Lexicon lex = lexicon();
  const Segmentation table = parse(lex);
  // 他 and 她 are no vocabulary words, 好 is one the table does not list.
  EXPECT_THAT(*table.canonical_controlled(lex, "他好她", nullptr),
              ElementsAre(Piece{"他", 0}, Piece{"好", 0}, Piece{"她", 0}));
  // 𠅤 takes four bytes in UTF-8 and the other characters here three, so cutting at a fixed byte
  // width would break this text.
  EXPECT_THAT(texts(table, lex, "𠅤中国𠅤"), ElementsAre("𠅤", "中国", "𠅤"));
  // Neither listed piece nor unlisted vocabulary word 人们 joins 人 and 们.
  EXPECT_THAT(texts(table, lex, "人们"), ElementsAre("人", "们"));
}

TEST_F(SegmentationTest, EqualScoresKeepTheShorterFirstPiece) {
  const format::Lexicon lex = lexicon();
  // 中|国人 and 中国|人 add the same two terms.
  const Segmentation even = parse(lex, "中\t6\n国人\t6\n中国\t6\n人\t6\n");
  EXPECT_THAT(texts(even, lex, "中国人"), ElementsAre("中", "国人"));
}

TEST_F(SegmentationTest, FirstCharacterRangesAreTheLexiconsFromCacheOrNot) {
  const format::Lexicon lex = lexicon();
  const Segmentation table = parse(lex);
  // 中 is asked twice in a row so that a repeated lookup is compared as well as a first one. 他 and
  // 〇 begin no word of the lexicon, and a begins abc without being a word itself.
  for (const char* character : {"中", "中", "人", "他", "a", "𠅤", "〇"}) {
    SCOPED_TRACE(character);
    const format::PrefixRange expected = lex.word_prefix_range_in(character, 0, lex.word_count());
    EXPECT_EQ(table.first_char_range(lex, character),
              (FirstCharRange{expected.start, expected.end, expected.exact}));
  }
  const FirstCharRange zhong = table.first_char_range(lex, "中");
  EXPECT_EQ(zhong.end - zhong.start, 4u) << "中, 中国, 中国人, 中国人民";
  // A word sorts ahead of its own extensions, so 中 itself is the first entry of its range.
  EXPECT_EQ(zhong.word, zhong.start);
}

TEST_F(SegmentationTest, PathPriorIsTheGapToTheCanonicalSplit) {
  const format::Lexicon lex = lexicon();
  const Segmentation table = parse(lex);
  const double log_total = std::log(kTotal);
  // Joins the words into the text they cover, so the path always spells its own input. NAN
  // compares unequal to everything, which makes a failed call fail the EXPECT_EQ as well.
  const auto prior = [&](std::vector<std::string> words) {
    std::string text;
    for (const std::string& word : words) text += word;
    auto value = table.path_prior_controlled(lex, text, words, nullptr);
    EXPECT_TRUE(value.ok());
    return value.ok() ? *value : NAN;
  };
  // Kept as a difference of two logarithms because the results are compared exactly; the logarithm
  // of the quotient could round differently in the last bit.
  const auto term = [&](double count) { return std::log(count) - log_total; };

  EXPECT_EQ(prior({"我们", "是", "中国人"}), 0.0) << "the canonical split itself";
  // The terms of 我们 and 是 are in both sums, so the gap comes down to ln(35*40 / (300*25)) =
  // ln(0.187), about -1.68. The terms are added from left to right, since another order could
  // change the last bit.
  const double path = 0.0 + term(50) + term(60) + term(35) + term(40);
  const double canonical = 0.0 + term(50) + term(60) + term(25);
  EXPECT_EQ(prior({"我们", "是", "中国", "人"}), path - canonical);
  EXPECT_LT(path - canonical, 0.0);
  // An unlisted two-character word scores as a count of 1, above the two
  // unknown characters the canonical split must take.
  EXPECT_EQ(prior({"他她"}), 0.0);
  EXPECT_EQ(prior({"他", "她"}), 0.0);
}

TEST_F(SegmentationTest, StopsWhenTheQueryIsCancelled) {
  const format::Lexicon lex = lexicon();
  const Segmentation table = parse(lex);
  ImeQueryToken token;
  // Fired before the calls begin, so each of them has to report a failure rather than return an
  // empty or partial result.
  token.cancel();
  EXPECT_FALSE(table.canonical_controlled(lex, "我们是中国人", &token).ok());
  EXPECT_FALSE(table.segment_token_controlled(lex, "我们", &token).ok());
  const std::vector<std::string> words = {"我们"};
  EXPECT_FALSE(table.path_prior_controlled(lex, "我们", words, &token).ok());
  std::vector<Piece> out;
  EXPECT_FALSE(table.push_run(lex, "我们", true, out, &token).ok());
}

// Every split of the text, scored as a product of unigram shares: the most
// probable one, where it stands clear of the next, is the canonical one.
TEST_F(SegmentationTest, AgreesWithEverySplitTriedInTurn) {
  const format::Lexicon lex = lexicon();
  const Segmentation table = parse(lex);
  const std::u32string alphabet = U"我们是中国人好他";
  // A fixed seed repeats the same 300 texts in each run. The standard fixes the output of mt19937
  // but not that of its distributions, so plain remainders keep the texts alike across libraries.
  std::mt19937 random(27);
  for (int round = 0; round < 300; ++round) {
    std::u32string chars;
    const int length = 1 + static_cast<int>(random() % 8);
    for (int i = 0; i < length; ++i) chars += alphabet[random() % alphabet.size()];

    struct Split {
      double score;
      std::vector<std::string> pieces;
    };
    std::vector<Split> splits;
    std::vector<std::string> current;
    // Extends the current split by one piece at a time and records it when the text is used up.
    // The lambda receives itself as an argument because it cannot name itself. With at most 8
    // characters there are at most 2^7 = 128 splits.
    const auto walk = [&](auto&& self, std::size_t at, double score) -> void {
      if (at == chars.size()) {
        splits.push_back({score, current});
        return;
      }
      for (std::size_t end = at + 1; end <= chars.size(); ++end) {
        const std::string piece = utf8::encode(chars.substr(at, end - at));
        const auto listed = kCounts.find(piece);
        const double count = listed == kCounts.end() ? 0 : listed->second;
        // A single character may always stand as a piece, scored as a count of 1 when unlisted; a
        // longer piece must be listed. The split into single characters therefore always exists,
        // and splits is never empty.
        if (end > at + 1 && count == 0) continue;
        current.push_back(piece);
        self(self, end, score + std::log(std::max(count, 1.0) / kTotal));
        current.pop_back();
      }
    };
    walk(walk, 0, 0.0);
    std::sort(splits.begin(), splits.end(), [](const Split& a, const Split& b) { return a.score > b.score; });

    const std::string text = utf8::encode(chars);
    SCOPED_TRACE(text);
    // Near ties are left out, because the two sides may add their terms differently and rounding
    // could then pick either split. An exact tie has its own test above.
    if (splits.size() > 1 && splits[0].score - splits[1].score < 1e-9) continue;
    EXPECT_THAT(texts(table, lex, text), ElementsAreArray(splits[0].pieces));
  }
}

TEST_F(SegmentationTest, ATableReadFromItsBlockCountsAndSegmentsAlike) {
  const format::Lexicon lex = lexicon();
  const Segmentation parsed = parse(lex);
  // A copy on the heap, so the bytes do not depend on the parsed table. The call gets them twice:
  // as the bytes to read and as the shared pointer that owns them.
  const auto block = std::make_shared<const std::vector<std::uint8_t>>(parsed.block().begin(), parsed.block().end());
  const auto read = Segmentation::from_block(lex, *block, block);
  ASSERT_TRUE(read);
  // Compares the bit patterns, so the total has to survive the round trip exactly.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(read->log_total()), std::bit_cast<std::uint64_t>(parsed.log_total()));
  EXPECT_EQ(read->max_chars(), parsed.max_chars());
  for (const auto& [word, count] : kCounts) EXPECT_EQ(read->count(lex, word), count) << word;
  EXPECT_EQ(read->count(lex, "好"), 0u);
  EXPECT_EQ(texts(*read, lex, "我们是中国人abc"), texts(parsed, lex, "我们是中国人abc"));
}

TEST_F(SegmentationTest, ABlockOfAnotherVocabularyOrWithoutCountsIsRefused) {
  const format::Lexicon lex = lexicon();
  const Segmentation parsed = parse(lex);
  const std::vector<std::uint8_t> good(parsed.block().begin(), parsed.block().end());
  // Another vocabulary: the counts are no longer one per word.
  tolv::tools::LexiconSource bigger;
  bigger.version = 3;
  bigger.lang = "zh";
  bigger.words = {{"我", 1}};
  const auto path = dir_ / "one.imlx";
  ASSERT_TRUE(tolv::tools::write_lexicon_file(path, bigger).ok());
  // The block was built for the fixture's 16 words and is offered here to a lexicon with one word.
  EXPECT_FALSE(Segmentation::from_block(format::Lexicon::open(path).value(), good, nullptr));

  // Every count 0: the total must be positive.
  const auto parts = KeyedBlock::view(good);
  ASSERT_TRUE(parts);
  std::vector<std::uint8_t> zero = good;
  const auto counts = parts->get("counts");
  // The view points into good, so the distance from its start gives the offset of the counts,
  // which is then used in the copy. The rest of the block stays intact, leaving the zero total as
  // the reason for refusal.
  std::fill_n(zero.begin() + (counts.data() - good.data()), counts.size(), 0);
  EXPECT_FALSE(Segmentation::from_block(lex, zero, nullptr));
  EXPECT_FALSE(Segmentation::from_block(lex, std::span(good).first(good.size() - 1), nullptr));
}

}  // namespace
}  // namespace ime::zh_segmentation
