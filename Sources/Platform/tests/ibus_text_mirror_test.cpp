#include "Platform/InputMethod/ibus_text_mirror.h"

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using Edit = IBusTextMirror::SurroundingEdit;

TEST(IBusTextMirror, KnowsNothingButThePreeditUntilTheApplicationReports) {
  IBusTextMirror mirror;
  mirror.setPreedit(u"ni", 2);
  EXPECT_FALSE(mirror.selectedRange().isFound());
  EXPECT_FALSE(mirror.markedRange().isFound());
  EXPECT_EQ(mirror.length(), std::nullopt);
  EXPECT_EQ(mirror.substring({0, 1}), std::nullopt);
  // The commit replaces the preedit whatever else is known.
  EXPECT_EQ(mirror.editFor(TextRange::notFound()), Edit{});
  EXPECT_EQ(mirror.editFor({0, 1}), std::nullopt);
}

TEST(IBusTextMirror, CharacterPositionsBecomeUtf16UnitsWithThePreeditAtTheCaret) {
  IBusTextMirror mirror;
  // "a😀|bc": the caret after two characters, three units.
  mirror.setSurrounding(u"a😀bc", 2, 2);
  EXPECT_EQ(mirror.selectedRange(), (TextRange{3, 0}));
  mirror.setPreedit(u"𝕏y", 2);
  EXPECT_EQ(mirror.preeditCaretChars(), 1);
  EXPECT_EQ(mirror.markedRange(), (TextRange{3, 3}));
  EXPECT_EQ(mirror.selectedRange(), (TextRange{5, 0}));
  EXPECT_EQ(mirror.length(), 8);
  EXPECT_EQ(mirror.substring({0, 8}), u"a😀𝕏ybc");
  EXPECT_EQ(mirror.substring({6, 9}), u"bc");
  mirror.setPreedit({}, 0);
  EXPECT_EQ(mirror.substring({0, 9}), u"a😀bc");
}

TEST(IBusTextMirror, ASelectionSpansCaretAndAnchorInEitherOrder) {
  IBusTextMirror mirror;
  mirror.setSurrounding(u"abcdef", 4, 1);
  EXPECT_EQ(mirror.selectedRange(), (TextRange{1, 3}));
  mirror.setSurrounding(u"abcdef", 1, 40);  // past the end counts as at the end
  EXPECT_EQ(mirror.selectedRange(), (TextRange{1, 5}));
}

TEST(IBusTextMirror, WritesBecomeDeletionsAroundTheCaret) {
  struct Case {
    const char* name;
    std::int64_t cursor;
    std::int64_t anchor;
    const char16_t* preedit;
    TextRange replacement;
    std::optional<Edit> edit;
  };
  // The text is "ab😀cd", the emoji two units.
  const Case cases[] = {
      {"before the caret", 3, 3, u"", {1, 3}, Edit{-2, 2}},
      {"after the caret", 1, 1, u"", {1, 3}, Edit{0, 2}},
      {"not touching the caret", 4, 4, u"", {0, 1}, std::nullopt},
      {"inside a pair", 3, 3, u"", {3, 1}, std::nullopt},
      {"past the end", 5, 5, u"", {5, 3}, std::nullopt},
      {"negative", 5, 5, u"", {-1, 1}, std::nullopt},
      {"the selection", 1, 3, u"", {1, 3}, Edit{}},
      {"other than the selection", 1, 3, u"", {0, 1}, std::nullopt},
      {"the preedit", 2, 2, u"xy", {2, 2}, Edit{}},
      {"before the preedit", 2, 2, u"xy", {0, 2}, Edit{-2, 2}},
      {"after the preedit", 2, 2, u"xy", {4, 2}, Edit{0, 1}},
      {"across the preedit", 2, 2, u"xy", {1, 2}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    IBusTextMirror mirror;
    mirror.setSurrounding(u"ab😀cd", c.cursor, c.anchor);
    mirror.setPreedit(c.preedit, 0);
    EXPECT_EQ(mirror.editFor(c.replacement), c.edit);
  }
}

TEST(IBusTextMirror, CaretDistancesCountCharacters) {
  IBusTextMirror mirror;
  mirror.setSurrounding(u"ab😀cd", 4, 4);  // caret before "d", unit 5
  EXPECT_EQ(mirror.caretDistanceTo(0), -4);
  EXPECT_EQ(mirror.caretDistanceTo(2), -2);
  EXPECT_EQ(mirror.caretDistanceTo(6), 1);
  EXPECT_EQ(mirror.caretDistanceTo(3), std::nullopt);  // inside the emoji
  EXPECT_EQ(mirror.caretDistanceTo(7), std::nullopt);
  mirror.setPreedit(u"x", 1);
  EXPECT_EQ(mirror.caretDistanceTo(0), std::nullopt);
  mirror.forgetSurrounding();
  mirror.setPreedit({}, 0);
  EXPECT_EQ(mirror.caretDistanceTo(0), std::nullopt);
}

}  // namespace
}  // namespace tolv::platform
