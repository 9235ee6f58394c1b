#pragma once

#include <cstddef>
#include <cstdint>

#include "chinese/pinyin/keys.h"

namespace ime::pinyin {

// The most keys an analysis decodes on each layout: longer keys get the
// composition of all of them and no rows, and a choice trace follows no
// longer tail. The word search and the decode grow much faster than the keys
// (a keypad digit stands for three or four letters), and these keep each key
// of a composition well under a second (zh_decode_bench's KeysByLength); a
// composition a person types stays far below them.
inline constexpr std::size_t kMaxFullKeyboardKeys = 256;
inline constexpr std::size_t kMaxKeypadKeys = 64;
inline constexpr std::size_t kMaxDualKeys = 128;

constexpr std::size_t max_decoded_keys(std::uint32_t layout) {
  switch (layout) {
    case kLayoutT9:
      return kMaxKeypadKeys;
    case kLayoutDual:
      return kMaxDualKeys;
    default:
      return kMaxFullKeyboardKeys;
  }
}

}  // namespace ime::pinyin
