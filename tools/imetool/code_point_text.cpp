#include "code_point_text.h"

#include <charconv>
#include <cstdint>
#include <cstdio>
#include <iostream>

#include "command.h"
#include "mongolian/mvf_translit/mvf_translit.h"
#include "text/utf8.h"

namespace imetool {

std::optional<std::string> parse_code_points(const std::vector<std::string>& args) {
  std::u32string code_points;
  for (const std::string& arg : args) {
    std::size_t start = 0;
    while (start < arg.size()) {
      std::size_t end = arg.find_first_of(" ,\t", start);
      if (end == std::string::npos) end = arg.size();
      std::string_view digits(arg.data() + start, end - start);
      start = end + 1;
      if (digits.empty()) continue;
      if (digits.starts_with("U+") || digits.starts_with("u+")) digits.remove_prefix(2);
      std::uint32_t value = 0;
      const auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), value, 16);
      if (error != std::errc() || rest != digits.data() + digits.size() || digits.empty())
        return std::nullopt;
      if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) return std::nullopt;
      code_points.push_back(value);
    }
  }
  return ime::utf8::encode(code_points);
}

std::string format_code_points(std::string_view utf8_text) {
  std::string out;
  char buffer[16];
  for (char32_t c : ime::utf8::decode(utf8_text)) {
    std::snprintf(buffer, sizeof buffer, "%s%04X", out.empty() ? "" : " ", static_cast<unsigned>(c));
    out += buffer;
  }
  return out;
}

int print_latin_codes(std::string_view phrase) {
  const auto lists = ime::mvf_translit::phrase_codes(phrase);
  if (!lists)
    return fail("no Latin codes: a word holds a character that is neither a Mongolian letter nor a mark");
  for (const auto& codes : *lists) {
    for (std::size_t i = 0; i < codes.size(); ++i) std::cout << (i == 0 ? "" : " ") << codes[i];
    std::cout << '\n';
  }
  return 0;
}

}  // namespace imetool
