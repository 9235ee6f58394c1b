#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "chinese/input_events/keyboard_layouts.h"

namespace ime::pinyin {

// The layout codes are the input events'; pinyin code names them as its own.
using input_events::keys_of;
using input_events::kLayoutCount;
using input_events::kLayoutDual;
using input_events::kLayoutFull;
using input_events::kLayoutT9;

// The keypad digit of a letter; none for anything but a-z.
std::optional<char> t9_digit(char c);

// The first letter of the dual-layout key carrying `c`; none outside a-z.
std::optional<char> dual_rep(char c);

// Rewrites each `v` typed directly after j, q, x or y to `u` (ju, not jv, is
// the canonical spelling). The test reads the input, not the output, so in
// "jvv" only the first v changes.
std::string canonical_input(std::string_view text);

// The syllables of a reading, split at every apostrophe; empty ones kept, so
// that a malformed reading shows as such.
std::vector<std::string_view> split_reading(std::string_view reading);

}  // namespace ime::pinyin
