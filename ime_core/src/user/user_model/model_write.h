#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "data/model_storage/model_storage.h"

namespace ime::user_model {

// What a writer may do to a model file, chosen per command: only read it,
// learn from choices and typed words, apply the user's explicit feedback
// (reject, unlearn), import a snapshot, or reset the model.
enum class WriterPurpose : std::uint8_t {
  kRead = 0,
  kAutomaticLearning = 1,
  kExplicitFeedback = 2,
  kImport = 3,
  kReset = 4
};

// How a save or publication ended. `error` is set for `kCommittedUnconfirmed`
// (the content is in place, its durability is not confirmed) and `kFailed`
// (nothing was renamed).
struct ModelSaveOutcome {
  enum class Kind : std::uint8_t { kSkipped = 0, kDurable = 1, kCommittedUnconfirmed = 2, kFailed = 3 };
  Kind kind = Kind::kSkipped;
  std::optional<Error> error;

  static ModelSaveOutcome failure(Error error) { return {Kind::kFailed, std::move(error)}; }
};

// The message of a model file that is not UTF-8 text.
inline constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";

}  // namespace ime::user_model
