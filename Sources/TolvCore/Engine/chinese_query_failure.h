#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// Why a Chinese query gave no usable page. The input session tells the cases
// apart; the operations that report them say when each arises.
enum class ChineseQueryFailure {
  invalidDemand,        // asked with arguments out of range
  unavailable,          // the model or the Chinese input assets are gone (closed, not loaded)
  staleModel,           // the result belongs to another model than the caller expected
  invalidNativeResult,  // what the engine returned failed one of the core's checks
  changedPrefix,        // a further page does not continue the candidates already shown
};

// The text form of a failure is its case name.
template <>
struct RawValues<ChineseQueryFailure> {
  static constexpr std::array<std::pair<ChineseQueryFailure, std::string_view>, 5> rows{{
      {ChineseQueryFailure::invalidDemand, "invalidDemand"},
      {ChineseQueryFailure::unavailable, "unavailable"},
      {ChineseQueryFailure::staleModel, "staleModel"},
      {ChineseQueryFailure::invalidNativeResult, "invalidNativeResult"},
      {ChineseQueryFailure::changedPrefix, "changedPrefix"},
  }};
};

}  // namespace tolv::core
