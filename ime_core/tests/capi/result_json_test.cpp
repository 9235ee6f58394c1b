/*
 * Pins the exact JSON text that the result writers produce for candidates, predictions, Chinese
 * analysis rows and syllables. The plain writers return a string directly; the controlled ones
 * return either the text or an error, and also take an optional query token that can stop them.
 * Comparisons are on whole strings, so a change in key order, spacing or number format fails here.
 */
#include "capi/result_json.h"

#include <gtest/gtest.h>

#include <vector>

namespace ime::capi {
namespace {

TEST(ResultJson, CandidateRowsAreCompactAndEscaped) {
  EXPECT_EQ(to_json({}), "[]");
  const std::vector<ScoredWord> words{{"a\"b", 1.5}, {"c\x01\n", -0.25}};
  EXPECT_EQ(to_json(words),
            "[{\"w\":\"a\\\"b\",\"s\":1.500000000000},{\"w\":\"c\\u0001\\n\",\"s\":-0.250000000000}]");
}

TEST(ResultJson, PredictionTokensDropEmptyPieces) {
  const std::vector<ScoredWord> words{{"a  b ", 1}, {"one", 0}, {"  ", 2}};
  // "a  b " splits at its spaces into a, an empty piece, b and another empty piece; the two left
  // are joined by U+001F. A word of spaces alone keeps its "t" key with an empty value.
  EXPECT_EQ(predict_json_with_tokens(words),
            "[{\"w\":\"a  b \",\"s\":1.000000000000,\"t\":\"a\\u001fb\"},"
            "{\"w\":\"one\",\"s\":0.000000000000,\"t\":\"one\"},"
            "{\"w\":\"  \",\"s\":2.000000000000,\"t\":\"\"}]");
}

TEST(ResultJson, AnalysisRowsEndWithTheirSource) {
  // The two optional texts appear as "p" and "t" only when set, so each row here covers a
  // different combination.
  const std::vector<zh_lattice::ZhCand> rows{{"a", std::nullopt, std::nullopt, 1, 1},
                                             {"b", "b", std::nullopt, 0, 2},
                                             {"c", std::nullopt, "c", 0, 3}};
  const std::vector<ZhRowSource> sources{ZhRowSource::kNative, ZhRowSource::kRaw, ZhRowSource::kOverlay};
  const auto json = zh_analysis_candidates_json_controlled(rows, sources, 3, nullptr);
  ASSERT_TRUE(json.ok());
  EXPECT_EQ(*json,
            "[{\"w\":\"a\",\"s\":1.000000000000,\"n\":1,\"source\":\"native\"},"
            "{\"w\":\"b\",\"s\":0.000000000000,\"n\":2,\"p\":\"b\",\"source\":\"raw\"},"
            "{\"w\":\"c\",\"s\":0.000000000000,\"n\":3,\"t\":\"c\",\"source\":\"overlay\"}]");

  // Two sources for three rows are refused with an error; no shortened list comes back.
  const auto short_sources =
      zh_analysis_candidates_json_controlled(rows, std::span(sources).first(2), 3, nullptr);
  ASSERT_FALSE(short_sources.ok());
  EXPECT_EQ(short_sources.error().message, "Chinese analysis candidate source tables differ in length");
  // Three rows with a count argument of 2 fail, though the same rows pass with 3.
  EXPECT_FALSE(zh_analysis_candidates_json_controlled(rows, sources, 2, nullptr).ok());

  ImeQueryToken token;
  token.cancel();
  const auto cancelled_rows = zh_analysis_candidates_json_controlled(rows, sources, 3, &token);
  ASSERT_FALSE(cancelled_rows.ok());
  EXPECT_EQ(cancelled_rows.error().message, "cancelled");
  EXPECT_TRUE(zh_analysis_candidates_json_controlled({}, {}, 0, &token).ok()) << "no row, no check";
}

TEST(ResultJson, SyllablesStopOnAFiredToken) {
  // Spans are half-open and adjoin: "ni" covers 0 to 2 and "hao" 2 to 5.
  const std::vector<ZhSyllableItem> items{{"ni", 0.5, 0, 2}, {"hao", -1, 2, 5}};
  const auto syllables = zh_syllables_json_controlled(items, nullptr);
  ASSERT_TRUE(syllables.ok());
  EXPECT_EQ(*syllables,
            "[{\"w\":\"ni\",\"s\":0.500000000000,\"start\":0,\"end\":2},"
            "{\"w\":\"hao\",\"s\":-1.000000000000,\"start\":2,\"end\":5}]");

  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(zh_syllables_json_controlled(items, &token).ok());
  EXPECT_TRUE(zh_syllables_json_controlled({}, &token).ok());
}

}  // namespace
}  // namespace ime::capi
