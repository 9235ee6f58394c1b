#pragma once

#include <cstdint>
#include <map>
#include <string>

#include "user/signed_choice/dyadic.h"
#include "user/signed_choice/error.h"
#include "user/signed_choice/feature.h"

namespace ime::signed_choice {

// One writer's exact contributions. Sparse: a zero contribution is never
// stored.
struct ActorRecord {
  std::string writer;
  std::uint64_t revision = 0;  // effective commits so far; at least 1
  std::map<Feature, Dyadic> parameters;

  // Identity, revision, then each parameter in feature order: valid feature,
  // nonzero, and |contribution| < revision × 2^1025.
  Status validate() const;

  bool operator==(const ActorRecord&) const = default;
};

using WriterTable = std::map<std::string, ActorRecord>;

}  // namespace ime::signed_choice
