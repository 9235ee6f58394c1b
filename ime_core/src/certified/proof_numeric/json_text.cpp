/*
 * Decodes the input one scalar at a time and encodes each again between the quotes, so escaping is
 * decided on whole characters and not on bytes.
 */
#include "certified/proof_numeric/json_text.h"

#include "text/utf8.h"

namespace ime::proof_numeric {

std::string json_text(std::string_view text) {
  static constexpr char kHex[] = "0123456789abcdef";
  std::string out;
  out.reserve(text.size() + 2);
  out.push_back('"');
  for (std::size_t pos = 0; pos < text.size();) {
    const char32_t scalar = utf8::next(text, pos);
    if (scalar == '"' || scalar == '\\') {
      out.push_back('\\');
      out.push_back(static_cast<char>(scalar));
    } else if (scalar < 0x20) {
      out += "\\u00";
      out.push_back(kHex[scalar >> 4]);
      out.push_back(kHex[scalar & 0xF]);
    } else {
      utf8::append(out, scalar);
    }
  }
  out.push_back('"');
  return out;
}

}  // namespace ime::proof_numeric
