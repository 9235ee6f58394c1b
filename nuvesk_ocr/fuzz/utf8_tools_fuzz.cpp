// Fuzz target of the OCR library's UTF-8 tools. The input is a text, a NUL,
// and a second text used as delimiter and replacement. Besides not crashing,
// every tool must keep its promise: splits with empty items join back to the
// text, the filter leaves text the decoders accept, trimming and space merges
// leave no byte they remove, and replacement agrees with a plain loop.
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_support.h"
#include "sdk/nuvesk_utf8_tools.h"

namespace {

using Tools = nuvesk::ocr::NuveskUtf8Tools;

// Strict UTF-8 as the decoders want it: no overlong forms, surrogates or
// code points past U+10FFFF.
bool is_utf8(std::string_view s) {
  for (std::size_t i = 0; i < s.size();) {
    const auto b = static_cast<unsigned char>(s[i]);
    std::size_t n = b < 0x80 ? 1 : (b >> 5) == 6 ? 2 : (b >> 4) == 14 ? 3 : (b >> 3) == 30 ? 4 : 0;
    if (n == 0 || i + n > s.size()) return false;
    char32_t c = n == 1 ? b : b & (0x7F >> n);
    for (std::size_t k = 1; k < n; ++k) {
      const auto next = static_cast<unsigned char>(s[i + k]);
      if ((next & 0xC0) != 0x80) return false;
      c = c << 6 | (next & 0x3F);
    }
    constexpr char32_t kLeast[] = {0, 0, 0x80, 0x800, 0x10000};
    if (c < kLeast[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) return false;
    i += n;
  }
  return true;
}

bool is_space_or_control(char c) {
  const auto b = static_cast<unsigned char>(c);
  return b <= 0x20 || b == 0x7F;
}

std::string replaced(const std::string& s, const std::string& from, const std::string& to) {
  if (from.empty()) return s;
  std::string out;
  std::size_t at = 0;
  for (std::size_t found; (found = s.find(from, at)) != std::string::npos; at = found + from.size()) {
    out.append(s, at, found - at).append(to);
  }
  return out.append(s, at);
}

void check_decoders(const std::string& text) {
  try {
    (void)Tools::HasChinese(text);
    (void)Tools::AllIsChinese(text);
    (void)Tools::RightIsChinese(text);
    (void)Tools::GetUnicode(text);
  } catch (const std::range_error&) {
    FUZZ_REQUIRE(!is_utf8(text.c_str()));
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tolv::fuzz::text_of(data, size);
  const std::size_t nul = input.find('\0');
  const std::string text(input.substr(0, nul));
  const std::string other(nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1));

  std::vector<std::string> characters;
  Tools::Split(text, characters);
  FUZZ_REQUIRE(static_cast<int>(characters.size()) == Tools::CharacterCount(text));
  FUZZ_REQUIRE(Tools::CharacterCount(text.begin(), text.end()) >= 0);
  // The last whole character, stray bytes after it left out.
  const std::string last = Tools::RightChar(text);
  if (!last.empty()) {
    FUZZ_REQUIRE(Tools::CharacterLength(last, 0) == static_cast<int>(last.size()));
    FUZZ_REQUIRE(text.find(last, text.size() < 8 ? 0 : text.size() - 8) != std::string::npos);
  }
  check_decoders(text);

  std::string filtered = text;
  Tools::FilterNonUTF8Chars(filtered);
  FUZZ_REQUIRE(is_utf8(filtered) && filtered.find('\0') == std::string::npos);
  check_decoders(filtered);

  // Delimiters count up to their first NUL.
  const std::string delimiter = other.c_str();
  if (!delimiter.empty()) {
    std::vector<std::string> items;
    Tools::SplitWithEmptyItem(text, delimiter, items);
    std::string joined;
    for (std::size_t i = 0; i < items.size(); ++i) joined += (i == 0 ? "" : delimiter) + items[i];
    // A text that ends with the delimiter gives no empty last item.
    FUZZ_REQUIRE(joined == text || (!items.empty() && joined + delimiter == text));
    std::vector<std::string> kept;
    Tools::Split(text, delimiter, kept, true);
    for (const std::string& item : kept) FUZZ_REQUIRE(!item.empty());
  }
  std::string swapped = text;
  Tools::StringReplace(swapped, other, "<>");
  FUZZ_REQUIRE(swapped == replaced(text, other, "<>"));

  std::string trimmed = text;
  Tools::Trim(trimmed);
  FUZZ_REQUIRE(trimmed.empty() || (!is_space_or_control(trimmed.front()) && !is_space_or_control(trimmed.back())));
  FUZZ_REQUIRE(text.find(trimmed) != std::string::npos);
  std::string merged = text;
  Tools::MergeSpaces(merged);
  FUZZ_REQUIRE(merged.find("  ") == std::string::npos);
  std::string spaceless = text;
  Tools::RemoveAllSpace(spaceless);
  FUZZ_REQUIRE(spaceless.find(' ') == std::string::npos);
  for (const int pos : {0, 1, static_cast<int>(text.size() / 2), static_cast<int>(text.size())}) {
    const int found = Tools::LeftWordBeginPos(text, pos);
    FUZZ_REQUIRE(found >= 0 && found <= pos);
  }
  return 0;
}
