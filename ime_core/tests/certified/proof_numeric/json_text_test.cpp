/*
 * Checks that json_text quotes a UTF-8 string by a fixed set of escapes, first against exact
 * outputs, then by reading random texts back with a separate JSON parser. Malformed bytes appear
 * only in the exact cases, since their replacement by U+FFFD could not survive a round trip.
 */
#include "certified/proof_numeric/json_text.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <random>
#include <string>

#include "text/utf8.h"

namespace ime::proof_numeric {
namespace {

TEST(JsonText, EscapesOnlyQuotesBackslashesAndControlCharacters) {
  struct Case {
    const char* name;
    std::string text;
    std::string expected;
  };
  // The NUL case passes an explicit length because a C string would end at its first byte. An
  // encoded surrogate gives three replacements, one per byte, while a cut-off but valid start
  // gives one in total.
  const Case cases[] = {
      {"empty", "", "\"\""},
      {"quote, backslash, CR and e-acute", "a\"b\\c\rd\xC3\xA9", "\"a\\\"b\\\\c\\u000dd\xC3\xA9\""},
      {"line feed and tab", "x\ny\tz", "\"x\\u000ay\\u0009z\""},
      {"NUL and U+001F", std::string("\0\x1F", 2), "\"\\u0000\\u001f\""},
      {"DEL, solidus and CJK pass through", "\x7F/\xE4\xB8\xAD", "\"\x7F/\xE4\xB8\xAD\""},
      {"astral scalar", "\xF0\x9F\x98\x80", "\"\xF0\x9F\x98\x80\""},
      {"stray byte becomes U+FFFD", "a\xFF", "\"a\xEF\xBF\xBD\""},
      {"encoded surrogate becomes U+FFFD", "\xED\xA0\x80", "\"\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD\""},
      {"truncated sequence is one U+FFFD", "\xE4\xB8", "\"\xEF\xBF\xBD\""},
      {"overlong slash", "\xC0\xAF", "\"\xEF\xBF\xBD\xEF\xBF\xBD\""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(json_text(c.text), c.expected);
  }
}

TEST(JsonText, RoundTripsThroughAJsonParserForRandomTexts) {
  std::mt19937 rng(42);
  std::uniform_int_distribution<int> length(0, 24);
  std::uniform_int_distribution<int> kind(0, 3);
  for (int i = 0; i < 20'000; ++i) {
    std::string text;
    for (int n = length(rng); n > 0; --n) {
      char32_t scalar = 0;
      // Control characters have a branch of their own so that escapes occur often. The last two
      // ranges leave out D800 to DFFF, the surrogates, which have no valid UTF-8 form.
      switch (kind(rng)) {
        case 0: scalar = rng() % 0x80; break;
        case 1: scalar = rng() % 0x20; break;
        case 2: scalar = 0x80 + rng() % (0xD800 - 0x80); break;
        default: scalar = 0xE000 + rng() % (0x110000 - 0xE000); break;
      }
      utf8::append(text, scalar);
    }
    const std::string quoted = json_text(text);
    const auto parsed = nlohmann::json::parse(quoted);
    ASSERT_TRUE(parsed.is_string());
    ASSERT_EQ(parsed.get<std::string>(), text);
  }
}

}  // namespace
}  // namespace ime::proof_numeric
