/*
 * Drives a Fcitx5ContextClient the way an input method would and compares the queue of WireUpdates
 * it builds up for the add-on. The field's text comes in through mirror() or reportSurrounding,
 * and together with the target range it decides whether a write becomes a commit, a deletion, a
 * forwarded key or nothing. takeUpdates hands the queue over and empties it, so each comparison
 * covers what became ready since the last take. The two tests at the end cover Fcitx5UpdateLog,
 * which numbers batches of updates and keeps them until they are acknowledged.
 */
#include "Platform/InputMethod/fcitx5/fcitx5_context_client.h"

#include <gtest/gtest.h>

#include "Platform/InputMethod/fcitx5/fcitx5_update_log.h"

namespace tolv::platform {
namespace {

using fcitx5::UpdateKind;
using fcitx5::WireUpdate;

// The meaning of `first` and `second` depends on the kind: the caret of a preedit, the offset and
// length of a deletion, the key of a forwarded key.
WireUpdate update(UpdateKind kind, std::string text = {}, std::int32_t first = 0, std::int32_t second = 0) {
  return {static_cast<std::uint32_t>(kind), std::move(text), first, second, 0, {}, {}};
}

class Fcitx5ContextClientTest : public ::testing::Test {
 protected:
  int pending = 0;
  Fcitx5ContextClient client{[this] { ++pending; }};
};

TEST_F(Fcitx5ContextClientTest, ACompositionShowsAsPreeditWithItsCaretInCharactersAndEndsInTheCommit) {
  client.mirror().setSurrounding(u"ab", 2, 2);
  // "😊n": the caret after both characters, three UTF-16 units.
  client.setMarkedText(u"😊n", {3, 0}, TextRange::notFound());
  // Counted in UTF-16 units from the caret at 2: the emoji takes two and "n" one, so the length is
  // 3. The preedit sent over the wire counts characters instead, so its caret is 2.
  EXPECT_EQ(client.markedRange(), (TextRange{2, 3}));
  client.insertText(u"你好", TextRange::notFound());
  const std::vector<WireUpdate> expected{update(UpdateKind::preedit, "😊n", 2),
                                         update(UpdateKind::preedit, ""), update(UpdateKind::commit, "你好")};
  EXPECT_EQ(client.takeUpdates(), expected);
  // Matches the three updates queued, two of them from insertText alone, which clears the preedit
  // before it commits.
  EXPECT_EQ(pending, 3);
  EXPECT_TRUE(client.takeUpdates().empty());
}

TEST_F(Fcitx5ContextClientTest, ReplacingTextBeforeTheCaretDeletesItAroundTheCaretFirst) {
  client.mirror().setSurrounding(u"hello wrld", 10, 10);
  // The range covers "wrld" and ends at the caret. The wire counts from the caret, so start 6 with
  // the caret at 10 becomes offset 6 - 10 = -4, length 4.
  client.insertText(u"world", {6, 4});
  const std::vector<WireUpdate> expected{update(UpdateKind::deleteSurrounding, {}, -4, 4),
                                         update(UpdateKind::commit, "world")};
  EXPECT_EQ(client.takeUpdates(), expected);
}

TEST_F(Fcitx5ContextClientTest, AWriteOverTextThatIsNotAtTheCaretIsLeftOutWhereItWouldHitASelection) {
  client.mirror().setSurrounding(u"abcdef", 1, 4);
  // The range names the "f", away from the selection between 1 and 4. A commit would replace the
  // selected text instead.
  client.insertText(u"x", {5, 1});
  EXPECT_TRUE(client.takeUpdates().empty());
  // Without a selection it goes in at the caret, as typed text would.
  client.mirror().setSurrounding(u"abcdef", 1, 1);
  client.insertText(u"x", {5, 1});
  EXPECT_EQ(client.takeUpdates(), std::vector<WireUpdate>{update(UpdateKind::commit, "x")});
}

TEST_F(Fcitx5ContextClientTest, AnEmptyCompositionPlacedElsewhereMovesTheCaretByForwardedArrows) {
  client.mirror().setSurrounding(u"()", 2, 2);
  // The last range is a position in the field's text: from the caret at 2 to 1 is one step, so one
  // key is forwarded.
  client.setMarkedText({}, {0, 0}, {1, 0});
  const std::vector<WireUpdate> expected{update(UpdateKind::preedit, ""),
                                         update(UpdateKind::forwardKey, {}, 0xff51)};
  EXPECT_EQ(client.takeUpdates(), expected);
}

// A bracket pair is committed and the caret moved back between its marks
// before the application reports the commit, or in a field that never
// reports its text.
TEST_F(Fcitx5ContextClientTest, TheCaretGoesBetweenAPairJustCommittedWhetherTheFieldReportsItsTextOrNot) {
  for (const bool reports : {true, false}) {
    Fcitx5ContextClient field{[] {}};
    if (reports) field.mirror().setSurrounding(u"ab", 2, 2);
    field.insertText(u"（）", TextRange::notFound());
    // Already counts the commit that is still in the queue: with "ab" reported, the caret is at 2
    // + 2 = 4 and the target between the marks is 3.
    const auto caret = field.selectionAfterWrites();
    ASSERT_TRUE(caret.isFound()) << reports;
    field.setMarkedText({}, {0, 0}, {caret.location - 1, 0});
    const std::vector<WireUpdate> expected{update(UpdateKind::commit, "（）"), update(UpdateKind::preedit, ""),
                                           update(UpdateKind::forwardKey, {}, 0xff51)};
    EXPECT_EQ(field.takeUpdates(), expected) << reports;
    EXPECT_EQ(field.selectionAfterWrites(), (TextRange{caret.location - 1, 0}));
  }
}

// The arrow reaches the field after updates sent later; the composition
// typed next shows only once the field reports the caret between the marks.
TEST_F(Fcitx5ContextClientTest, WhatFollowsACaretMoveWaitsUntilTheFieldShowsTheMove) {
  int holds = 0;
  Fcitx5ContextClient field{[] {}, [&holds] { ++holds; }};
  field.mirror().setSurrounding(u"ab", 2, 2);
  field.insertText(u"（）", TextRange::notFound());
  field.setMarkedText({}, {0, 0}, {3, 0});
  field.setMarkedText(u"h", {1, 0}, TextRange::notFound());
  const std::vector<WireUpdate> moved{update(UpdateKind::commit, "（）"), update(UpdateKind::preedit, ""),
                                      update(UpdateKind::forwardKey, {}, 0xff51)};
  EXPECT_EQ(field.takeUpdates(), moved);
  EXPECT_TRUE(field.holdsUpdates());
  EXPECT_EQ(holds, 1);
  // A busy field's late report of its text before the commit shows nothing new.
  field.reportSurrounding(u"ab", 2, 2);
  EXPECT_TRUE(field.holdsUpdates());
  field.reportSurrounding(u"ab（）", 4, 4);
  EXPECT_TRUE(field.takeUpdates().empty()) << "the commit shows, the move does not yet";
  // The caret is now where the move was to put it, which is what lets the waiting preedit go.
  field.reportSurrounding(u"ab（）", 3, 3);
  EXPECT_EQ(field.takeUpdates(), std::vector<WireUpdate>{update(UpdateKind::preedit, "h", 1)});
  EXPECT_FALSE(field.holdsUpdates());

  // A field that never shows the move gets what waits when the host stops waiting.
  field.insertText(u"好（）", TextRange::notFound());
  // The caret was last reported at 3 and the three units just inserted put it at 6, so 5 is again
  // one step back, between the marks.
  field.setMarkedText({}, {0, 0}, {5, 0});
  field.setMarkedText(u"a", {1, 0}, TextRange::notFound());
  // Takes away what was sent before the hold, so that the next take shows only what
  // releaseHeldUpdates lets go.
  field.takeUpdates();
  field.releaseHeldUpdates();
  EXPECT_EQ(field.takeUpdates(), std::vector<WireUpdate>{update(UpdateKind::preedit, "a", 1)});

  // A field that never reports its text takes every update in order.
  Fcitx5ContextClient terminal{[] {}, [&holds] { ++holds; }};
  terminal.insertText(u"（）", TextRange::notFound());
  terminal.setMarkedText({}, {0, 0}, {terminal.selectionAfterWrites().location - 1, 0});
  terminal.setMarkedText(u"h", {1, 0}, TextRange::notFound());
  EXPECT_FALSE(terminal.holdsUpdates());
  EXPECT_EQ(terminal.takeUpdates().back(), update(UpdateKind::preedit, "h", 1));
  // One hold for each of the two caret moves in the reporting field; the terminal's move adds
  // none.
  EXPECT_EQ(holds, 2);
}

TEST_F(Fcitx5ContextClientTest, ACandidateListCarriesItsRowsLabelsPageAndFlags) {
  HostCandidateList list;
  list.candidates = {"你好", "妳好"};
  list.labels = {"1", "2"};
  list.pageSize = 9;
  list.cursor = 1;
  list.cursorVisible = true;
  list.hasMore = true;
  client.showCandidateList(list);
  list.cursorVisible = false;
  list.vertical = true;
  list.hasMore = false;
  // Shown again with other flags before anything is taken: the first update has to keep the flags
  // the list had when it was shown.
  client.showCandidateList(list);
  client.hideCandidateList();
  const auto updates = client.takeUpdates();
  ASSERT_EQ(updates.size(), 3U);
  EXPECT_EQ(updates[0].kind, static_cast<std::uint32_t>(UpdateKind::showCandidates));
  EXPECT_EQ(updates[0].rows, list.candidates);
  EXPECT_EQ(updates[0].labels, list.labels);
  EXPECT_EQ(updates[0].first, 9);
  EXPECT_EQ(updates[0].second, 1);
  EXPECT_EQ(updates[0].flags, fcitx5::kCursorVisible | fcitx5::kMoreRows);
  EXPECT_EQ(updates[1].flags, fcitx5::kVertical);
  EXPECT_EQ(updates[2], update(UpdateKind::hideCandidates));
}

TEST_F(Fcitx5ContextClientTest, FcitxCommitsThePreeditOnlyWhileTheFocusLeavesAndAnEndedContextTakesNothing) {
  EXPECT_FALSE(client.commitsMarkedTextItself());
  client.setHostCommitsMarkedText(true);
  EXPECT_TRUE(client.commitsMarkedTextItself());
  client.setHostCommitsMarkedText(false);
  client.setMarkedText(u"ni", {2, 0}, TextRange::notFound());
  client.preeditTakenByHost();
  EXPECT_FALSE(client.markedRange().isFound());
  // Empties the queue, so that the check after detach sees only what was called after it.
  client.takeUpdates();

  client.detach();
  EXPECT_FALSE(client.speaksTextInput());
  EXPECT_FALSE(client.showsCandidateLists());
  client.insertText(u"x", TextRange::notFound());
  client.showCandidateList({});
  EXPECT_TRUE(client.takeUpdates().empty());
  EXPECT_EQ(client.length(), std::nullopt);
}

TEST(Fcitx5UpdateLog, KeepsWhatTheAddOnHasNotReadInOrderUnderTheSerialOfTheLastCall) {
  Fcitx5UpdateLog log;
  // An empty batch uses up no number either: the first real one below gets sequence 1.
  EXPECT_EQ(log.record({}, 1), nullptr) << "a turn that changed nothing makes no batch";
  log.record({update(UpdateKind::commit, "a")}, 1);
  log.record({update(UpdateKind::commit, "b")}, 2);
  log.record({update(UpdateKind::hideCandidates)}, 2);
  auto kept = log.unacknowledged();
  ASSERT_EQ(kept.size(), 3U);
  EXPECT_EQ(kept[0].sequence, 1U);
  EXPECT_EQ(kept[1].sequence, 2U);
  EXPECT_EQ(kept[1].serial, 2U);
  EXPECT_EQ(kept[1].updates[0].text, "b");
  // Goes by sequence, not by serial. Batches 2 and 3 were both recorded under serial 2, and only
  // batch 2 and those before it are dropped.
  log.acknowledge(2);
  kept = log.unacknowledged();
  ASSERT_EQ(kept.size(), 1U);
  EXPECT_EQ(kept[0].sequence, 3U);
  log.acknowledge(3);
  EXPECT_TRUE(log.unacknowledged().empty());
  log.acknowledge(1);  // an old acknowledgement changes nothing
  // Numbering goes on from 3 although the log is empty, so a late acknowledgement of an old batch
  // cannot be mistaken for one of a new batch.
  EXPECT_EQ(log.record({update(UpdateKind::commit, "c")}, 3)->sequence, 4U);
}

TEST(Fcitx5UpdateLog, AnAddOnThatNeverAnswersCostsAtMostTheCapacity) {
  Fcitx5UpdateLog log;
  for (int turn = 0; turn < 1000; ++turn) log.record({update(UpdateKind::hideCandidates)}, 1);
  const auto kept = log.unacknowledged();
  ASSERT_EQ(kept.size(), Fcitx5UpdateLog::kMostKept);
  // When the log is full the oldest batches go first. With a capacity of 10, say, batches 991 to
  // 1000 would remain.
  EXPECT_EQ(kept.front().sequence, 1000 - Fcitx5UpdateLog::kMostKept + 1);
  EXPECT_EQ(kept.back().sequence, 1000U);
}

}  // namespace
}  // namespace tolv::platform
