#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "base/result.h"
#include "learning/choice_observation/program.h"
#include "learning/choice_receipt/native_choice_path.h"

namespace ime::choice_observation {

// A candidate path seen twice: as the decoder's receipt, and as its score
// program, from which learning recomputes its binary64 score and its exact
// fixed part.
struct ObservedChoice {
  Program program;
  choice_receipt::NativeChoicePath path;
  std::string semantic;     // the path's semantic identity
  bool comparable = false;  // learning treats it as a full alternative

  // "unbound retained native path" when the path is unbound or was altered
  // after binding.
  static Result<ObservedChoice> create(choice_receipt::NativeChoicePath path, bool comparable,
                                       Program program);

  // The same choice: the same semantic identity, exactly the same fixed part
  // and the same learnable features with the same counts. Fails when a
  // fixed part is not finite.
  static Result<bool> same_semantics(const ObservedChoice& a, const ObservedChoice& b);
};

// The swap gate's part in an analysis: the swapped reading it kept as the
// alternate (its place among the candidates and its semantic identity) and
// which readings it lets compete.
struct GateRecord {
  std::optional<std::size_t> alternate_index;
  std::optional<std::string> alternate_identity;
  bool exclude_edited = false;
  std::uint8_t admission = 0;  // 0 unswapped, 1 swapped, 2 any
};

// The candidates of one analysis as learning sees them.
struct TrainingObservation {
  std::optional<GateRecord> gate;  // none where no decoder gated the analysis
  std::vector<ObservedChoice> candidates;
  std::uint64_t consumed = 0;  // key bytes the analysis consumed
};

}  // namespace ime::choice_observation
