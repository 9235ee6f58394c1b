/*
 * Checks the JSON that ranks, comparisons and proofs write, both as literal text and by reading it
 * back. The literal checks pin the member order, the hex spelling of fractions and the escaping of
 * words. The round trip parses a proof with two comparisons and rebuilds its fractions from their
 * hex strings, so equality is tested on exact rationals and never on doubles. The small helpers at
 * the top build and read those fractions.
 */
#include "certified/zh_prediction/exact/proof.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <compare>
#include <cstdint>
#include <string>

#include "certified/zh_prediction/numeric/exact_stats.h"
#include "certified/zh_prediction/numeric/rational_printer.h"

namespace ime::zh_prediction::exact {
namespace {

using numeric::Arithmetic;
using numeric::ExactStats;
using numeric::Rational;

// The result is dereferenced unchecked, so pass only values for which the ratio succeeds. The
// local statistics may go out of scope because the fraction is returned by value.
Rational fraction(std::uint64_t numerator, std::uint64_t denominator) {
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  return *Rational::ratio(numerator, denominator, arithmetic);
}

// The exact value of a parsed {"numerator_hex":…,"denominator_hex":…}.
Rational parsed(const nlohmann::ordered_json& value) {
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  // at() throws when a member is missing, so a misspelled or absent key fails the test instead of
  // reading as an empty number.
  return *Rational::from_hex(value.at("numerator_hex").get<std::string>(),
                             value.at("denominator_hex").get<std::string>(), arithmetic);
}

// 255/4096 is ff/1000 in hex and is already in lowest terms, since 255 is odd and 4096 is a power
// of two. The zero covers the spelling 0/1.
Rank sample_rank() { return Rank{fraction(255, 4096), fraction(1, 3), Rational::zero()}; }

TEST(ExactJson, ARankWritesItsThreeFractionsInLowerCaseHex) {
  EXPECT_EQ(sample_rank().json(), R"({"gain":{"numerator_hex":"ff","denominator_hex":"1000"},)"
                                  R"("utility":{"numerator_hex":"1","denominator_hex":"3"},)"
                                  R"("probability":{"numerator_hex":"0","denominator_hex":"1"}})");
}

TEST(ExactJson, AComparisonNamesItsWordsRanksOrderAndKey) {
  // The quote inside the right word has to come out escaped, while the Chinese text stays as plain
  // UTF-8.
  Comparison comparison{sample_rank(),
                        Rank{fraction(1, 2), fraction(1, 2), fraction(1, 2)},
                        "中国",
                        "a\"b",
                        std::strong_ordering::less,
                        DecidingKey::kUnicodeSurface};
  EXPECT_EQ(comparison.json(), R"({"left":"中国","right":"a\"b","left_rank":)" + sample_rank().json() +
                                   R"(,"right_rank":{"gain":{"numerator_hex":"1","denominator_hex":"2"},)"
                                   R"("utility":{"numerator_hex":"1","denominator_hex":"2"},)"
                                   R"("probability":{"numerator_hex":"1","denominator_hex":"2"}},)"
                                   R"("order":"less","deciding_key":"unicode_surface"})");

  struct Case {
    std::strong_ordering order;
    DecidingKey key;
    const char* order_text;
    const char* key_text;
  };
  // These cases cover the three keys that the literal above does not use, and each order once. The
  // same comparison is changed in place, so its ranks and words stay as they were.
  for (const Case& c : {Case{std::strong_ordering::greater, DecidingKey::kGain, "greater", "gain"},
                        Case{std::strong_ordering::equal, DecidingKey::kUtility, "equal", "utility"},
                        Case{std::strong_ordering::less, DecidingKey::kProbability, "less", "probability"}}) {
    comparison.order = c.order;
    comparison.deciding_key = c.key;
    const auto value = nlohmann::json::parse(comparison.json());
    EXPECT_EQ(value.at("order"), c.order_text);
    EXPECT_EQ(value.at("deciding_key"), c.key_text);
    EXPECT_EQ(value.at("right"), "a\"b");
  }
}

TEST(ExactJson, AProofParsesBackToItsExactFractions) {
  const Proof alone{sample_rank(), {}};
  // A proof without comparisons still writes the member, as an empty array.
  EXPECT_EQ(alone.json(), R"({"rank":)" + sample_rank().json() + R"(,"comparisons":[]})");

  // Numbers far beyond a double's precision survive the round trip.
  ExactStats stats;
  Arithmetic arithmetic(stats, nullptr);
  const Rational huge = *Rational::make(mpz_class("123456789012345678901234567890123"),
                                        mpz_class("987654321098765432109876543210987"), arithmetic);
  const Rank winner{huge, fraction(7, 9), fraction(7, 18)};
  const Rank loser{fraction(1, 5), fraction(2, 5), fraction(1, 5)};
  const Proof proof{
      winner,
      {Comparison{winner, loser, "中国", "中", std::strong_ordering::greater, DecidingKey::kGain},
       Comparison{loser, winner, "中华", "中国", std::strong_ordering::less, DecidingKey::kGain}}};
  const std::string text = proof.json();
  // None of the words holds white space, so a blank found here could only come from the
  // formatting.
  EXPECT_EQ(text.find_first_of(" \n\t"), std::string::npos);
  // ordered_json keeps the members in the order of the text. The plain json type sorts its keys
  // and would put "comparisons" before "rank" whatever was written.
  const auto value = nlohmann::ordered_json::parse(text);
  ASSERT_EQ(value.size(), 2u);
  EXPECT_EQ(value.begin().key(), "rank");  // members in their fixed order
  EXPECT_EQ(parsed(value.at("rank").at("gain")), huge);
  EXPECT_EQ(parsed(value.at("rank").at("utility")), fraction(7, 9));
  EXPECT_EQ(parsed(value.at("rank").at("probability")), fraction(7, 18));
  const auto& comparisons = value.at("comparisons");
  ASSERT_EQ(comparisons.size(), 2u);
  EXPECT_EQ(comparisons[0].at("left"), "中国");
  EXPECT_EQ(comparisons[0].at("order"), "greater");
  EXPECT_EQ(parsed(comparisons[0].at("left_rank").at("gain")), huge);
  EXPECT_EQ(parsed(comparisons[0].at("right_rank").at("utility")), fraction(2, 5));
  EXPECT_EQ(comparisons[1].at("left"), "中华");
  EXPECT_EQ(comparisons[1].at("order"), "less");
  // The winner stands on the right in the second comparison, so swapped sides would show up here
  // even if the first comparison passed.
  EXPECT_EQ(parsed(comparisons[1].at("right_rank").at("gain")), huge);
}

}  // namespace
}  // namespace ime::zh_prediction::exact
