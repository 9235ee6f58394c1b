/*
 * Builds a row of personal counts and answers probability queries from it. Entries pass one at a
 * time through the accumulator, which keeps an exact integer total beside the count map; finishing
 * rounds that total once and fixes the posterior from it. Later lookups combine the shared map,
 * the row's own masks and that posterior.
 */
#include "certified/zh_personal_evidence/evidence_row.h"

#include <cmath>

#include "certified/proof_search/check.h"
#include "user/signed_choice/dyadic.h"

namespace ime::zh_personal_evidence {

mpz_class mass_units(double count) { return signed_choice::Dyadic::from_f64(std::fabs(count)).units(); }

Result<double> rounded_mass(const mpz_class& mass) {
  const auto rounded = signed_choice::Dyadic(mass).to_f64();
  if (!rounded) return fail(kPersonalMassOverflow);
  return *rounded;
}

Status ZhEvidenceRow::Accumulator::add(std::string_view word, double count, const ImeQueryToken* token) {
  IME_TRY(proof_search::check(token));
  if (!std::isfinite(count) || count < 0) return fail(kPersonalCount);
  // Tested before the word, so an empty word with a zero count is skipped rather than failing the
  // row.
  if (count == 0) return {};
  if (word.empty() || word.find('\x1f') != std::string_view::npos) return fail(kPersonalTarget);
  mass_ += mass_units(count);
  counts_.emplace(word, count);
  return {};
}

Result<ZhEvidenceRow> ZhEvidenceRow::Accumulator::finish(ZhEvidenceCondition condition, ZhMaskSet masks,
                                                         const ImeQueryToken* token) && {
  IME_TRY(proof_search::check(token));
  IME_TRY_ASSIGN(evidence, rounded_mass(mass_));
  IME_TRY_ASSIGN(posterior, proof_numeric::Posterior::create(kPersonalPriorWeight, evidence));
  return ZhEvidenceRow(std::move(mass_), std::move(condition),
                       std::make_shared<const ZhCountMap>(std::move(counts_)), std::move(masks), posterior);
}

// Only the condition and masks change, so new masks do not lower the total. With counts 2 and 3
// and the second word masked, that word reads 0 while the total stays 5.
ZhEvidenceRow ZhEvidenceRow::derived(ZhEvidenceCondition condition, ZhMaskSet masks) const {
  return ZhEvidenceRow(mass_, std::move(condition), counts_, std::move(masks), posterior_);
}

ZhEvidenceRow ZhEvidenceRow::with_posterior(proof_numeric::Posterior posterior) const {
  return ZhEvidenceRow(mass_, condition_, counts_, masks_, posterior);
}

double ZhEvidenceRow::raw_count(std::string_view word) const {
  const auto found = counts_->find(word);
  return found == counts_->end() ? 0.0 : found->second;
}

double ZhEvidenceRow::count(std::string_view word) const {
  if (masks_.contains(word)) return 0.0;
  return raw_count(word);
}

Result<double> ZhEvidenceRow::probability(std::string_view word, double prior) const {
  return posterior_.probability(prior, count(word));
}

}  // namespace ime::zh_personal_evidence
