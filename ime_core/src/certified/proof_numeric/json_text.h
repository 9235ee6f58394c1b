#pragma once

#include <string>
#include <string_view>

namespace ime::proof_numeric {

// The text as a quoted JSON string: '"' and '\' escaped with a backslash,
// scalars below U+0020 as \u00xx (lower-case hex, no short escapes), all
// other scalars as their UTF-8 bytes. Bytes that are not UTF-8 are written
// as U+FFFD so the result is always valid JSON.
std::string json_text(std::string_view text);

}  // namespace ime::proof_numeric
