/*
 * Decodes one scalar from UTF-8 at a given offset and encodes one scalar back. A decoding step
 * reports the bytes it used along with the scalar, or with none for an ill-formed sequence. That
 * length is at least 1, so a caller that adds it to its offset moves through damaged text to the
 * end.
 */
#include "TolvCore/Base/utf8.h"

namespace tolv::core {
namespace {

bool isContinuation(unsigned char byte) { return (byte & 0xC0) == 0x80; }

}  // namespace

// byteOffset must lie below text.size(), because the lead byte is read before any bounds test.
Utf8Step decodeUtf8(std::string_view text, std::size_t byteOffset) {
  const auto byteAt = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  const unsigned char lead = byteAt(byteOffset);
  if (lead < 0x80) return {lead, 1};

  std::size_t length = 0;
  char32_t scalar = 0;
  // The range of the second byte narrows for E0, ED, F0 and F4 so that
  // overlong forms, surrogates and values above U+10FFFF are ill-formed.
  unsigned char secondLow = 0x80;
  unsigned char secondHigh = 0xBF;
  // C0 and C1 could begin nothing but overlong forms, so they end in the ill-formed branch, as do
  // stray continuation bytes and F5 to FF.
  if (lead >= 0xC2 && lead <= 0xDF) {
    length = 2;
    scalar = lead & 0x1F;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    length = 3;
    scalar = lead & 0x0F;
    if (lead == 0xE0) secondLow = 0xA0;
    if (lead == 0xED) secondHigh = 0x9F;
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    length = 4;
    scalar = lead & 0x07;
    if (lead == 0xF0) secondLow = 0x90;
    if (lead == 0xF4) secondHigh = 0x8F;
  } else {
    return {std::nullopt, 1};
  }

  for (std::size_t index = 1; index < length; ++index) {
    const std::size_t at = byteOffset + index;
    if (at >= text.size()) return {std::nullopt, index};
    const unsigned char byte = byteAt(at);
    const bool fits = index == 1 ? (byte >= secondLow && byte <= secondHigh) : isContinuation(byte);
    // The byte that does not fit is left for the next step, as it may begin a character: E2 82 41
    // uses two bytes, then 41 decodes alone.
    if (!fits) return {std::nullopt, index};
    // Each continuation byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
    scalar = (scalar << 6) | (byte & 0x3F);
  }
  return {scalar, length};
}

// The first limit above the scalar picks the shortest form: U+20AC is below 0x10000 and becomes E2
// 82 AC.
void appendUtf8(std::string& out, char32_t scalar) {
  if (scalar < 0x80) {
    out.push_back(static_cast<char>(scalar));
  } else if (scalar < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (scalar >> 6)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else if (scalar < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (scalar >> 12)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (scalar >> 18)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((scalar >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (scalar & 0x3F)));
  }
}

}  // namespace tolv::core
