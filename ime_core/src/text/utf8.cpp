#include "text/utf8.h"

#include <cstdint>
#include <cstring>

namespace ime::utf8 {
namespace {

// Length of the sequence at `i`, with its code point in `cp`. An ill-formed
// sequence is its maximal subpart (the longest start of a well-formed
// sequence there, or one byte) and decodes as kReplacement: Unicode's
// practice, so a cut-off character gives one replacement, not one per byte.
std::size_t decode_at(std::string_view s, std::size_t i, char32_t& cp) {
  const auto byte = [&](std::size_t k) { return static_cast<std::uint8_t>(s[k]); };
  const std::uint8_t b0 = byte(i);
  cp = kReplacement;
  if (b0 < 0x80) {
    cp = b0;
    return 1;
  }
  std::size_t len;
  char32_t value;
  // The second byte's range narrows after E0, ED, F0 and F4, which rules out
  // overlong forms, surrogates and values above U+10FFFF.
  std::uint8_t second_low = 0x80;
  std::uint8_t second_high = 0xBF;
  if (b0 >= 0xC2 && b0 <= 0xDF) {
    len = 2;
    value = b0 & 0x1F;
  } else if (b0 >= 0xE0 && b0 <= 0xEF) {
    len = 3;
    value = b0 & 0x0F;
    if (b0 == 0xE0) second_low = 0xA0;
    if (b0 == 0xED) second_high = 0x9F;
  } else if (b0 >= 0xF0 && b0 <= 0xF4) {
    len = 4;
    value = b0 & 0x07;
    if (b0 == 0xF0) second_low = 0x90;
    if (b0 == 0xF4) second_high = 0x8F;
  } else {
    return 1;
  }
  for (std::size_t k = 1; k < len; ++k) {
    if (i + k >= s.size()) return k;
    const std::uint8_t b = byte(i + k);
    const bool fits = k == 1 ? b >= second_low && b <= second_high : (b & 0xC0) == 0x80;
    if (!fits) return k;
    value = (value << 6) | (b & 0x3F);
  }
  cp = value;
  return len;
}

}  // namespace

bool is_valid(std::string_view bytes) {
  // The well-formed byte sequences of the Unicode standard, checked without
  // decoding: cache files hold megabytes of text, mostly ASCII codes (eight
  // bytes at a time) and three-byte letters.
  constexpr std::uint64_t kHighBits = 0x8080808080808080ULL;
  const auto* p = reinterpret_cast<const std::uint8_t*>(bytes.data());
  const std::size_t n = bytes.size();
  const auto continuation = [&](std::size_t k) { return (p[k] & 0xC0) == 0x80; };
  for (std::size_t i = 0; i < n;) {
    if (n - i >= 8) {
      std::uint64_t word;
      std::memcpy(&word, p + i, 8);
      if ((word & kHighBits) == 0) {
        i += 8;
        continue;
      }
    }
    const std::uint8_t b0 = p[i];
    if (b0 < 0x80) {
      ++i;
    } else if (b0 >= 0xC2 && b0 <= 0xDF) {
      if (n - i < 2 || !continuation(i + 1)) return false;
      i += 2;
    } else if (b0 >= 0xE0 && b0 <= 0xEF) {
      if (n - i < 3 || !continuation(i + 1) || !continuation(i + 2)) return false;
      if ((b0 == 0xE0 && p[i + 1] < 0xA0) || (b0 == 0xED && p[i + 1] > 0x9F)) return false;
      i += 3;
    } else if (b0 >= 0xF0 && b0 <= 0xF4) {
      if (n - i < 4 || !continuation(i + 1) || !continuation(i + 2) || !continuation(i + 3)) return false;
      if ((b0 == 0xF0 && p[i + 1] < 0x90) || (b0 == 0xF4 && p[i + 1] > 0x8F)) return false;
      i += 4;
    } else {
      return false;
    }
  }
  return true;
}

char32_t next(std::string_view bytes, std::size_t& byte_offset) {
  char32_t cp;
  byte_offset += decode_at(bytes, byte_offset, cp);
  return cp;
}

std::u32string decode(std::string_view bytes) {
  std::u32string out;
  out.reserve(bytes.size());
  for (std::size_t i = 0; i < bytes.size();) out.push_back(next(bytes, i));
  return out;
}

std::size_t count(std::string_view bytes) {
  std::size_t n = 0;
  for (std::size_t i = 0; i < bytes.size(); ++n) next(bytes, i);
  return n;
}

void append(std::string& out, char32_t cp) {
  if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) cp = kReplacement;
  if (cp < 0x80) {
    out.push_back(static_cast<char>(cp));
  } else if (cp < 0x800) {
    out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else if (cp < 0x10000) {
    out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  } else {
    out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
    out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
  }
}

std::string encode(std::u32string_view code_points) {
  std::string out;
  out.reserve(code_points.size() * 3);
  for (char32_t cp : code_points) append(out, cp);
  return out;
}

}  // namespace ime::utf8
