#include "Platform/InputMethod/text_mirror.h"

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using Edit = TextMirror::SurroundingEdit;

TEST(TextMirror, KnowsNothingButThePreeditUntilTheApplicationReports) {
  TextMirror mirror;
  mirror.setPreedit(u"ni", 2);
  EXPECT_FALSE(mirror.selectedRange().isFound());
  EXPECT_FALSE(mirror.markedRange().isFound());
  EXPECT_EQ(mirror.length(), std::nullopt);
  EXPECT_EQ(mirror.substring({0, 1}), std::nullopt);
  // The commit replaces the preedit whatever else is known.
  EXPECT_EQ(mirror.editFor(TextRange::notFound()), Edit{});
  EXPECT_EQ(mirror.editFor({0, 1}), std::nullopt);
}

TEST(TextMirror, CharacterPositionsBecomeUtf16UnitsWithThePreeditAtTheCaret) {
  TextMirror mirror;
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

TEST(TextMirror, ASelectionSpansCaretAndAnchorInEitherOrder) {
  TextMirror mirror;
  mirror.setSurrounding(u"abcdef", 4, 1);
  EXPECT_EQ(mirror.selectedRange(), (TextRange{1, 3}));
  mirror.setSurrounding(u"abcdef", 1, 40);  // past the end counts as at the end
  EXPECT_EQ(mirror.selectedRange(), (TextRange{1, 5}));
}

TEST(TextMirror, WritesBecomeDeletionsAroundTheCaret) {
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
    TextMirror mirror;
    mirror.setSurrounding(u"ab😀cd", c.cursor, c.anchor);
    mirror.setPreedit(c.preedit, 0);
    EXPECT_EQ(mirror.editFor(c.replacement), c.edit);
  }
}

TEST(TextMirror, CaretDistancesCountCharacters) {
  TextMirror mirror;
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

// Some applications report their own copy of the preedit inside their text.
TEST(TextMirror, AnApplicationsOwnCopyOfThePreeditIsNotCountedTwice) {
  struct Case {
    const char* name;
    const char16_t* reported;
    std::int64_t cursor;
    const char16_t* document;
  };
  // The composition began in "ab|cd" and showed "n", then "ni".
  const Case cases[] = {
      {"the current preedit, caret after it", u"abnicd", 4, u"abnicd"},
      {"the current preedit, caret before it", u"abnicd", 2, u"abnicd"},
      {"an earlier preedit, still shown", u"abncd", 3, u"abnicd"},
      {"no copy", u"abcd", 2, u"abnicd"},
      {"text the composition never showed", u"abxcd", 3, u"abxnicd"},
      {"the copy elsewhere", u"niabcd", 4, u"niabnicd"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextMirror mirror;
    mirror.setSurrounding(u"abcd", 2, 2);
    mirror.setPreedit(u"n", 1);
    mirror.setPreedit(u"ni", 2);
    mirror.setSurrounding(c.reported, c.cursor, c.cursor);
    EXPECT_EQ(mirror.substring({0, 20}), c.document);
  }
  // Without a copy in its text, the preedit sits at the reported caret.
  TextMirror mirror;
  mirror.setSurrounding(u"abcd", 2, 2);
  mirror.setPreedit(u"ni", 2);
  mirror.setSurrounding(u"abnicd", 2, 2);
  EXPECT_EQ(mirror.markedRange(), (TextRange{2, 2}));
  EXPECT_EQ(mirror.selectedRange(), (TextRange{4, 0}));
  // Once the composition ends, the same text is the application's own.
  mirror.setPreedit({}, 0);
  mirror.setSurrounding(u"abnicd", 4, 4);
  EXPECT_EQ(mirror.substring({0, 20}), u"abnicd");
}

TEST(TextMirror, TheCompositionAfterACommitBeginsWhereTheCommitLeftTheCaret) {
  TextMirror mirror;
  mirror.setSurrounding(u"ab", 2, 2);
  mirror.setPreedit(u"nihao", 5);
  mirror.setPreedit({}, 0);
  mirror.recordCommit({}, u"你好");
  // The next composition shows before the application reports the commit.
  mirror.setPreedit(u"h", 1);
  mirror.setSurrounding(u"ab你好h", 5, 5);
  EXPECT_EQ(mirror.substring({0, 20}), u"ab你好h");
  EXPECT_EQ(mirror.markedRange(), (TextRange{4, 1}));
}

// The engine's commits reach the application after the engine wrote them:
// the caret they leave is known before the application reports it.
TEST(TextMirror, TheCaretAfterTheEnginesEditsIsKnownBeforeTheApplicationReportsThem) {
  TextMirror mirror;
  mirror.setSurrounding(u"x", 1, 1);
  mirror.setPreedit(u"nihao", 5);
  mirror.setPreedit({}, 0);
  mirror.recordCommit({}, u"你好");
  mirror.recordCommit({}, u"（");
  mirror.recordCommit({}, u"）");
  EXPECT_EQ(mirror.selectedRange(), (TextRange{1, 0})) << "reads follow the application's reports";
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{5, 0}));
  EXPECT_EQ(mirror.caretDistanceTo(4), -1);
  mirror.recordCaretMove(-1);
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{4, 0}));

  // The last report again, late, shows none of them; reports of the states
  // on the way leave the later edits outstanding.
  mirror.setSurrounding(u"x", 1, 1);
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{4, 0}));
  mirror.setSurrounding(u"x你好（", 4, 4);
  EXPECT_EQ(mirror.selectedRange(), (TextRange{4, 0}));
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{4, 0}));
  mirror.setSurrounding(u"x你好（）", 4, 4);
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{4, 0}));
  // A report of any other state is the application's own: the user clicked.
  mirror.recordCommit({}, u"好");
  mirror.setSurrounding(u"x你好（）", 0, 0);
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{0, 0}));
}

// A busy application applies the engine's edits, and reports them, only
// after the keys of the next composition: that composition reads the text
// the edits leave, not the last report.
TEST(TextMirror, ACompositionReadsTheTextTheEnginesEditsLeaveBeforeTheApplicationReportsThem) {
  TextMirror mirror;
  mirror.setSurrounding(u"ab", 2, 2);
  mirror.setPreedit(u"nihao", 5);
  mirror.setPreedit({}, 0);
  mirror.recordCommit({}, u" 你好《");
  mirror.recordCommit({}, u"》");
  mirror.recordCaretMove(-1);
  mirror.setPreedit(u"hao", 3);
  EXPECT_EQ(mirror.markedRange(), (TextRange{6, 3}));
  EXPECT_EQ(mirror.selectedRange(), (TextRange{9, 0}));
  EXPECT_EQ(mirror.substring({5, 1}), u"《") << "the text before the composition";
  EXPECT_EQ(mirror.substring({0, 20}), u"ab 你好《hao》");
  EXPECT_EQ(mirror.editFor({5, 1}), (Edit{-1, 1}));
  // The application's late report of the same text changes nothing.
  mirror.setSurrounding(u"ab 你好《》", 6, 6);
  EXPECT_EQ(mirror.markedRange(), (TextRange{6, 3}));
  // Once the composition ends, reads follow the reports again.
  mirror.setPreedit({}, 0);
  mirror.recordCommit({}, u"好");
  EXPECT_EQ(mirror.selectedRange(), (TextRange{6, 0}));
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{7, 0}));
}

// Qt's fcitx5 module reports a field's text only once it differs from the
// empty text it starts from: on a busy machine its first report, of the
// engine's own edits, comes while the next composition is shown.
TEST(TextMirror, AFieldTakenAsEmptyShowsTheCompositionAfterTheEnginesEditsWhereTheyLeftTheCaret) {
  TextMirror mirror;
  mirror.assumeEmptySurrounding();
  mirror.recordCommit({}, u"你好（）");
  mirror.recordCaretMove(-1);
  mirror.setPreedit(u"h", 1);
  EXPECT_EQ(mirror.markedRange(), (TextRange{3, 1}));
  EXPECT_EQ(mirror.substring({0, 20}), u"你好（h）");
  for (const std::int64_t caret : {4, 3}) {
    mirror.setSurrounding(u"你好（）", caret, caret);
    EXPECT_EQ(mirror.markedRange(), (TextRange{3, 1})) << caret;
    EXPECT_EQ(mirror.substring({0, 20}), u"你好（h）") << caret;
  }
}

// A terminal reports no text: a caret move after the engine's commits
// counts from where they began, and only the text near the caret is kept.
TEST(TextMirror, AFieldThatNeverReportsItsTextTakesCaretMovesAfterTheEnginesCommits) {
  TextMirror mirror;
  EXPECT_FALSE(mirror.selectionAfterEdits().isFound());
  EXPECT_EQ(mirror.caretDistanceTo(0), std::nullopt);
  mirror.recordCommit({}, u"你好");
  mirror.recordCommit({}, u"（）");
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{4, 0}));
  EXPECT_EQ(mirror.caretDistanceTo(3), -1);
  EXPECT_FALSE(mirror.selectedRange().isFound()) << "reads still know nothing";
  EXPECT_EQ(mirror.length(), std::nullopt);

  for (int i = 0; i < 200; ++i) mirror.recordCommit({}, u"😀");
  const auto caret = mirror.selectionAfterEdits();
  EXPECT_LE(caret.location, 257);
  mirror.recordCommit({}, u"（）");
  EXPECT_EQ(mirror.caretDistanceTo(mirror.selectionAfterEdits().location - 1), -1);
  EXPECT_EQ(mirror.caretDistanceTo(mirror.selectionAfterEdits().location - 4), -3) << "past whole emoji";
}

// The focus leaves a field before it reported the engine's last commit (a
// busy desktop passes the report on late, or the field closed): the text
// the commit leaves is taken as the field's, unless a report since showed
// other text.
TEST(TextMirror, EditsNoReportContradictedAreTakenAsAppliedWhenTheFocusLeaves) {
  TextMirror unreported;
  unreported.setSurrounding(u"ab", 2, 2);
  unreported.recordCommit({}, u"鸡");
  unreported.editsApplied();
  EXPECT_EQ(unreported.selectedRange(), (TextRange{3, 0}));
  EXPECT_EQ(unreported.substring({0, 10}), u"ab鸡");
  EXPECT_EQ(unreported.editsShown(), unreported.editsRecorded());

  TextMirror contradicted;
  contradicted.setSurrounding(u"ab", 2, 2);
  contradicted.recordCommit({}, u"鸡");
  contradicted.setSurrounding(u"xy", 0, 0);
  contradicted.editsApplied();
  EXPECT_EQ(contradicted.selectedRange(), (TextRange{0, 0}));
  EXPECT_EQ(contradicted.substring({0, 10}), u"xy");
}

TEST(TextMirror, CommitsReplaceTheSelectionOrTheCharactersTheirEditDeletes) {
  struct Case {
    const char* name;
    std::int64_t cursor;
    std::int64_t anchor;
    Edit edit;
    TextRange after;
  };
  // The text is "ab😀cd", the emoji two units; "!" is committed.
  const Case cases[] = {
      {"at the caret", 2, 2, {}, {3, 0}},
      {"over the selection", 1, 3, {}, {2, 0}},
      {"over a character before the caret", 3, 3, {-1, 1}, {3, 0}},
      {"over a character after the caret", 2, 2, {0, 1}, {3, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    TextMirror mirror;
    mirror.setSurrounding(u"ab😀cd", c.cursor, c.anchor);
    mirror.recordCommit(c.edit, u"!");
    EXPECT_EQ(mirror.selectionAfterEdits(), c.after);
  }
  // Without a report the commits alone tell where the caret goes, as in a
  // field that was empty; what was there before is still unknown.
  TextMirror mirror;
  EXPECT_FALSE(mirror.selectionAfterEdits().isFound());
  mirror.recordCommit({}, u"()");
  mirror.recordCaretMove(-1);
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{1, 0}));
  EXPECT_FALSE(mirror.selectedRange().isFound());
  mirror.setSurrounding(u"()", 1, 1);
  EXPECT_EQ(mirror.selectionAfterEdits(), (TextRange{1, 0}));
  EXPECT_EQ(mirror.selectedRange(), (TextRange{1, 0}));
}

}  // namespace
}  // namespace tolv::platform
