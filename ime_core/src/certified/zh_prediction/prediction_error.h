#pragma once

#include <string>

namespace ime::zh_prediction {

// The failure of a prediction. The C interface reports a cancellation with
// its own status and no text, every other kind with its text.
struct PredictionError {
  enum class Kind {
    kCancelled,      // the query token was set
    kInvalidTarget,  // a target of the evidence is not valid
    kResourceLimit,  // a budget, allocation or counter limit was reached
    kInternal,       // any other failure
  };

  Kind kind = Kind::kInternal;
  std::string text;  // empty for a cancellation

  // The kind an error text of the prediction's parts stands for:
  // "cancelled" exactly is a cancellation; the two invalid-target texts are
  // invalid targets; "budget_exceeded…", "resource_…" and "…_overflow" are
  // resource limits; everything else is internal.
  static PredictionError internal(std::string text);

  bool operator==(const PredictionError&) const = default;
};

}  // namespace ime::zh_prediction
