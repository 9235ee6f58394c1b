/*
 * Checks the scripted text field that stands in for an application in input method tests. Text
 * goes in through `insertText` and `setMarkedText`, and `rendering` shows the result with | for
 * the caret, [ ] around marked text and < > around a selection. Insertions may wait on the
 * `ManualScheduler`, so a test sees those after `runPending`. Ranges are a location and a length
 * in UTF-16 units.
 */
#include "Platform/InputMethod/scripted_text_field.h"

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::platform {
namespace {

using Delivery = ScriptedTextField::Delivery;

class ScriptedTextFieldTest : public ::testing::Test {
 protected:
  ManualScheduler queue;
  // Declared after `queue` because it is built from it; members are destroyed in reverse order, so
  // the queue also outlives the field.
  ScriptedTextField field{queue};
};

TEST_F(ScriptedTextFieldTest, MarkedTextShowsAtOnceAndAnInsertionReplacesIt) {
  field.setText("ab");
  // The selection counts from the start of the marked text, not of the document: the marked text
  // starts at 2, so {1, 0} puts the caret at 3.
  field.setMarkedText(u"xyz", {1, 0}, TextRange::notFound());
  EXPECT_EQ(field.rendering(), "ab[x|yz]");
  EXPECT_EQ(field.markedRange(), (TextRange{2, 3}));
  EXPECT_EQ(field.selectedRange(), (TextRange{3, 0}));
  field.insertText(u"X", TextRange::notFound());
  EXPECT_EQ(field.rendering(), "abX|");
  EXPECT_EQ(field.insertions(), (std::vector<std::string>{"X"}));
}

TEST_F(ScriptedTextFieldTest, InsertionsLandWhenTheHostSaysSo) {
  struct Case {
    const char* name;
    Delivery delivery;
    const char* rightAway;
    const char* afterATurn;
  };
  for (const auto& c : {Case{"immediate", Delivery::immediate, "a好|", "a好|"},
                        Case{"next turn", Delivery::nextTurn, "a|", "a好|"},
                        Case{"never", Delivery::never, "a|", "a|"}}) {
    SCOPED_TRACE(c.name);
    ScriptedTextField host(queue);
    host.setText("a");
    host.delivery = c.delivery;
    host.insertText(u"好", TextRange::notFound());
    EXPECT_EQ(host.rendering(), c.rightAway);
    queue.runPending();
    EXPECT_EQ(host.rendering(), c.afterATurn);
    // The call is recorded even when the text does not land, so a test can tell what was sent from
    // what arrived.
    EXPECT_EQ(host.insertions(), (std::vector<std::string>{"好"}));
  }
}

TEST_F(ScriptedTextFieldTest, ALaterTurnInsertionForAFieldThatIsGoneDoesNothing) {
  {
    ScriptedTextField host(queue);
    host.delivery = Delivery::nextTurn;
    host.insertText(u"x", TextRange::notFound());
  }
  // The delayed insertion is still queued and still runs, hence the 1; it must notice that its
  // field has been destroyed and leave it alone.
  EXPECT_EQ(queue.runPending(), 1);
}

TEST_F(ScriptedTextFieldTest, ReplacementRangesAndEmptyMarkedTextPlaceTheCaret) {
  field.setText("hello");
  field.insertText(u"J", {0, 1});
  EXPECT_EQ(field.rendering(), "J|ello");
  // With nothing to mark and an empty range to replace, all that remains is the caret moving to 4.
  field.setMarkedText(u"", {0, 0}, {4, 0});
  EXPECT_EQ(field.rendering(), "Jell|o");
  field.insertText(u"?", {9, 1});  // outside the document: ignored
  EXPECT_EQ(field.text(), "Jello");
}

TEST_F(ScriptedTextFieldTest, ReadsCountUtf16UnitsAndStopAtTheEnd) {
  // The emoji takes two units, 1 and 2, so "b" is at 3 and the length is 4. A read that starts
  // inside is cut at the end, as {3, 5} gives "b", while one starting at 5 has no answer.
  field.setText("a😀b");
  EXPECT_EQ(field.length(), 4);
  EXPECT_EQ(field.substring({1, 2}), u"😀");
  EXPECT_EQ(field.substring({3, 5}), u"b");
  EXPECT_EQ(field.substring({5, 1}), std::nullopt);
  EXPECT_EQ(field.substring(TextRange::notFound()), std::nullopt);
}

// `reportsState` hides what the field would answer, and setting it back restores that. After
// `disconnect` writes are dropped as well, and not even recorded as insertions.
TEST_F(ScriptedTextFieldTest, AFieldThatReportsNothingOrDisconnectedAnswersUnknown) {
  field.setText("abc");
  field.reportsState = false;
  EXPECT_FALSE(field.selectedRange().isFound());
  EXPECT_FALSE(field.markedRange().isFound());
  EXPECT_EQ(field.length(), std::nullopt);
  field.reportsState = true;
  field.disconnect();
  EXPECT_FALSE(field.speaksTextInput());
  field.insertText(u"x", TextRange::notFound());
  EXPECT_EQ(field.text(), "abc");
  EXPECT_TRUE(field.insertions().empty());
  EXPECT_EQ(field.substring({0, 1}), std::nullopt);
}

TEST_F(ScriptedTextFieldTest, RenderingShowsASelection) {
  field.setText("abcd");
  field.select({1, 2});
  EXPECT_EQ(field.rendering(), "a<bc>d");
  field.insertText(u"X", TextRange::notFound());
  EXPECT_EQ(field.rendering(), "aX|d");
}

}  // namespace
}  // namespace tolv::platform
