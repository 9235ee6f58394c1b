#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// The key that toggles Latin mode: a tap of Caps Lock, a lone tap of either
// Shift key, or none.
enum class LatinSwitchKey { capsLock, shift, off };

template <>
struct RawValues<LatinSwitchKey> {
  static constexpr std::array<std::pair<LatinSwitchKey, std::string_view>, 3> rows{{
      {LatinSwitchKey::capsLock, "capsLock"},
      {LatinSwitchKey::shift, "shift"},
      {LatinSwitchKey::off, "off"},
  }};
};

// "latinKey.<raw value>".
std::string l10nKey(LatinSwitchKey key);
// The localised text of the key's label.
std::string displayName(LatinSwitchKey key);
// The fixed Chinese name.
std::string_view chineseName(LatinSwitchKey key);

}  // namespace tolv::core
