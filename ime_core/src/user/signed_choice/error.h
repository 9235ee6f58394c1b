#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace ime::signed_choice {

// Failures of the signed choice state and its exact numbers. Callers report
// them by `message()`.
struct Error {
  enum class Kind {
    kFeatureText,
    kWriterIdentity,
    kNonPositiveRevision,
    kDuplicateWriter,
    kNoncanonicalDyadic,
    kContributionBound,
    kZeroContribution,
    kNonFinite,
    kWriterFork,
    kFrontierChanged,
    kRevisionExhausted,
  };

  Kind kind;
  std::string writer;          // kDuplicateWriter, kWriterFork
  std::uint64_t revision = 0;  // kWriterFork

  std::string message() const;
  bool operator==(const Error&) const = default;
};

// Success or a signed-state failure.
using Status = Result<void, Error>;

}  // namespace ime::signed_choice
