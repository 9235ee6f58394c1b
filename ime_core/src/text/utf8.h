#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace ime::utf8 {

// Code point written in place of bytes that do not decode.
inline constexpr char32_t kReplacement = 0xFFFD;

// True when the bytes are well-formed UTF-8: shortest forms only, no
// surrogates, nothing above U+10FFFF.
bool is_valid(std::string_view bytes);

// Decodes the code point that starts at `byte_offset` and advances the offset
// past it. A byte sequence that is not well-formed decodes as one
// kReplacement for its maximal subpart (the longest start of a well-formed
// sequence, or one byte: E4 B8 is one replacement, C0 AF two), so every input
// is consumed.
char32_t next(std::string_view bytes, std::size_t& byte_offset);

// Every code point of the text, decoded as `next` does.
std::u32string decode(std::string_view bytes);

// The number of code points `decode` gives.
std::size_t count(std::string_view bytes);

// Appends the UTF-8 form of one code point (surrogates and values above
// U+10FFFF are written as kReplacement).
void append(std::string& out, char32_t code_point);

std::string encode(std::u32string_view code_points);

// True for 0, the text's length, and any byte offset inside it that does not
// fall on a continuation byte: where a character may start or end.
inline bool is_char_boundary(std::string_view text, std::uint64_t byte_offset) {
  if (byte_offset == 0 || byte_offset == text.size()) return true;
  return byte_offset < text.size() && (static_cast<std::uint8_t>(text[byte_offset]) & 0xC0) != 0x80;
}

}  // namespace ime::utf8
