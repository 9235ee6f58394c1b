#pragma once

#include <cstdint>
#include <string>

#include "base/result.h"

namespace ime::signed_choice {

// Failures of the signed choice state and its exact numbers. Callers report
// them by `message()`.
struct Error {
  enum class Kind {
    FeatureText,
    WriterIdentity,
    NonPositiveRevision,
    DuplicateWriter,
    NoncanonicalDyadic,
    ContributionBound,
    ZeroContribution,
    NonFinite,
    WriterFork,
    FrontierChanged,
    RevisionExhausted,
  };

  Kind kind;
  std::string writer;          // DuplicateWriter, WriterFork
  std::uint64_t revision = 0;  // WriterFork

  std::string message() const;
  bool operator==(const Error&) const = default;
};

// Success or a signed-state failure.
using Status = Result<void, Error>;

}  // namespace ime::signed_choice
