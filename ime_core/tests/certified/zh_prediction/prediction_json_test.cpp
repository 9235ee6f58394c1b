/*
 * Pins the JSON text of prediction pages, their interval metadata, statistics and certificates
 * byte for byte, so a change in key order, number format or escaping fails here. Pages are built
 * from candidates that share fixed intervals, then written once as page text and once as metadata.
 * Both writers take an optional token and must give up when it is set. The last test fixes how
 * error texts are sorted into error kinds.
 */
#include "certified/zh_prediction/prediction_json.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <string>

#include "base/query_token.h"
#include "certified/zh_prediction/prediction_error.h"

namespace ime::zh_prediction {
namespace {

using scaled::Interval;

// Takes the lower end of one exact point and the upper end of another. Nothing checks that lo <=
// hi, so the caller must keep that order.
Interval span(double lo, double hi) {
  return {Interval::from_f64_exact(lo)->lo, Interval::from_f64_exact(hi)->hi};
}

// Only word, tokens and score vary. The three intervals are the same for every candidate, which
// lets the metadata test reuse one expected tail.
PredictionCandidate candidate(std::string word, std::vector<std::string> tokens, double score) {
  PredictionCandidate c;
  c.word = std::move(word);
  c.tokens = std::move(tokens);
  c.score = score;
  c.probability = span(0.75, 1.0);
  c.utility = span(0.5, 0.5);
  c.marginal_gain = Interval::zero();
  return c;
}

TEST(PredictionJson, StringsEscapeOnlyWhatTheyMust) {
  // The length 11 counts bytes: eight ASCII ones and the three of U+2028, which must pass through
  // unescaped although JavaScript once treated it as a line break.
  EXPECT_EQ(json_string(std::string("a\"b\\c\td\x01\xe2\x80\xa8", 11)),
            "\"a\\\"b\\\\c\\td\\u0001\xe2\x80\xa8\"");
  EXPECT_EQ(json_string(""), "\"\"");
  EXPECT_EQ(json_string(std::string("\n\r\x08\x1f\x7f\0", 6)), "\"\\n\\r\\u0008\\u001f\x7f\\u0000\"");
}

TEST(PredictionJson, IntervalsWriteBothEndpoints) {
  // 0.75 is 1.5 * 2^-1: mantissas are normalised to at least 1 and below 2, with zero written as
  // mantissa 0 and exponent 0.
  EXPECT_EQ(interval_json(span(0.75, 1.0)),
            R"({"lo":{"mantissa":1.5,"exponent2":-1},"hi":{"mantissa":1,"exponent2":0}})");
  EXPECT_EQ(interval_json(Interval::zero()),
            R"({"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":0,"exponent2":0}})");
  EXPECT_EQ(
      interval_json(span(1.0000000000000002, 1.0000000000000002)),
      R"({"lo":{"mantissa":1.0000000000000002,"exponent2":0},"hi":{"mantissa":1.0000000000000002,"exponent2":0}})");
}

TEST(PredictionJson, PageAndMetadataAreByteExact) {
  PredictionPage page;
  page.candidates.push_back(candidate("你好", {"你", "好"}, 0.5));
  page.candidates.push_back(candidate("世界", {}, 1.0));
  page.candidates.push_back(candidate("x", {"x"}, 1e-7));
  const auto text = page_json(page, nullptr);
  ASSERT_TRUE(text);
  // Scores are plain decimals, so 1e-7 has no exponent and 1.0 no fraction. Tokens are joined by
  // an escaped U+001F, and a candidate without tokens gets an empty string.
  EXPECT_EQ(*text,
            "[{\"w\":\"你好\",\"s\":0.5,\"t\":\"你\\u001f好\"},{\"w\":\"世界\",\"s\":1,\"t\":\"\"},"
            "{\"w\":\"x\",\"s\":0.0000001,\"t\":\"x\"}]");
  const auto metadata = metadata_json(page, nullptr);
  ASSERT_TRUE(metadata);
  const std::string interval_075_1 =
      R"({"lo":{"mantissa":1.5,"exponent2":-1},"hi":{"mantissa":1,"exponent2":0}})";
  const std::string interval_half =
      R"({"lo":{"mantissa":1,"exponent2":-1},"hi":{"mantissa":1,"exponent2":-1}})";
  const std::string interval_zero =
      R"({"lo":{"mantissa":0,"exponent2":0},"hi":{"mantissa":0,"exponent2":0}})";
  // The closing tail of each metadata object, which holds neither score nor tokens.
  const std::string numbers = ",\"probability\":" + interval_075_1 + ",\"utility\":" + interval_half +
                              ",\"marginal_gain\":" + interval_zero + "}";
  EXPECT_EQ(*metadata,
            "[{\"w\":\"你好\"" + numbers + ",{\"w\":\"世界\"" + numbers + ",{\"w\":\"x\"" + numbers + "]");
  // Both texts are JSON a host reads back to the same words.
  const auto parsed = nlohmann::json::parse(*text);
  EXPECT_EQ(parsed[0]["t"], "你\x1f好");
  EXPECT_EQ(nlohmann::json::parse(*metadata)[2]["w"], "x");
  EXPECT_EQ(page_json(PredictionPage{}, nullptr).value(), "[]");
}

TEST(PredictionJson, ASetTokenCancelsEvenAnEmptyPage) {
  ImeQueryToken token;
  token.cancel();
  PredictionPage page;
  // The page has no candidates yet, so a check made only inside the candidate loop would miss the
  // token.
  EXPECT_EQ(page_json(page, &token).error().kind, PredictionError::Kind::kCancelled);
  EXPECT_EQ(metadata_json(page, &token).error().kind, PredictionError::Kind::kCancelled);
  page.candidates.push_back(candidate("a", {}, 0));
  EXPECT_EQ(page_json(page, &token).error(), (PredictionError{PredictionError::Kind::kCancelled, ""}));
}

TEST(PredictionJson, ExactStatsNameEveryCounter) {
  numeric::ExactStats stats;
  // Each counter gets a different value, so two swapped fields would show up in the text.
  stats.arithmetic_ops = 1;
  stats.gcd_ops = 2;
  stats.comparisons = 3;
  stats.max_bits = 4;
  stats.root_replays = 5;
  stats.prefix_cache_hits = 6;
  stats.prefix_cache_entries = 7;
  stats.q_cache_hits = 8;
  stats.q_cache_entries = 9;
  stats.refinements = 10;
  // 2^70 does not fit in 64 bits, so the writer must print the wider integer in full.
  stats.elapsed_nanoseconds = static_cast<Nanoseconds>(1) << 70;
  EXPECT_EQ(exact_stats_json(stats),
            "{\"arithmetic_ops\":1,\"gcd_ops\":2,\"comparisons\":3,\"max_bits\":4,\"max_bits_limit\":null,"
            "\"root_replays\":5,\"prefix_cache_hits\":6,\"prefix_cache_entries\":7,\"q_cache_hits\":8,"
            "\"q_cache_entries\":9,\"refinements\":10,\"elapsed_nanoseconds\":1180591620717411303424}");
  // An unset limit is written as null, a set one as a plain number.
  stats.max_bits_limit = 4096;
  EXPECT_NE(exact_stats_json(stats).find("\"max_bits_limit\":4096,"), std::string::npos);
}

TEST(PredictionJson, CertificateNumbersNameTheirProofKind) {
  // The result is a run of members without braces, to be placed inside an object. A proof is
  // inserted as raw JSON, not as a quoted string.
  EXPECT_EQ(certificate_numeric_json(std::nullopt), "\"proof_kind\":\"interval\",\"exact_proof\":null");
  EXPECT_EQ(certificate_numeric_json(R"({"k":1})"), "\"proof_kind\":\"rational\",\"exact_proof\":{\"k\":1}");
}

TEST(PredictionError, ErrorTextsMapToTheirKinds) {
  using Kind = PredictionError::Kind;
  struct Case {
    const char* text;
    Kind kind;
  };
  // Near misses matter here: "cancelled." with a full stop stays internal, and so does a text that
  // merely ends in "overflow".
  const Case cases[] = {
      {"cancelled", Kind::kCancelled},
      {"cancelled.", Kind::kInternal},
      {"invalid_evidence_target", Kind::kInvalidTarget},
      {"invalid_static_word_target", Kind::kInvalidTarget},
      {"budget_exceeded_exact_bits", Kind::kResourceLimit},
      {"resource_allocation_failed", Kind::kResourceLimit},
      {"exact_bit_count_overflow", Kind::kResourceLimit},
      {"exact_zero_denominator", Kind::kInternal},
      {"source group prefix overflow", Kind::kInternal},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    // Despite its name, internal() picks the kind from the text. A cancellation also loses its
    // text.
    const PredictionError error = PredictionError::internal(c.text);
    EXPECT_EQ(error.kind, c.kind);
    EXPECT_EQ(error.text, c.kind == Kind::kCancelled ? "" : c.text);
  }
}

}  // namespace
}  // namespace ime::zh_prediction
