#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ime::pinyin {

// Chinese keyboard layout kinds, an unsigned 32-bit value in every interface.
inline constexpr std::uint32_t kLayoutFull = 0;  // one letter per key
inline constexpr std::uint32_t kLayoutT9 = 1;    // phone keypad digits 2-9
inline constexpr std::uint32_t kLayoutDual =
    2;  // two letters per key (qw er ty ui op as df gh jk l zx cv bn m)
inline constexpr std::uint32_t kLayoutCount = 3;

// The keypad digit of a letter; none for anything but a-z.
std::optional<char> t9_digit(char c);

// The first letter of the dual-layout key carrying `c`; none outside a-z.
std::optional<char> dual_rep(char c);

// The key string typed for `spelling` on `layout`: the spelling itself for
// the full keyboard (and any unknown layout), else each byte mapped, a byte
// without a key becoming a zero byte so lengths always match.
std::string keys_of(std::string_view spelling, std::uint32_t layout);

// Rewrites each `v` typed directly after j, q, x or y to `u` (ju, not jv, is
// the canonical spelling). The test reads the input, not the output, so in
// "jvv" only the first v changes.
std::string canonical_input(std::string_view text);

}  // namespace ime::pinyin
