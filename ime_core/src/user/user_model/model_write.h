#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "base/result.h"
#include "data/model_storage/model_storage.h"

namespace ime::user_model {

// Why a candidate model is written.
enum class ModelWriteIntent : std::uint8_t {
  read_only = 0,
  learning = 1,
  rejection = 2,
  import = 3,
  reset = 4
};

// How a save or publication ended. `error` is set for `committed_unconfirmed`
// (the content is in place, its durability is not confirmed) and `failed`
// (nothing was renamed).
struct ModelSaveOutcome {
  enum class Kind : std::uint8_t { skipped = 0, durable = 1, committed_unconfirmed = 2, failed = 3 };
  Kind kind = Kind::skipped;
  std::optional<Error> error;

  static ModelSaveOutcome failure(Error error) { return {Kind::failed, std::move(error)}; }
};

// The message of a model file that is not UTF-8 text.
inline constexpr const char* kNotUtf8 = "stream did not contain valid UTF-8";

inline Error io_failure(const model_storage::IoError& error) { return fail(error.message); }

}  // namespace ime::user_model
