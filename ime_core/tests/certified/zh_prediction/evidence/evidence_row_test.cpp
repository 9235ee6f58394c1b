/*
 * Checks the evidence row that mixes a static model with extra words, each weight being an integer
 * numerator over one common denominator. The same weights are read in two arithmetics: as exact
 * rationals, which must equal the fraction, and as intervals, which must enclose it. Both take an
 * Arithmetic that carries the statistics and an optional cancellation token, and they hand back
 * results that can fail.
 */
#include "certified/zh_prediction/evidence/evidence_row.h"

#include <gmpxx.h>
#include <gtest/gtest.h>

#include "base/query_token.h"
#include "certified/zh_prediction/scaled/exact_bound.h"

namespace ime::zh_prediction::evidence {
namespace {

using numeric::Rational;
using scaled::exact;
using scaled::Interval;
using source::WordId;

class EvidenceRowTest : public ::testing::Test {
 protected:
  Rational rational(long n, long d) { return *Rational::make(n, d, arithmetic); }

  numeric::ExactStats stats;
  // The arithmetic refers to stats, so stats has to be declared first and outlive it.
  numeric::Arithmetic arithmetic{stats, nullptr};
};

// The neutral row is 1/1 with no extra words, so the static weight is exactly one and any word
// asked for gets zero, whichever kind its id has.
TEST_F(EvidenceRowTest, NeutralRowKeepsTheStaticModelWhole) {
  const EvidenceRow row = EvidenceRow::neutral();
  EXPECT_TRUE(row.is_neutral());
  EXPECT_EQ(row.denominator(), 1);
  EXPECT_EQ(row.static_numerator(), 1);
  EXPECT_TRUE(row.extra().empty());
  EXPECT_EQ(*row.static_weight<Rational>(arithmetic), Rational::one());
  EXPECT_EQ(*row.static_weight<Interval>(arithmetic), Interval::one());
  EXPECT_EQ(*row.word_weight<Rational>(WordId::lexicon(0), arithmetic), Rational::zero());
  EXPECT_EQ(*row.word_weight<Interval>(WordId::external(0), arithmetic), Interval::zero());
}

TEST_F(EvidenceRowTest, WeightsAreRatiosOverTheCommonDenominator) {
  // The arguments are the denominator, the static numerator and the extra words. Here 5 + 4 + 3 =
  // 12, and lexicon word 3 gets 4/12, which must compare equal to 1/3.
  const EvidenceRow row = EvidenceRow::create(12, 5, {{WordId::lexicon(3), 4}, {WordId::external(0), 3}});
  EXPECT_FALSE(row.is_neutral());
  EXPECT_EQ(*row.static_weight<Rational>(arithmetic), rational(5, 12));
  EXPECT_EQ(*row.word_weight<Rational>(WordId::lexicon(3), arithmetic), rational(1, 3));
  EXPECT_EQ(*row.word_weight<Rational>(WordId::external(0), arithmetic), rational(1, 4));
  // Same index, other kind: not in the row.
  EXPECT_EQ(*row.word_weight<Rational>(WordId::external(3), arithmetic), Rational::zero());
  EXPECT_EQ(*row.word_weight<Interval>(WordId::lexicon(0), arithmetic), Interval::zero());

  // 5/12 has no finite binary expansion, so its interval can only be checked for enclosure. The
  // 3/12 below is exactly 0.25 and has to come out as the interval built from that double.
  const Interval weight = *row.static_weight<Interval>(arithmetic);
  EXPECT_LE(exact(weight.lo), mpq_class(5, 12));
  EXPECT_GE(exact(weight.hi), mpq_class(5, 12));
  EXPECT_EQ(*row.word_weight<Interval>(WordId::external(0), arithmetic), *Interval::from_f64_exact(0.25));
}

TEST_F(EvidenceRowTest, NeutralityNeedsBothEqualPartsAndNoExtraWords) {
  // The static weight is 8/8 = 1 here too, yet the extra word still adds weight, so testing the
  // static weight alone would not establish neutrality.
  const EvidenceRow equal_with_extra = EvidenceRow::create(8, 8, {{WordId::lexicon(1), 2}});
  EXPECT_FALSE(equal_with_extra.is_neutral());
  EXPECT_EQ(*equal_with_extra.static_weight<Rational>(arithmetic), Rational::one());
  EXPECT_FALSE(EvidenceRow::create(8, 7, {}).is_neutral());
  EXPECT_TRUE(EvidenceRow::create(9, 9, {}).is_neutral());
  // A recent-only row at full mixing weight keeps nothing of the static model.
  EXPECT_EQ(*EvidenceRow::create(8, 0, {{WordId::lexicon(1), 8}}).static_weight<Interval>(arithmetic),
            Interval::zero());
}

TEST_F(EvidenceRowTest, HugeIntegersStayEnclosed) {
  // Both integers exceed 2^3166, far beyond the largest finite double, so neither could be
  // converted on its own before dividing. Only their ratio is of ordinary size.
  const mpz_class denominator = (mpz_class(0x33b55555555555bL) << 3168);
  const mpz_class numerator = (mpz_class(0x3b8000000000011L) << 3166);
  const EvidenceRow row =
      EvidenceRow::create(denominator, numerator, {{WordId::lexicon(2), mpz_class(0x99) << 3215}});
  mpq_class exact_static(numerator, denominator);
  // GMP expects rationals in lowest terms for comparison, and building one from two integers does
  // not reduce it.
  exact_static.canonicalize();
  const Interval weight = *row.static_weight<Interval>(arithmetic);
  EXPECT_LE(exact(weight.lo), exact_static);
  EXPECT_GE(exact(weight.hi), exact_static);
  const Rational rational_weight = *row.static_weight<Rational>(arithmetic);
  // Cross-multiplying compares the two fractions without relying on both being stored in the same
  // reduced form.
  EXPECT_EQ(rational_weight.numerator() * exact_static.get_den(),
            rational_weight.denominator() * exact_static.get_num());
}

TEST_F(EvidenceRowTest, ASetTokenStopsEveryWeightButAnAbsentWord) {
  ImeQueryToken token;
  token.cancel();
  numeric::Arithmetic cancelled(stats, &token);
  const EvidenceRow neutral = EvidenceRow::neutral();
  EXPECT_EQ(neutral.static_weight<Rational>(cancelled).error().message, "cancelled");
  EXPECT_EQ(neutral.static_weight<Interval>(cancelled).error().message, "cancelled");
  const EvidenceRow row = EvidenceRow::create(4, 1, {{WordId::lexicon(1), 1}});
  EXPECT_EQ(row.static_weight<Rational>(cancelled).error().message, "cancelled");
  EXPECT_EQ(row.word_weight<Interval>(WordId::lexicon(1), cancelled).error().message, "cancelled");
  // Word 2 is not in the row, so its zero needs no arithmetic and is returned even though the
  // token is set.
  EXPECT_EQ(*row.word_weight<Rational>(WordId::lexicon(2), cancelled), Rational::zero());
}

}  // namespace
}  // namespace ime::zh_prediction::evidence
