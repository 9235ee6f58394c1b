/*
 * Checks upper bounds on probability factors kept as logarithms, where an empty optional stands
 * for a share of zero. FactorEnvelope borrows the error table of an Envelope and turns a weight,
 * probability, count model or posterior into a PreparedUnseen, made of a scale and an optional
 * extra share. Its apply works on a Factors pair, the active value first and the continuation
 * value second, and complete reduces such a pair to one bound. Sums are rounded upward so that the
 * results stay upper bounds.
 */
#include "certified/proof_numeric/factor_envelope.h"

#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <optional>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"

namespace ime::proof_numeric {
namespace {

constexpr const char* kNonfiniteText = "domain_error: nonfinite operation/certificate";

class FactorEnvelopeTest : public ::testing::Test {
 protected:
  // The static Envelope outlives the fixtures, as it must: factors_ points into its table. The
  // framework builds a new fixture for each test, so the evaluation counter starts at 0 every
  // time.
  static const Envelope& envelope() {
    static const Envelope built = *Envelope::create();
    return built;
  }
  FactorEnvelope factors_ = *FactorEnvelope::create(envelope());
};

TEST_F(FactorEnvelopeTest, CreateTakesTheLargestErrorAndTheFloorOfOneInATrillion) {
  EXPECT_EQ(factors_.max_error(), envelope().errors[1074]);
  // The floor is close to ln(1e-12), about -27.63.
  EXPECT_EQ(std::bit_cast<std::uint64_t>(factors_.log_floor()), 0xC03BA18A998FFFA0ULL);
  // Working out the floor during create does not count as an evaluation.
  EXPECT_EQ(factors_.evaluations(), 0u);
  EXPECT_EQ(factors_.errors().data(), envelope().errors.data()) << "the table is borrowed, not copied";
}

TEST_F(FactorEnvelopeTest, CreateRefusesIncompleteOrBrokenTables) {
  Envelope shorter = envelope();
  shorter.errors.pop_back();
  EXPECT_EQ(FactorEnvelope::create(shorter).error().message, "domain_error: incomplete logarithm error envelope");
  // This table and the next hold two bad entries apiece, and the message belongs to the one with
  // the lower index: -0.5 at 600 comes before the NaN at 700, and infinity at 5 before -0.5 at 6.
  Envelope negative = envelope();
  negative.errors[600] = -0.5;
  negative.errors[700] = NAN;
  EXPECT_EQ(FactorEnvelope::create(negative).error().message, "domain_error: negative logarithm error");
  Envelope nonfinite = envelope();
  nonfinite.errors[5] = INFINITY;
  nonfinite.errors[6] = -0.5;
  EXPECT_EQ(FactorEnvelope::create(nonfinite).error().message, kNonfiniteText);
}

TEST_F(FactorEnvelopeTest, NaturalUpperRaisesTheLogByItsErrorAndCountsEveryCall) {
  // 0.5 has exponent -1, hence table entry 1.
  EXPECT_EQ(*factors_.natural_upper(0.5), *up(-0.6931471805599453 + envelope().errors[1]));
  EXPECT_GT(*factors_.natural_upper(10.0), std::log(10.0));
  EXPECT_EQ(factors_.natural_upper(0).error().message, "domain_error: log needs positive finite f64");
  // The refused call with 0 is counted too, so three calls give 3.
  EXPECT_EQ(factors_.evaluations(), 3u);
}

TEST_F(FactorEnvelopeTest, ScaleMapsWeightsToOneZeroOrACappedLogBound) {
  EXPECT_EQ(*factors_.scale(0), FactorScale::zero());
  EXPECT_EQ(*factors_.scale(1), FactorScale::one());
  // The bound lies about 3.5e-15 above ln 0.5, so it errs on the high side.
  EXPECT_EQ(*factors_.scale(0.5), FactorScale::log(-0.6931471805599418));
  // The logarithm here is about -1.1e-16, smaller than the error of about 3.1e-15 added to it. The
  // sum would be positive, so it is capped at 0, the logarithm of a weight of 1.
  EXPECT_EQ(*factors_.scale(0.9999999999999999), FactorScale::log(0.0));
  // The range check has no tolerance: the next double after 1 is refused.
  EXPECT_EQ(factors_.scale(1.0000000000000002).error().message, "domain_error: factor weight outside [0,1]");
  EXPECT_EQ(factors_.scale(-0.1).error().message, "domain_error: factor weight outside [0,1]");
  EXPECT_EQ(factors_.scale(NAN).error().message, kNonfiniteText);
}

TEST_F(FactorEnvelopeTest, FromProbabilityKeepsOnlyProbabilitiesAboveTheFloor) {
  // The comparison with the floor is strict, so exactly 1e-12 leaves no extra share. The scale is
  // zero in both cases, which makes apply drop the old active value.
  EXPECT_EQ(*factors_.from_probability(1e-12, 0), (PreparedUnseen{std::nullopt, FactorScale::zero()}));
  EXPECT_EQ(*factors_.from_probability(0, 5), (PreparedUnseen{std::nullopt, FactorScale::zero()}));
  const auto prepared = *factors_.from_probability(2e-12, 0);
  ASSERT_TRUE(prepared.extra.has_value());
  EXPECT_GT(*prepared.extra, std::log(2e-12));
  EXPECT_LT(*prepared.extra, std::log(2e-12) + 1e-12);
  const auto shifted = *factors_.from_probability(0.25, -2);
  // The second argument is an offset in log space, added after the logarithm is bounded: about
  // -1.386 - 2 = -3.386.
  EXPECT_EQ(*shifted.extra, *up(*factors_.natural_upper(0.25) + -2));
  EXPECT_EQ(factors_.from_probability(-1e-20, 0).error().message, "domain_error: negative static probability");
  EXPECT_EQ(factors_.from_probability(0.5, INFINITY).error().message, kNonfiniteText);
}

TEST_F(FactorEnvelopeTest, PrepareCoversEveryKindOfFactor) {
  EXPECT_EQ(*factors_.prepare(UnseenFactor::none()), (PreparedUnseen{std::nullopt, FactorScale::one()}));
  EXPECT_EQ(*factors_.prepare(UnseenFactor::fixed_weight(0.5)),
            (PreparedUnseen{std::nullopt, FactorScale::log(-0.6931471805599418)}));
  // A count model of weight 0 yields scale one and keeps the active value, whereas scale(0) yields
  // zero and drops it.
  EXPECT_EQ(*factors_.prepare(UnseenFactor::count_model(0, 1)), (PreparedUnseen{std::nullopt, FactorScale::one()}));
  // The fallback share of one unit of mass is far below the floor.
  EXPECT_EQ(*factors_.prepare(UnseenFactor::count_model(0.5, 1)),
            (PreparedUnseen{std::nullopt, FactorScale::log(-0.6931471805599418)}));
  // A weight that is itself a few units gives the fallback a visible share.
  const double weight = 0x1p-1060;
  // One unit is 2^-1074, and 2^-1074 / 2^-1060 = 2^-14, about 6.1e-5. That is far above 1e-12, so
  // the extra share is kept.
  const auto tiny = *factors_.prepare(UnseenFactor::count_model(weight, 1));
  ASSERT_TRUE(tiny.extra.has_value());
  EXPECT_GT(*tiny.extra, std::log(0x1p-14));
  EXPECT_EQ(factors_.prepare(UnseenFactor::count_model(1.5, 0)).error().message,
            "domain_error: count-model factor outside [0,1]");
  EXPECT_EQ(factors_.prepare(UnseenFactor::count_model(0.5, -1)).error().message,
            "domain_error: count-model factor outside [0,1]");
  EXPECT_EQ(factors_.prepare(UnseenFactor::count_model(NAN, 0)).error().message, kNonfiniteText);
  EXPECT_EQ(factors_.prepare(UnseenFactor::fixed_weight(2)).error().message,
            "domain_error: factor weight outside [0,1]");
}

TEST_F(FactorEnvelopeTest, PreparePosteriorBoundsThePriorShareWithoutCapping) {
  // With nothing added to the prior, the prior has the whole mass and the scale is exactly one,
  // with no logarithm involved.
  const Posterior empty = *Posterior::create(7.0 / 3.0, 0);
  EXPECT_EQ(*factors_.prepare_posterior(empty), (PreparedUnseen{std::nullopt, FactorScale::one()}));

  const Posterior row = *Posterior::create(7.0 / 3.0, 10);
  const auto prepared = *factors_.prepare_posterior(row);
  ASSERT_EQ(prepared.scale.kind, FactorScale::Kind::kLog);
  // The share is 2.333 / 12.333, about 0.189, and its logarithm about -1.665. Multiplied by 1e-12
  // it falls below the floor, so no extra share is stored.
  const double share = (7.0 / 3.0) / (7.0 / 3.0 + 10);
  EXPECT_GT(prepared.scale.log_bound, std::log(share));
  EXPECT_LT(prepared.scale.log_bound, std::log(share) + 1e-9);
  EXPECT_FALSE(prepared.extra.has_value()) << "prior * 1e-12 / denominator is below the floor";

  // With a tiny denominator the unit allowance pushes the bound above 0.
  const Posterior huge_prior = *Posterior::create(1e-315, 1e-315);
  const auto raised = *factors_.prepare_posterior(huge_prior);
  EXPECT_GT(raised.scale.log_bound, 0.0);
}

// The new active value is the larger of active plus scale and continuation plus extra; the
// continuation value passes through unchanged. With scale -0.5, -1.0 becomes -1.5 rounded up, and
// with scale zero and extra -0.25, only -2.0 - 0.25 = -2.25 is left.
TEST_F(FactorEnvelopeTest, ApplyScalesTheActivePartAndAddsTheExtraShare) {
  const PreparedUnseen zero{std::nullopt, FactorScale::zero()};
  EXPECT_EQ(*zero.apply({-1.0, -2.0}), (Factors{std::nullopt, -2.0}));

  const PreparedUnseen one{std::nullopt, FactorScale::one()};
  EXPECT_EQ(*one.apply({-1.0, -2.0}), (Factors{-1.0, -2.0}));

  const PreparedUnseen half{std::nullopt, FactorScale::log(-0.5)};
  EXPECT_EQ(*half.apply({-1.0, -2.0}), (Factors{*up(-1.5), -2.0}));
  EXPECT_EQ(*half.apply({std::nullopt, -2.0}), (Factors{std::nullopt, -2.0}));

  const PreparedUnseen extra{-0.25, FactorScale::zero()};
  EXPECT_EQ(*extra.apply({-1.0, -2.0}), (Factors{*up(-2.25), -2.0}));
  // The extra candidate is -2.0 - 10.0 = -12.0, which loses to the kept -1.0.
  const PreparedUnseen extra_kept{-10.0, FactorScale::one()};
  EXPECT_EQ(*extra_kept.apply({-1.0, -2.0}), (Factors{-1.0, -2.0})) << "the larger of the two wins";
  // The extra share is taken from the continuation value, so without one it adds nothing.
  EXPECT_EQ(*extra.apply({std::nullopt, std::nullopt}), (Factors{}));

  // An active value needs a continuation value beside it, and apply and complete both refuse a
  // pair that breaks this rule.
  EXPECT_EQ(one.apply({0.0, std::nullopt}).error().message,
            "domain_error: active factors without continuation support");
  EXPECT_EQ(one.apply({INFINITY, 0.0}).error().message, kNonfiniteText);
}

TEST_F(FactorEnvelopeTest, CompleteTurnsThePairIntoOneUpperBound) {
  EXPECT_EQ(*factors_.complete({std::nullopt, std::nullopt}), std::nullopt);
  EXPECT_EQ(*factors_.complete({std::nullopt, 0.0}), *up(-27.631021115928547));
  // Active wins here, since the continuation side gives only about -50 - 27.63 = -77.63. In the
  // next case -40 loses to 0 - 27.63, so the floor decides.
  EXPECT_EQ(*factors_.complete({-1.0, -50.0}), *up(-1.0 + factors_.max_error()));
  EXPECT_EQ(*factors_.complete({-40.0, 0.0}), *up(-27.631021115928547));
  EXPECT_EQ(factors_.complete({0.0, std::nullopt}).error().message,
            "domain_error: active factors without continuation support");
}

TEST(Factors, MergeKeepsTheLargerValueOfEachSlot) {
  const Factors a{-1.0, std::nullopt};
  const Factors b{-2.0, -3.0};
  EXPECT_EQ(a.merge(b), (Factors{-1.0, -3.0}));
  EXPECT_EQ(Factors{}.merge(Factors{}), Factors{});
  // Merging can hide a NaN, because the number in the other operand replaces it: NaN with -2.0
  // gives -2.0. Only validate, called on the pair itself, reports it.
  const Factors nan{NAN, -5.0};
  EXPECT_EQ(nan.merge(b), (Factors{-2.0, -3.0})) << "a NaN loses to a number";
  EXPECT_EQ((Factors{NAN, std::nullopt}.validate().error().message), kNonfiniteText);
}

}  // namespace
}  // namespace ime::proof_numeric
