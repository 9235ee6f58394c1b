#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace tolv::core {

// Strict UTF-8 without any toolkit, for code that runs on engine and worker
// threads. Ill-formed input is reported, never repaired silently; whole-text
// validation is isValidUtf8 (utf8_validation.h).

// One character read at a byte offset: its scalar, or none for an ill-formed
// sequence, and the bytes taken (an ill-formed sequence takes its maximal
// well-formed prefix, at least one byte, so each one counts once).
struct Utf8Step {
  std::optional<char32_t> scalar;
  std::size_t byteLength = 0;
};

// Reads the character that starts at `byteOffset` (< text.size()).
Utf8Step decodeUtf8(std::string_view text, std::size_t byteOffset);

// Appends the UTF-8 form of a Unicode scalar value.
void appendUtf8(std::string& out, char32_t scalar);

}  // namespace tolv::core
