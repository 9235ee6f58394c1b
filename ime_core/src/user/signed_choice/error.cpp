#include "user/signed_choice/error.h"

namespace ime::signed_choice {

std::string Error::message() const {
  switch (kind) {
    case Kind::FeatureText:
      return "signed feature must contain nonempty text without NUL";
    case Kind::WriterIdentity:
      return "signed writer identity must be nonempty and contain no NUL";
    case Kind::NonPositiveRevision:
      return "signed writer revision must be positive";
    case Kind::DuplicateWriter:
      return "duplicate signed writer: " + writer;
    case Kind::NoncanonicalDyadic:
      return "noncanonical exact dyadic number";
    case Kind::ContributionBound:
      return "exact contribution exceeds the bound implied by its revision";
    case Kind::ZeroContribution:
      return "zero contributions must be omitted from sparse rows";
    case Kind::NonFinite:
      return "signed parameter is not finite binary64";
    case Kind::WriterFork:
      return "signed writer fork at " + writer + " revision " + std::to_string(revision);
    case Kind::FrontierChanged:
      return "signed writer frontier changed before local commit";
    case Kind::RevisionExhausted:
      return "signed writer revision is exhausted";
  }
  return {};
}

}  // namespace ime::signed_choice
