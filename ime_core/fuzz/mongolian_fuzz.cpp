// Fuzz target of the traditional-Mongolian C functions. The input is a GB
// 2010 table text, a NUL, and a text to convert. Every answer must be valid
// UTF-8, text that is not UTF-8 must read as the empty text, detection must
// name exactly the scripts the text holds, the C functions must give what
// the table they installed gives, and only Latin keys read as letters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "fuzz_support.h"
#include "ime_core.h"
#include "mongolian/gb2010/gb2010_table.h"
#include "text/utf8.h"

namespace {

using ime::utf8::is_valid;

std::string take(char* text) {
  FUZZ_REQUIRE(text != nullptr);
  const std::unique_ptr<char, decltype(&ime_free_string)> owned(text, &ime_free_string);
  std::string out(text);
  FUZZ_REQUIRE(is_valid(out));
  return out;
}

int expected_detection(std::string_view text) {
  if (!is_valid(text)) return 0;
  int found = 0;
  for (const char32_t c : ime::utf8::decode(text)) {
    if (c >= 0x1800 && c <= 0x18AF) found |= 1;
    if (c >= 0xE234 && c <= 0xE34F) found |= 2;
  }
  return found;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view input = tolv::fuzz::text_of(data, size);
  const std::size_t nul = input.find('\0');
  const std::string table(input.substr(0, nul));
  const std::string text(nul == std::string_view::npos ? std::string_view{} : input.substr(nul + 1));
  const std::string c_text = text.c_str();  // what a C caller passes: up to the first NUL

  const auto parsed = ime::gb2010::Gb2010Table::parse(is_valid(table) ? table : "");
  FUZZ_REQUIRE(ime_mvf_gb2010_load(table.c_str()) == (parsed.has_rules() ? 1 : 0));
  const std::string unicode = is_valid(c_text) ? c_text : "";
  FUZZ_REQUIRE(take(ime_mvf_to_gb2010(c_text.c_str())) == parsed.convert(unicode));
  FUZZ_REQUIRE(take(ime_mvf_to_android(c_text.c_str())) == parsed.convert_android(unicode));

  FUZZ_REQUIRE(ime_mvf_detect(c_text.c_str()) == expected_detection(c_text));
  const std::string to_unicode = take(ime_mvf_to_unicode(c_text.c_str()));
  const std::string from_unicode = take(ime_mvf_from_unicode(c_text.c_str()));
  if (!is_valid(c_text)) FUZZ_REQUIRE(to_unicode.empty() && from_unicode.empty());
  (void)take(ime_mvf_to_unicode(from_unicode.c_str()));
  (void)take(ime_mvf_from_unicode(to_unicode.c_str()));

  // Lower-case keys read as at most one Mongolian letter each; nothing else reads.
  const bool keys = !c_text.empty() &&
                    std::all_of(c_text.begin(), c_text.end(), [](char k) { return k >= 'a' && k <= 'z'; });
  const std::u32string reading = ime::utf8::decode(take(ime_mvf_from_latin(c_text.c_str())));
  FUZZ_REQUIRE(reading.empty() != keys);
  FUZZ_REQUIRE(reading.size() <= c_text.size());
  FUZZ_REQUIRE(
      std::all_of(reading.begin(), reading.end(), [](char32_t c) { return c >= 0x1820 && c <= 0x1842; }));
  return 0;
}
