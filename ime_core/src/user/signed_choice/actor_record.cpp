/*
 * Checks one writer's record and returns the first broken rule, without changing the record.
 */
#include "user/signed_choice/actor_record.h"

namespace ime::signed_choice {
namespace {

// 2^1025 in units of 2^-1074.
constexpr unsigned kBoundShift = 2099;

}  // namespace

Status ActorRecord::validate() const {
  if (!valid_signed_text(writer)) return Error{Error::Kind::kWriterIdentity, {}, 0};
  if (revision == 0) return Error{Error::Kind::kNonPositiveRevision, {}, 0};
  // A commit moves a contribution by target minus total, both under 2^1024 in size, so by less
  // than 2^1025 per revision; at revision 1 the size must stay under 2^2099 units.
  const mpz_class bound = big_from_u64(revision) << kBoundShift;
  for (const auto& [feature, contribution] : parameters) {
    IME_TRY(feature.validate());
    if (contribution.is_zero()) return Error{Error::Kind::kZeroContribution, {}, 0};
    if (mpz_cmpabs(contribution.units().get_mpz_t(), bound.get_mpz_t()) >= 0)
      return Error{Error::Kind::kContributionBound, {}, 0};
  }
  return {};
}

}  // namespace ime::signed_choice
