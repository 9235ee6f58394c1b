#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace imetool {

// The Chinese key layout that a `--layout` name stands for: "full" the full
// keyboard, "t9" the keypad, "14" the dual-letter keys; none for any other.
std::optional<std::uint32_t> zh_layout_named(std::string_view name);

}  // namespace imetool
