/*
 * Checks the text forms of failures and span kinds, and the validation of a segmented key string.
 * A composition is valid when its spans cover the given keys without gaps or overlaps and their
 * texts fit their kinds. One table lists valid and broken compositions; the valid ones are also
 * checked for the text they display.
 */
#include "TolvCore/Engine/chinese_composition.h"

#include <unordered_set>

#include <gtest/gtest.h>

#include "TolvCore/Engine/chinese_query_failure.h"

namespace tolv::core {
namespace {

using Span = ChineseComposition::Span;
using Kind = Span::Kind;

TEST(ChineseQueryFailure, TextFormIsTheCaseName) {
  EXPECT_EQ(rawValue(ChineseQueryFailure::staleModel), "staleModel");
  EXPECT_EQ(rawValue(ChineseQueryFailure::invalidNativeResult), "invalidNativeResult");
  const std::unordered_set<ChineseQueryFailure> failures{ChineseQueryFailure::staleModel,
                                                         ChineseQueryFailure::staleModel};
  // Inserting the same case twice leaves one element, so hashing and equality agree.
  EXPECT_EQ(failures.size(), 1u);
}

TEST(ChineseComposition, SpanKindsReadFromTheirCodesOnly) {
  for (const Kind kind : allCases<Kind>()) EXPECT_EQ(fromRawValue<Kind>(rawValue(kind)), kind);
  // Codes are case-sensitive, and an unknown one gives no value instead of some default kind.
  EXPECT_EQ(fromRawValue<Kind>("Syllable"), std::nullopt);
  EXPECT_EQ(fromRawValue<Kind>("word"), std::nullopt);
}

TEST(ChineseComposition, ValidatesAgainstTheKeysItSegments) {
  struct Case {
    const char* name;
    ChineseComposition composition;
    std::string givenKeys;
    bool valid;
    std::string display;  // checked for the valid ones
  };
  // The explicit length is needed: from a plain literal the string would end at the NUL and come
  // out empty.
  const std::string nul("\0", 1);
  // Span offsets count bytes, so in "你a" the letter starts at 3. An apostrophe is put between
  // neighbouring readings, as in "xi'an", but not beside a raw span or a typed separator, which
  // would otherwise show twice. Keys are compared byte by byte: e followed by a combining accent
  // takes three bytes and does not match the single two-byte character, though both look the same.
  // A cut at byte 1 of 你 falls inside its three bytes and is refused.
  const Case cases[] = {
      {"two syllables",
       {"xian", {{0, 2, Kind::syllable, "xi"}, {2, 4, Kind::syllable, "an"}}},
       "xian",
       true,
       "xi'an"},
      {"typed separator shows once",
       {"xi'an", {{0, 2, Kind::syllable, "xi"}, {2, 3, Kind::separator, "'"}, {3, 5, Kind::syllable, "an"}}},
       "xi'an",
       true,
       "xi'an"},
      {"raw digit joins directly",
       {"nihao1", {{0, 2, Kind::syllable, "ni"}, {2, 5, Kind::syllable, "hao"}, {5, 6, Kind::raw, "1"}}},
       "nihao1",
       true,
       "ni'hao1"},
      {"every reading kind",
       {"nzhogngu",
        {{0, 1, Kind::abbreviated, "n"}, {1, 6, Kind::corrected, "zhong"}, {6, 8, Kind::open, "gu"}}},
       "nzhogngu",
       true,
       "n'zhong'gu"},
      {"double separator",
       {"a''b", {{0, 1, Kind::raw, "a"}, {1, 3, Kind::separator, "''"}, {3, 4, Kind::raw, "b"}}},
       "a''b",
       true,
       "a''b"},
      {"multi-byte keys",
       {"你a", {{0, 3, Kind::raw, "你"}, {3, 4, Kind::syllable, "a"}}},
       "你a",
       true,
       "你a"},
      {"empty keys without spans", {"", {}}, "", true, ""},

      {"keys without spans", {"a", {}}, "a", false, ""},
      {"keys differ from the given ones", {"xi", {{0, 2, Kind::syllable, "xi"}}}, "xi ", false, ""},
      {"another normalisation form", {"e\u0301", {{0, 3, Kind::raw, "e\u0301"}}}, "\u00e9", false, ""},
      {"gap", {"xian", {{0, 2, Kind::syllable, "xi"}, {3, 4, Kind::syllable, "n"}}}, "xian", false, ""},
      {"overlap", {"xian", {{0, 2, Kind::syllable, "xi"}, {1, 4, Kind::syllable, "ian"}}}, "xian", false, ""},
      {"start not at zero", {"xi", {{1, 2, Kind::syllable, "i"}}}, "xi", false, ""},
      {"empty span", {"xi", {{0, 0, Kind::syllable, "x"}, {0, 2, Kind::syllable, "xi"}}}, "xi", false, ""},
      {"ends before the keys do", {"xian", {{0, 2, Kind::syllable, "xi"}}}, "xian", false, ""},
      {"ends past the keys", {"xi", {{0, 3, Kind::syllable, "xi"}}}, "xi", false, ""},
      {"boundary inside a character",
       {"你", {{0, 1, Kind::syllable, "ni"}, {1, 3, Kind::syllable, "ni"}}},
       "你",
       false,
       ""},
      {"empty text", {"xi", {{0, 2, Kind::syllable, ""}}}, "xi", false, ""},
      {"text with NUL", {"xi", {{0, 2, Kind::syllable, "x" + nul}}}, "xi", false, ""},
      {"keys with NUL", {"x" + nul, {{0, 2, Kind::raw, "x" + nul}}}, "x" + nul, false, ""},
      {"separator over a letter", {"a'", {{0, 2, Kind::separator, "a'"}}}, "a'", false, ""},
      {"separator text differs",
       {"x'", {{0, 1, Kind::raw, "x"}, {1, 2, Kind::separator, "-"}}},
       "x'",
       false,
       ""},
      {"separator text empty",
       {"x'", {{0, 1, Kind::raw, "x"}, {1, 2, Kind::separator, ""}}},
       "x'",
       false,
       ""},
      {"raw over an apostrophe", {"a'", {{0, 2, Kind::raw, "a'"}}}, "a'", false, ""},
      {"raw text differs", {"1", {{0, 1, Kind::raw, "one"}}}, "1", false, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const Result<void, ChineseQueryFailure> outcome = c.composition.validate(c.givenKeys);
    // ASSERT stops here when the outcome is not the expected one, so the branches below read the
    // error only where there is one.
    ASSERT_EQ(outcome.ok(), c.valid);
    if (c.valid) {
      EXPECT_EQ(c.composition.displayText(), c.display);
    } else {
      // Whatever rule is broken, the failure is the same, which is why the cases carry names for
      // the trace.
      EXPECT_EQ(outcome.error(), ChineseQueryFailure::invalidNativeResult);
    }
  }
}

}  // namespace
}  // namespace tolv::core
