/*
 * Builds candidate pages by hand, without an engine, and checks which of them validate() accepts
 * as an analysis or as a prediction. The small builders give valid rows, records and pages, and a
 * case then spoils one property, so that a refusal can be traced to it. The later tests cover the
 * values that pages rest on: the order and form of prediction bounds and intervals, the UTF-16
 * units of a host text, and the equality of model identities.
 */
#include "TolvCore/Engine/chinese_query_page.h"

#include <cmath>
#include <limits>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Engine/chinese_prediction_host.h"

namespace tolv::core {
namespace {

using Kind = ChineseComposition::Span::Kind;

const ChineseModelIdentity kModel{QUuid::createUuid(), 4};
const ChinesePredictionInterval kUnit{{1, -1}, {1, 0}};  // [0.5, 1]

Candidate analysed(std::string word) {
  return Candidate(std::move(word), 0.5, 2, "ni", std::nullopt, CandidateOrigin::engine(), std::nullopt,
                   ChineseRowSource::native);
}

// A predicted row has no pinyin and has a token list, the reverse of an analysed row. It also
// carries -1 where the analysed row has 2; the cases below show that a consumed count of 0 is
// already refused.
Candidate predicted(std::string word, std::vector<std::string> tokens, double score = 0.5) {
  return Candidate(std::move(word), score, -1, std::nullopt, std::move(tokens), CandidateOrigin::engine(),
                   std::nullopt, std::nullopt);
}

// Utility and gain stay valid here, so a case that passes a bad probability fails for that alone.
ChinesePredictionMetadata record(std::string word, ChinesePredictionInterval probability = kUnit) {
  return {std::move(word), probability, kUnit, kUnit};
}

// One syllable covers both keys from 0 to 2, so the spans account for the whole text "ni".
ChineseComposition compositionOfNi() { return {"ni", {{0, 2, Kind::syllable, "ni"}}}; }

ChineseQueryPage analysisPage(std::vector<std::string> words, bool hasMore,
                              std::optional<ChineseComposition> composition = compositionOfNi()) {
  std::vector<Candidate> candidates;
  for (std::string& word : words) candidates.push_back(analysed(std::move(word)));
  return ChineseQueryPage(std::move(candidates), {}, {}, std::move(composition), hasMore, kModel);
}

ChineseQueryPage predictionPage(std::vector<Candidate> candidates, std::vector<ChinesePredictionMetadata> metadata,
                                bool hasMore = false) {
  return ChineseQueryPage(std::move(candidates), {}, std::move(metadata), std::nullopt, hasMore, kModel);
}

// One predicted row with its record, checked as a page of one.
bool predictedRowPasses(const Candidate& row, const ChinesePredictionMetadata& metadata, bool traditional = false) {
  // With one row, one record and a demand of one, the rules about the page's size are met, and the
  // result depends on the row and its record.
  return predictionPage({row}, {metadata}).validate(1, true, traditional).ok();
}

TEST(ChineseQueryPage, AnalysisPagesMustFillTheDemandUnlessLast) {
  struct Case {
    const char* name;
    ChineseQueryPage page;
    std::int64_t desiredCount;
    bool passes;
  };
  // A page with more to come must have exactly the rows asked for, so 1 of 2 fails, while a last
  // page may fall short or even be empty. More rows than asked for fail either way, and so does a
  // demand of 0. Words are compared by canonical equivalence: e followed by U+0301 and the single
  // U+00E9 are one word, hence a duplicate. In the last case the span covers 0 to 1, which leaves
  // the "i" of "ni" unaccounted for.
  const Case cases[] = {
      {"exactly the count, more to come", analysisPage({"你", "呢"}, true), 2, true},
      {"one fewer, more to come", analysisPage({"你"}, true), 2, false},
      {"one fewer, the last page", analysisPage({"你"}, false), 2, true},
      {"more than asked for", analysisPage({"你", "呢", "尼"}, false), 2, false},
      {"nothing asked for", analysisPage({}, false), 0, false},
      {"no rows, the last page", analysisPage({}, false), 5, true},
      {"no rows and no composition", analysisPage({}, false, std::nullopt), 5, false},
      {"a word twice", analysisPage({"你", "你"}, false), 5, false},
      {"a word twice in two canonical forms", analysisPage({"e\u0301", "\u00e9"}, false), 5, false},
      {"a composition of other keys than its own", analysisPage({"你"}, false, ChineseComposition{"ni", {{0, 1, Kind::syllable, "n"}}}), 5, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto checked = c.page.validate(c.desiredCount, false, false);
    EXPECT_EQ(checked.ok(), c.passes);
    if (!checked.ok()) {
      EXPECT_EQ(checked.error(), ChineseQueryFailure::invalidNativeResult);
    }
  }
  // The same page passed above as a short last page, so the added record is the sole reason for
  // the refusal.
  ChineseQueryPage withMetadata = analysisPage({"你"}, false);
  withMetadata.metadata.push_back(record("你"));
  EXPECT_FALSE(withMetadata.validate(5, false, false).ok()) << "metadata belongs to predictions";
}

TEST(ChineseQueryPage, PredictionPagesPairEveryRowWithItsRecord) {
  // An empty prediction page is valid without a composition, where an empty analysis page without
  // one was refused.
  EXPECT_TRUE(predictionPage({}, {}).validate(3, true, false).ok());
  EXPECT_FALSE(predictionPage({}, {record("你好")}).validate(3, true, false).ok());
  EXPECT_FALSE(predictionPage({predicted("你好", {"你好"})}, {}).validate(3, true, false).ok());
  EXPECT_TRUE(predictionPage({predicted("你好", {"你好"})}, {record("你好")}).validate(3, true, false).ok());

  // These start from the empty page that has just passed, and add one analysis field each.
  ChineseQueryPage withComposition = predictionPage({}, {});
  withComposition.composition = compositionOfNi();
  EXPECT_FALSE(withComposition.validate(3, true, false).ok());
  ChineseQueryPage withSyllables = predictionPage({}, {});
  withSyllables.syllables.push_back({"ni", 1, 0, 2});
  EXPECT_FALSE(withSyllables.validate(3, true, false).ok());
}

TEST(ChineseQueryPage, PredictedRowsAreShortTokenisedWordsWithCertifiedNumbers) {
  const std::string sixtyFour(64, 'a');
  // 63 units and one character outside the Basic Multilingual Plane: 65.
  const std::string sixtyFive = std::string(63, 'a') + "😀";
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    Candidate row;
    ChinesePredictionMetadata metadata;
    bool traditional;
    bool passes;
  };
  // Three rows that start out valid and have one field spoilt. The token list is reset because a
  // missing list and an empty one are different states, and both must be refused.
  Candidate consumedZero = predicted("你好", {"你好"});
  consumedZero.consumed = 0;
  Candidate withPinyin = predicted("你好", {"你好"});
  withPinyin.pinyin = "ni'hao";
  Candidate withoutTokens = predicted("你好", {});
  withoutTokens.tokens.reset();
  // Runs from 1 down to 0.5. Both ends are well formed, so it is the order alone that makes it
  // invalid.
  const ChinesePredictionInterval inverted{{1, 0}, {1, -1}};
  // Scores may be 0 and 1 themselves, and NaN must fail although it compares neither below 0 nor
  // above 1. Tokens joined together must spell the word up to canonical equivalence. With the
  // traditional flag they need to match in character count instead: 汉 and 语 make 2 for the 2 of
  // 漢語, while 汉 and 语言 make 3 and fail. The literal "a\x1F" "b" is split because a hex escape
  // would otherwise swallow the b as another digit.
  const Case cases[] = {
      {"64 units", predicted(sixtyFour, {sixtyFour}), record(sixtyFour), false, true},
      {"65 units", predicted(sixtyFive, {sixtyFive}), record(sixtyFive), false, false},
      {"score 1", predicted("你好", {"你好"}, 1.0), record("你好"), false, true},
      {"score 0", predicted("你好", {"你好"}, 0.0), record("你好"), false, true},
      {"score above 1", predicted("你好", {"你好"}, 1.0000001), record("你好"), false, false},
      {"score below 0", predicted("你好", {"你好"}, -0.1), record("你好"), false, false},
      {"score NaN", predicted("你好", {"你好"}, nan), record("你好"), false, false},
      {"consumed 0", consumedZero, record("你好"), false, false},
      {"with pinyin", withPinyin, record("你好"), false, false},
      {"without tokens", withoutTokens, record("你好"), false, false},
      {"empty token list", predicted("你好", {}), record("你好"), false, false},
      {"an empty token", predicted("你好", {"你好", ""}), record("你好"), false, false},
      {"tokens spell the word", predicted("你好", {"你", "好"}), record("你好"), false, true},
      {"tokens spell another word", predicted("你好", {"你", "们"}), record("你好"), false, false},
      {"tokens in another canonical form", predicted("\u00e9", {"e\u0301"}), record("\u00e9"), false, true},
      {"traditional word over simplified tokens", predicted("漢語", {"汉", "语"}), record("漢語"), true, true},
      {"the same row without the traditional flag", predicted("漢語", {"汉", "语"}), record("漢語"), false, false},
      {"traditional with a character too many", predicted("漢語", {"汉", "语言"}), record("漢語"), true, false},
      {"empty word", predicted("", {"a"}), record(""), false, false},
      {"word holding the token separator", predicted("a\x1F" "b", {"a\x1F" "b"}), record("a\x1F" "b"), false, false},
      {"record of another word", predicted("你好", {"你好"}), record("您好"), false, false},
      {"record in another canonical form", predicted("\u00e9", {"\u00e9"}), record("e\u0301"), false, true},
      {"invalid probability", predicted("你好", {"你好"}), record("你好", inverted), false, false},
      {"invalid utility", predicted("你好", {"你好"}), {"你好", kUnit, inverted, kUnit}, false, false},
      {"invalid marginal gain", predicted("你好", {"你好"}), {"你好", kUnit, kUnit, inverted}, false, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(predictedRowPasses(c.row, c.metadata, c.traditional), c.passes);
  }
}

TEST(ChinesePredictionInterval, ValidIntervalsAreOrderedWellFormedAndNonNegative) {
  const double infinity = std::numeric_limits<double>::infinity();
  const double nan = std::numeric_limits<double>::quiet_NaN();
  struct Case {
    const char* name;
    ChinesePredictionInterval interval;
    bool valid;
  };
  // Zero has a single valid form, mantissa 0 with exponent 0, and any other mantissa must lie from
  // 1 up to but not including 2. With that form fixed, exponents can be compared first: 1.5 × 2^3
  // = 12 lies below 1.0 × 2^4 = 16, though its mantissa is larger, while 1.5 × 2^4 = 24 does not.
  // Negative zero needs a check of its own sign, since it compares equal to 0.
  const Case cases[] = {
      {"zero to zero", {{0, 0}, {0, 0}}, true},
      {"lower exponent", {{1.5, 3}, {1.0, 4}}, true},
      {"equal exponents, larger lo mantissa", {{1.5, 4}, {1.0, 4}}, false},
      {"equal ends", {{1.5, 4}, {1.5, 4}}, true},
      {"zero mantissa with an exponent", {{0, 5}, {1, 6}}, false},
      {"positive lo over zero hi", {{1, 0}, {0, 0}}, false},
      {"negative zero lo", {{-0.0, 0}, {1, 0}}, false},
      {"negative zero hi", {{0, 0}, {-0.0, 0}}, false},
      {"negative lo", {{-1, 0}, {1, 0}}, false},
      {"lo not normalised", {{2, 0}, {1, 5}}, false},
      {"lo below one", {{0.5, 0}, {1, 5}}, false},
      {"hi not normalised", {{1, 0}, {3, 5}}, false},
      {"hi zero mantissa with an exponent", {{0, 0}, {0, 3}}, false},
      {"zero lo under any hi", {{0, 0}, {1.999, -1000}}, true},
      {"infinite hi", {{1, 0}, {infinity, 0}}, false},
      {"NaN lo", {{nan, 0}, {1, 0}}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.interval.isValid(), c.valid);
  }
}

TEST(ChinesePredictionBound, ZeroMantissasComeFirstThenExponentThenMantissa) {
  // A zero mantissa sorts below the other bounds whatever its exponent: {0, 9} comes before {1.9,
  // -3}, although 9 is the larger exponent. Two zeros with different exponents are neither less
  // than one another nor equal, so code must not take "neither is less" to mean equality.
  const ChinesePredictionBound zero{0, 0};
  const ChinesePredictionBound zeroElsewhere{0, 9};
  const ChinesePredictionBound small{1.9, -3};
  const ChinesePredictionBound large{1.1, 2};
  const ChinesePredictionBound larger{1.5, 2};
  EXPECT_LT(zero, small);
  EXPECT_LT(zeroElsewhere, small);
  EXPECT_FALSE(small < zero);
  EXPECT_FALSE(zero < zeroElsewhere);
  EXPECT_FALSE(zeroElsewhere < zero);
  EXPECT_NE(zero, zeroElsewhere) << "in no order, yet not equal";
  // The exponent decides before the mantissa: 1.9 × 2^-3 = 0.2375 is below 1.1 × 2^2 = 4.4. At
  // equal exponents the mantissa decides, so 4.4 is below 1.5 × 2^2 = 6.
  EXPECT_LT(small, large);
  EXPECT_LT(large, larger);
  EXPECT_LE(large, large);
  EXPECT_GE(larger, large);
  EXPECT_GT(larger, small);
  EXPECT_EQ(larger, (ChinesePredictionBound{1.5, 2}));
}

TEST(ChinesePredictionHost, TextBecomesItsUtf16Units) {
  const ChinesePredictionHost fromText("a你😀", true);
  // The emoji is U+1F600, beyond 16 bits. Less 0x10000 it is 0xF600, whose upper ten bits 0x3D
  // give 0xD83D and whose lower ten bits 0x200 give 0xDE00, so three characters become four units.
  EXPECT_EQ(fromText.units, (std::vector<std::uint16_t>{0x61, 0x4F60, 0xD83D, 0xDE00}));
  EXPECT_EQ(fromText, ChinesePredictionHost({0x61, 0x4F60, 0xD83D, 0xDE00}, true));
  // The same units at another place in the document make a different host, so the flag has to take
  // part in equality.
  EXPECT_NE(fromText, ChinesePredictionHost({0x61, 0x4F60, 0xD83D, 0xDE00}, false));
  EXPECT_TRUE(ChinesePredictionHost("", false).units.empty());
}

TEST(ChineseModelIdentity, EqualWhenOwnerAndEpochAre) {
  const QUuid owner = QUuid::createUuid();
  // The repeated {owner, 1} must collapse into one entry, which leaves three of the four. This
  // needs the hash to agree with equality, and a difference in either the owner or the epoch to
  // keep identities apart.
  const std::unordered_set<ChineseModelIdentity> identities{{owner, 1}, {owner, 1}, {owner, 2},
                                                            {QUuid::createUuid(), 1}};
  EXPECT_EQ(identities.size(), 3u);
  EXPECT_EQ((ChineseModelIdentity{owner, 1}), (ChineseModelIdentity{owner, 1}));
  EXPECT_NE((ChineseModelIdentity{owner, 1}), (ChineseModelIdentity{owner, 2}));
}

}  // namespace
}  // namespace tolv::core
