/*
 * Checks how a candidate picks its shown text, its shortcut number and its equality. A small
 * factory fills in fixed values so that a case spells out just what it varies. Native pages and
 * actions come from fake handles, which lets the equality test build two different pages that hold
 * the same row.
 */
#include "TolvCore/Engine/candidate.h"

#include <cmath>
#include <optional>

#include <gtest/gtest.h>

#include "TolvCore/tests/Engine/fake_owner_handles.h"

namespace tolv::core {
namespace {

namespace Fake = testing::FakeOwnerHandles;

// Candidates made here share the score, consumed length, reading and tokens, so two of them differ
// only by word, origin and display text.
Candidate candidate(std::string word, CandidateOrigin origin = CandidateOrigin::engine(),
                    std::optional<std::string> display = std::nullopt) {
  return Candidate(std::move(word), 0.5, 2, "pin", std::vector<std::string>{"a", "b"}, origin,
                   std::move(display), ChineseRowSource::native);
}

TEST(Candidate, ConstructorLeavesTheNativeFieldsAbsent) {
  const Candidate made = candidate("词");
  EXPECT_FALSE(made.nativeChoiceRow);
  EXPECT_FALSE(made.nativeChoiceAction);
  EXPECT_EQ(made.consumed, 2);
  EXPECT_EQ(made.chineseSource, ChineseRowSource::native);
}

TEST(Candidate, ShowsItsDisplayTextInsteadOfTheWord) {
  EXPECT_EQ(candidate("word").displayText(), "word");
  EXPECT_EQ(candidate("word", CandidateOrigin::phrase(), "shown").displayText(), "shown");
  // The key is the first number given to `mvfSuffix`, here 4. The second, 7, is the one used as
  // the shortcut number.
  EXPECT_EQ(candidate("w", CandidateOrigin::mvfSuffix(4, 7)).suffixKey(), 4);
  EXPECT_EQ(candidate("w").suffixKey(), std::nullopt);
}

// The number normally is the row index plus one, up to 9. A suffix origin brings its own number,
// and an engine word starting with the suffix joiner uses its group unless it is highlighted.
TEST(Candidate, ShortcutNumbers) {
  // ᠶᠢᠨ after the suffix joiner is listed in suffix group 1.
  const std::string groupOneSuffix = "\u202F\u1836\u1822\u1828";
  struct Case {
    const char* name;
    Candidate candidate;
    int pageIndex;
    bool highlighted;
    std::optional<int> number;
  };
  // The same suffix word at index 6 gives 1 when not highlighted and 6 + 1 = 7 when highlighted. A
  // phrase with that text at index 3 gives 4, so the origin matters as well as the text.
  const Case cases[] = {
      {"first row", candidate("a"), 0, false, 1},
      {"ninth row", candidate("a"), 8, false, 9},
      {"tenth row has none", candidate("a"), 9, false, std::nullopt},
      {"suffix origin gives its number", candidate("a", CandidateOrigin::mvfSuffix(2, 5)), 0, true, 5},
      {"suffix origin past the ninth row", candidate("a", CandidateOrigin::mvfSuffix(2, 5)), 12, false, 5},
      {"engine suffix word gives its group", candidate(groupOneSuffix), 6, false, 1},
      {"unlisted suffix word gives none", candidate("\u202Fxyz"), 0, false, std::nullopt},
      {"highlighted suffix word counts rows", candidate(groupOneSuffix), 6, true, 7},
      {"phrase with the joiner counts rows", candidate(groupOneSuffix, CandidateOrigin::phrase()), 3, false,
       4},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.candidate.shortcutNumber(c.pageIndex, c.highlighted), c.number);
  }
}

TEST(Candidate, EqualityComparesFieldsThenNativeRowsButNotActions) {
  const NativeChoicePage page(Fake::newPage(1, {"词", "字"}), Fake::pageFunctions);
  const NativeChoicePage further(Fake::newPage(1, {"字", "词"}), Fake::pageFunctions);

  Candidate withAction = candidate("词");
  withAction.nativeChoiceAction = NativeChoiceAction(Fake::newAction(1, "词"), Fake::actionFunctions);
  EXPECT_EQ(withAction, candidate("词")) << "actions take no part";

  // Rows compare by what they stand for, not by page or position: index 0 of the first page and
  // index 1 of the second are both 词 of query 1, while index 0 of the second is 字.
  Candidate onPage = candidate("词");
  onPage.nativeChoiceRow = NativeChoiceRow{page, 0};
  Candidate onFurtherPage = candidate("词");
  onFurtherPage.nativeChoiceRow = NativeChoiceRow{further, 1};
  Candidate otherRow = candidate("词");
  otherRow.nativeChoiceRow = NativeChoiceRow{further, 0};
  EXPECT_EQ(onPage, onFurtherPage);
  EXPECT_NE(onPage, otherRow);
  EXPECT_NE(onPage, candidate("词")) << "one row absent";

  // NaN is unequal to itself, so a candidate with such a score does not even equal itself.
  Candidate notANumber = candidate("词");
  notANumber.score = std::nan("");
  EXPECT_NE(notANumber, notANumber);

  EXPECT_NE(candidate("w", CandidateOrigin::mvfSuffix(1, 2)),
            candidate("w", CandidateOrigin::mvfSuffix(1, 3)));
  EXPECT_EQ(candidate("w", CandidateOrigin::mvfSuffix(1, 2)),
            candidate("w", CandidateOrigin::mvfSuffix(1, 2)));
  EXPECT_NE(candidate("w", CandidateOrigin::emoji()), candidate("w", CandidateOrigin::english()));
  // Absent tokens differ from present ones.
  Candidate noTokens = candidate("w");
  noTokens.tokens.reset();
  EXPECT_NE(noTokens, candidate("w"));
}

}  // namespace
}  // namespace tolv::core
