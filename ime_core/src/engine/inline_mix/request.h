#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace ime::inline_mix {

// What the host's Chinese candidate list asks of the inline mix: a JSON object
// with exactly these five members, or an array of their five values in this
// order (inline_mix.md).
struct Request {
  std::string keys;                // the raw keys of the composition
  std::uint32_t layout = 0;        // 0 full keyboard, 1 T9 keypad, 2 dual; others offer no English word
  std::vector<std::string> words;  // the Chinese candidates in display order
  bool zh_mixed_english = false;   // an English word may be mixed in
  bool emoji_suggest = false;      // emoji may be mixed in
};

// Reads a request. A failure is the description of the fault (not JSON,
// trailing text, a missing, repeated or unknown member, a value of the wrong
// type) with the line and column where it was found.
Result<Request> read_request(std::string_view text);

}  // namespace ime::inline_mix
