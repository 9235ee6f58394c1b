#include "capi/result_json.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

namespace ime::capi {
namespace {

TEST(ResultJson, ScoresHaveTwelveCorrectlyRoundedDecimals) {
  struct Case {
    double score;
    const char* text;
  };
  const Case cases[] = {
      {-3.25, "-3.250000000000"},
      {0.5, "0.500000000000"},
      {0, "0.000000000000"},
      {1e-13, "0.000000000000"},
      // 0.1 is 0.1000000000000000055...: correctly rounded, not truncated.
      {0.1, "0.100000000000"},
      // 2.0000000000005 is stored just above the tie and rounds up.
      {2.0000000000005, "2.000000000001"},
      {1e20, "100000000000000000000.000000000000"},
      {-12.3456789012345, "-12.345678901234"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    EXPECT_EQ(score_text(c.score), c.text);
  }
  EXPECT_EQ(score_text(std::numeric_limits<double>::max()).size(), 309u + 13u);
}

TEST(ResultJson, CandidateRowsAreCompactAndEscaped) {
  EXPECT_EQ(to_json({}), "[]");
  const std::vector<ScoredWord> words{{"a\"b", 1.5}, {"c\x01\n", -0.25}};
  EXPECT_EQ(to_json(words),
            "[{\"w\":\"a\\\"b\",\"s\":1.500000000000},{\"w\":\"c\\u0001\\n\",\"s\":-0.250000000000}]");
}

TEST(ResultJson, PredictionTokensDropEmptyPieces) {
  const std::vector<ScoredWord> words{{"a  b ", 1}, {"one", 0}, {"  ", 2}};
  EXPECT_EQ(predict_json_with_tokens(words),
            "[{\"w\":\"a  b \",\"s\":1.000000000000,\"t\":\"a\\u001fb\"},"
            "{\"w\":\"one\",\"s\":0.000000000000,\"t\":\"one\"},"
            "{\"w\":\"  \",\"s\":2.000000000000,\"t\":\"\"}]");
}

TEST(ResultJson, ChineseRowsWriteOptionalKeysInOrder) {
  const std::vector<ZhCandidateRow> rows{
      {"你好", std::nullopt, std::nullopt, -1.5, 5},
      {"好", "hao",
       "hao\x1F"
       "x",
       2, 18446744073709551615u},
  };
  EXPECT_EQ(
      zh_candidates_json(rows),
      "[{\"w\":\"你好\",\"s\":-1.500000000000,\"n\":5},"
      "{\"w\":\"好\",\"s\":2.000000000000,\"n\":18446744073709551615,\"p\":\"hao\",\"t\":\"hao\\u001fx\"}]");
  EXPECT_EQ(zh_candidates_json({}), "[]");
}

TEST(ResultJson, AnalysisRowsEndWithTheirSource) {
  const std::vector<ZhCandidateRow> rows{{"a", std::nullopt, std::nullopt, 1, 1},
                                         {"b", "b", std::nullopt, 0, 2},
                                         {"c", std::nullopt, "c", 0, 3}};
  const std::vector<ZhRowSource> sources{ZhRowSource::kNative, ZhRowSource::kRaw, ZhRowSource::kOverlay};
  const auto json = zh_analysis_candidates_json_controlled(rows, sources, 3, nullptr);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json,
            "[{\"w\":\"a\",\"s\":1.000000000000,\"n\":1,\"source\":\"native\"},"
            "{\"w\":\"b\",\"s\":0.000000000000,\"n\":2,\"p\":\"b\",\"source\":\"raw\"},"
            "{\"w\":\"c\",\"s\":0.000000000000,\"n\":3,\"t\":\"c\",\"source\":\"overlay\"}]");

  const auto short_sources =
      zh_analysis_candidates_json_controlled(rows, std::span(sources).first(2), 3, nullptr);
  ASSERT_FALSE(short_sources.ok());
  EXPECT_EQ(short_sources.error().message, "Chinese analysis candidate source tables differ in length");
  EXPECT_FALSE(zh_analysis_candidates_json_controlled(rows, sources, 2, nullptr).ok());

  ImeQueryToken token;
  token.cancel();
  const auto cancelled_rows = zh_analysis_candidates_json_controlled(rows, sources, 3, &token);
  ASSERT_FALSE(cancelled_rows.ok());
  EXPECT_EQ(cancelled_rows.error().message, "cancelled");
  EXPECT_TRUE(zh_analysis_candidates_json_controlled({}, {}, 0, &token).ok()) << "no row, no check";
}

TEST(ResultJson, SyllablesAndCompositionStopOnAFiredToken) {
  const std::vector<ZhSyllableItem> items{{"ni", 0.5, 0, 2}, {"hao", -1, 2, 5}};
  const auto syllables = zh_syllables_json_controlled(items, nullptr);
  ASSERT_TRUE(syllables.ok());
  EXPECT_EQ(*syllables,
            "[{\"w\":\"ni\",\"s\":0.500000000000,\"start\":0,\"end\":2},"
            "{\"w\":\"hao\",\"s\":-1.000000000000,\"start\":2,\"end\":5}]");

  zh_composition::ZhComposition composition{"ni'h", {}};
  const char* texts[] = {"ni", "h", "x", "y", "z", "'"};
  for (int kind = 0; kind < 6; ++kind) {
    composition.spans.push_back({texts[kind], static_cast<std::uint64_t>(kind),
                                 static_cast<std::uint64_t>(kind + 1),
                                 static_cast<zh_composition::SpanKind>(kind)});
  }
  const auto json = zh_composition_json_controlled(composition, nullptr);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json,
            "{\"keys\":\"ni'h\",\"spans\":["
            "{\"start\":0,\"end\":1,\"kind\":\"syllable\",\"text\":\"ni\"},"
            "{\"start\":1,\"end\":2,\"kind\":\"open\",\"text\":\"h\"},"
            "{\"start\":2,\"end\":3,\"kind\":\"abbreviated\",\"text\":\"x\"},"
            "{\"start\":3,\"end\":4,\"kind\":\"corrected\",\"text\":\"y\"},"
            "{\"start\":4,\"end\":5,\"kind\":\"raw\",\"text\":\"z\"},"
            "{\"start\":5,\"end\":6,\"kind\":\"separator\",\"text\":\"'\"}]}");

  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(zh_syllables_json_controlled(items, &token).ok());
  EXPECT_TRUE(zh_syllables_json_controlled({}, &token).ok());
  EXPECT_FALSE(zh_composition_json_controlled(composition, &token).ok());
  EXPECT_FALSE(zh_composition_json_controlled(zh_composition::ZhComposition{"", {}}, &token).ok())
      << "the token is checked once more after the last span";
}

}  // namespace
}  // namespace ime::capi
