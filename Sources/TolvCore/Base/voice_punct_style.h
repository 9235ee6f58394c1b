#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// How voice input treats punctuation.
enum class VoicePunctStyle { asIs, none, native };

template <>
struct RawValues<VoicePunctStyle> {
  static constexpr std::array<std::pair<VoicePunctStyle, std::string_view>, 3> rows{{
      {VoicePunctStyle::asIs, "AS_IS"},
      {VoicePunctStyle::none, "NONE"},
      {VoicePunctStyle::native, "NATIVE"},
  }};
};

}  // namespace tolv::core
