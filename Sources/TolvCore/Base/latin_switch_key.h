#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The key that toggles Latin mode.
enum class LatinSwitchKey { capsLock, shift, off };

template <>
struct RawValues<LatinSwitchKey> {
  static constexpr std::array<std::pair<LatinSwitchKey, std::string_view>, 3> rows{{
      {LatinSwitchKey::capsLock, "capsLock"},
      {LatinSwitchKey::shift, "shift"},
      {LatinSwitchKey::off, "off"},
  }};
};

}  // namespace tolv::core
