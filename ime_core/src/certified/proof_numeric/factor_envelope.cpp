#include "certified/proof_numeric/factor_envelope.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdlib>
#include <limits>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"

namespace ime::proof_numeric {
namespace {

constexpr double kProbabilityFloor = 1e-12;
constexpr double kAboveOne = 1.0000000000000002;

const double kSmallestSubnormal = std::bit_cast<double>(std::uint64_t{1});

std::optional<double> larger(std::optional<double> a, std::optional<double> b) {
  if (a && b) return std::fmax(*a, *b);
  return a ? a : b;
}

}  // namespace

Factors Factors::merge(const Factors& other) const {
  return {larger(active, other.active), larger(continuation, other.continuation)};
}

Result<Factors> Factors::validate() const {
  if (active && !std::isfinite(*active)) return fail(kNonfinite);
  if (continuation && !std::isfinite(*continuation)) return fail(kNonfinite);
  if (active && !continuation) return fail("domain_error: active factors without continuation support");
  return *this;
}

Result<Factors> PreparedUnseen::apply(const Factors& factors) const {
  IME_TRY_ASSIGN(f, factors.validate());
  std::optional<double> active;
  if (scale.kind == FactorScale::Kind::kOne) {
    active = f.active;
  } else if (scale.kind == FactorScale::Kind::kLog && f.active) {
    IME_TRY_ASSIGN(raised, up(*f.active + scale.log_bound));
    active = raised;
  }
  if (extra && f.continuation) {
    IME_TRY_ASSIGN(c, up(*extra + *f.continuation));
    active = larger(active, c);
  }
  return Factors{active, f.continuation};
}

Result<FactorEnvelope> FactorEnvelope::create(const Envelope& envelope) {
  if (envelope.errors.size() != Envelope::kEntries) {
    return fail("domain_error: incomplete logarithm error envelope");
  }
  for (double entry : envelope.errors) {
    if (!std::isfinite(entry)) return fail(kNonfinite);
    if (entry < 0.0) return fail("domain_error: negative logarithm error");
  }
  const double max_error = *std::max_element(envelope.errors.begin(), envelope.errors.end());
  return FactorEnvelope(envelope.errors, max_error);
}

Result<double> FactorEnvelope::natural_upper(double x) {
  if (evaluations_ != std::numeric_limits<std::uint64_t>::max()) ++evaluations_;
  IME_TRY_ASSIGN(l, log_score(x));
  return up(l + errors_[static_cast<std::size_t>(std::abs(binary_exponent(x)))]);
}

Result<FactorScale> FactorEnvelope::scale(double w) {
  if (!std::isfinite(w)) return fail(kNonfinite);
  if (w < 0.0 || w > 1.0) return fail("domain_error: factor weight outside [0,1]");
  if (w == 0.0) return FactorScale::zero();
  if (w == 1.0) return FactorScale::one();
  IME_TRY_ASSIGN(l, natural_upper(w));
  IME_TRY_ASSIGN(v, up(l + 0x1p-53));
  // A weight below 1 never raises the active part.
  return FactorScale::log(std::min(v, 0.0));
}

Result<PreparedUnseen> FactorEnvelope::from_probability(double p, double offset) {
  if (!std::isfinite(p) || !std::isfinite(offset)) return fail(kNonfinite);
  if (p < 0.0) return fail("domain_error: negative static probability");
  if (p <= kProbabilityFloor) return PreparedUnseen{std::nullopt, FactorScale::zero()};
  IME_TRY_ASSIGN(l, natural_upper(p));
  IME_TRY_ASSIGN(extra, up(l + offset));
  return PreparedUnseen{extra, FactorScale::zero()};
}

Result<PreparedUnseen> FactorEnvelope::prepare(const UnseenFactor& factor) {
  switch (factor.kind) {
    case UnseenFactor::Kind::kNone:
      return PreparedUnseen{std::nullopt, FactorScale::one()};
    case UnseenFactor::Kind::kWeight: {
      IME_TRY_ASSIGN(s, scale(factor.weight));
      return PreparedUnseen{std::nullopt, s};
    }
    case UnseenFactor::Kind::kCountModel:
      break;
  }
  const double weight = factor.weight;
  const double fallback = factor.fallback;
  if (!std::isfinite(weight) || !std::isfinite(fallback)) return fail(kNonfinite);
  if (weight < 0.0 || weight > 1.0 || fallback < 0.0 || fallback > 1.0) {
    return fail("domain_error: count-model factor outside [0,1]");
  }
  if (weight == 0.0) {
    IME_TRY_ASSIGN(s, scale(fallback));
    return PreparedUnseen{std::nullopt, s};
  }
  IME_TRY_ASSIGN(s, scale(weight));
  IME_TRY_ASSIGN(unit_share, div_up(kSmallestSubnormal, weight));
  IME_TRY_ASSIGN(h, mul_up(fallback, unit_share));
  if (h > kProbabilityFloor) {
    IME_TRY_ASSIGN(extra, natural_upper(h));
    return PreparedUnseen{extra, s};
  }
  return PreparedUnseen{std::nullopt, s};
}

Result<PreparedUnseen> FactorEnvelope::prepare_posterior(const Posterior& posterior) {
  if (posterior.evidence() == 0.0) return PreparedUnseen{std::nullopt, FactorScale::one()};
  if (posterior.prior() < 0.0 || posterior.denominator() <= 0.0) return fail(kInvalidQuotient);
  IME_TRY_ASSIGN(prior_share, up(posterior.prior() / posterior.denominator()));
  IME_TRY_ASSIGN(h1, mul_up(prior_share, kAboveOne));
  IME_TRY_ASSIGN(h, mul_up(h1, kAboveOne));
  IME_TRY_ASSIGN(unit_share, up(kSmallestSubnormal / posterior.denominator()));
  IME_TRY_ASSIGN(unit_raised, mul_up(unit_share, kAboveOne));
  IME_TRY_ASSIGN(unit_bound, up(unit_raised + kSmallestSubnormal));
  IME_TRY_ASSIGN(m, div_up(unit_bound, kProbabilityFloor));
  IME_TRY_ASSIGN(hm, up(h + m));
  IME_TRY_ASSIGN(l, natural_upper(hm));
  IME_TRY_ASSIGN(t, posterior.probability(kProbabilityFloor, 0));
  std::optional<double> extra;
  if (t > kProbabilityFloor) {
    IME_TRY_ASSIGN(e, natural_upper(t));
    extra = e;
  }
  // Unlike scale(), this bound may lie above 0 and is kept as it is.
  return PreparedUnseen{extra, FactorScale::log(l)};
}

Result<std::optional<double>> FactorEnvelope::complete(const Factors& factors) const {
  IME_TRY_ASSIGN(f, factors.validate());
  if (!f.continuation) return std::optional<double>{};
  IME_TRY_ASSIGN(r, up(*f.continuation + log_floor_));
  if (f.active) {
    IME_TRY_ASSIGN(a, up(*f.active + max_error_));
    return std::optional<double>{std::fmax(r, a)};
  }
  return std::optional<double>{r};
}

}  // namespace ime::proof_numeric
