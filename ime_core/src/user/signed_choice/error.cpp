/*
 * Turns a failure's kind into the text callers report. Most kinds have a fixed sentence; the two
 * that concern a particular writer add details from the error's other fields.
 */
#include "user/signed_choice/error.h"

namespace ime::signed_choice {

std::string Error::message() const {
  switch (kind) {
    case Kind::kFeatureText:
      return "signed feature must contain nonempty text without NUL";
    case Kind::kWriterIdentity:
      return "signed writer identity must be nonempty and contain no NUL";
    case Kind::kNonPositiveRevision:
      return "signed writer revision must be positive";
    case Kind::kDuplicateWriter:
      return "duplicate signed writer: " + writer;
    case Kind::kNoncanonicalDyadic:
      return "noncanonical exact dyadic number";
    case Kind::kContributionBound:
      return "exact contribution exceeds the bound implied by its revision";
    case Kind::kZeroContribution:
      return "zero contributions must be omitted from sparse rows";
    case Kind::kNonFinite:
      return "signed parameter is not finite binary64";
    case Kind::kWriterFork:
      // Writer w1 at revision 4 gives "signed writer fork at w1 revision 4".
      return "signed writer fork at " + writer + " revision " + std::to_string(revision);
    case Kind::kFrontierChanged:
      return "signed writer frontier changed before local commit";
    case Kind::kRevisionExhausted:
      return "signed writer revision is exhausted";
  }
  // Reached only when kind holds a value outside the enumerators; having no default label lets
  // compilers warn about an unhandled one.
  return {};
}

}  // namespace ime::signed_choice
