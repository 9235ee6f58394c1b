/*
 * Reads C strings as C++ text in two forms, one that folds null and invalid UTF-8 into empty text
 * and one that reports them as absent. It also checks that copies made for C callers go back
 * through ime_free_string, and that a context text is cut into words.
 */
#include "capi/c_text.h"

#include <gtest/gtest.h>

#include "text/context_list.h"
#include "ime_core.h"

namespace ime::capi {
namespace {

TEST(CText, NullAndInvalidUtf8ReadAsEmptyOrAbsent) {
  struct Case {
    const char* name;
    const char* input;
    std::string_view empty_kind;
    bool absent;
  };
  const Case cases[] = {
      {"null", nullptr, "", true},
      {"empty", "", "", true},
      {"lone continuation byte", "a\x80", "", true},
      {"overlong slash", "\xC0\xAF", "", true},
      {"surrogate", "\xED\xA0\x80", "", true},
      {"truncated", "\xE1\xA0", "", true},
      {"ascii", "abc", "abc", false},
      {"mongolian", "\xE1\xA0\xA0", "\xE1\xA0\xA0", false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(text_or_empty(c.input), c.empty_kind);
    EXPECT_EQ(!text_or_absent(c.input).has_value(), c.absent);
  }
}

TEST(CText, CopiesAreNulTerminatedAndFreed) {
  char* copy = to_c_string("hello");
  EXPECT_STREQ(copy, "hello");
  ime_free_string(copy);
  char* empty = to_c_string("");
  EXPECT_STREQ(empty, "");
  ime_free_string(empty);
}

TEST(ContextList, SplitsAtEverySeparatorKeepingEmptyPieces) {
  struct Case {
    const char* name;
    std::string_view text;
    std::vector<std::string> words;
  };
  // Text with n separators gives n + 1 pieces, but empty text gives none. The literals are broken
  // after \x1F because a hex escape takes in every hex digit that follows, and "b" is one.
  const Case cases[] = {
      {"empty", "", {}},
      {"one word", "a", {"a"}},
      {"two words",
       "a\x1F"
       "b",
       {"a", "b"}},
      {"trailing separator", "a\x1F", {"a", ""}},
      {"separator alone", "\x1F", {"", ""}},
      {"double separator",
       "a\x1F\x1F"
       "b",
       {"a", "", "b"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(ctx_split(c.text), c.words);
  }
}

}  // namespace
}  // namespace ime::capi
