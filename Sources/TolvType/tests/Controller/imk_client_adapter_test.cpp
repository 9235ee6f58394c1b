/*
 * Exercises IMKClientAdapter, which turns the session's reads, writes and caret moves into calls
 * on a host's text client, against a scripted field and a client that reports whatever it is told.
 * Positions and lengths are UTF-16 units. Writes answer rejected or unconfirmed, reads answer an
 * empty value or none when the host cannot deliver, and caret moves are handed to a scheduler and
 * check their conditions again when they run.
 */
#include "TolvType/Controller/imk_client_adapter.h"

#include <gtest/gtest.h>

#include "Platform/InputMethod/scripted_text_field.h"
#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::app {
namespace {

using core::HostTextRange;
using core::HostWriteResult;
using platform::TextRange;

// The document has 20 units, digits at 0 to 9 and letters from 10, so a position can be read off
// the text: unit 12 is "c".
class IMKClientAdapterTest : public ::testing::Test {
 protected:
  void SetUp() override { field->setText("0123456789abcdefghij"); }

  platform::ManualScheduler queue;
  // The fixture's pointer is what keeps the field alive; the field uses the queue, which is
  // declared earlier and so destroyed later.
  std::shared_ptr<platform::ScriptedTextField> field = std::make_shared<platform::ScriptedTextField>(queue);
  std::shared_ptr<IMKClientAdapter> adapter = std::make_shared<IMKClientAdapter>(field);
};

// An accepted write is still only unconfirmed, since the adapter's answer does not claim that the
// host applied it. A rejected one must leave the document and the count of insertions as they
// were.
TEST_F(IMKClientAdapterTest, WritesAnswerUnconfirmedOrRejectedAndRejectedWritesSendNothing) {
  struct Case {
    const char* name;
    TextRange selection;
    std::function<HostWriteResult(IMKClientAdapter&)> write;
    HostWriteResult expected;
    const char* text;  // the document afterwards
  };
  const Case cases[] = {
      {"empty insertion",
       {20, 0},
       [](auto& a) { return a.insertText(""); },
       HostWriteResult::rejected,
       "0123456789abcdefghij"},
      {"insertion",
       {2, 0},
       [](auto& a) { return a.insertText("é"); },
       HostWriteResult::unconfirmed,
       "01é23456789abcdefghij"},
      {"empty replacement deletes",
       {20, 0},
       [](auto& a) {
         // Takes out units 10 to 12, "abc". Empty text is thus valid in a replacement, while as an
         // insertion it is rejected.
         return a.replaceText({10, 3}, "");
       },
       HostWriteResult::unconfirmed,
       "0123456789defghij"},
      {"replacement at no location",
       {20, 0},
       [](auto& a) {
         return a.replaceText({HostTextRange::kNotFound, 0}, "x");
       },
       HostWriteResult::rejected,
       "0123456789abcdefghij"},
      {"replacement at a negative location",
       {20, 0},
       [](auto& a) {
         return a.replaceText({-1, 1}, "x");
       },
       HostWriteResult::rejected,
       "0123456789abcdefghij"},
      {"replacement of a negative length",
       {20, 0},
       [](auto& a) {
         return a.replaceText({3, -1}, "x");
       },
       HostWriteResult::rejected,
       "0123456789abcdefghij"},
      {"negative count before the caret",
       {5, 0},
       [](auto& a) { return a.replaceBeforeCursor(-1, "x"); },
       HostWriteResult::rejected,
       "0123456789abcdefghij"},
      {"nothing before the caret is an insertion",
       {5, 0},
       [](auto& a) { return a.replaceBeforeCursor(0, "x"); },
       HostWriteResult::unconfirmed,
       "01234x56789abcdefghij"},
      {"two before the caret",
       {5, 0},
       [](auto& a) { return a.replaceBeforeCursor(2, "xy"); },
       HostWriteResult::unconfirmed,
       "012xy56789abcdefghij"},
      {"two before the caret with a selection",
       {5, 2},
       [](auto& a) { return a.replaceBeforeCursor(2, "x"); },
       HostWriteResult::rejected,
       "0123456789abcdefghij"},
      {"two before a caret at 1",
       {1, 0},
       [](auto& a) { return a.replaceBeforeCursor(2, "x"); },
       HostWriteResult::rejected,
       "0123456789abcdefghij"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setText("0123456789abcdefghij");
    field->select(c.selection);
    // Taken after the text and selection are set, so the difference below comes from the write
    // under test.
    const auto before = field->insertions().size();
    EXPECT_EQ(c.write(*adapter), c.expected);
    EXPECT_EQ(field->text(), c.text);
    EXPECT_EQ(field->insertions().size() - before, c.expected == HostWriteResult::rejected ? 0u : 1u);
  }
}

// A host that reports whatever selection and marked range it is given,
// also a caret outside its marked text, as real hosts may.
class ReportingClient final : public platform::InputMethodClient {
 public:
  // "MM" at units 10 and 11 stands for the marked text; whether it counts as marked depends on the
  // range in `marked`.
  std::u16string document = u"0123456789MMcdefghij";
  TextRange selection{0, 0};
  TextRange marked = TextRange::notFound();

  bool speaksTextInput() const override { return true; }
  // Writes are dropped, so the document stays the same and one client can serve a whole table of
  // reads.
  void insertText(std::u16string_view, TextRange) override {}
  void setMarkedText(std::u16string_view, TextRange, TextRange) override {}
  TextRange selectedRange() const override { return selection; }
  TextRange markedRange() const override { return marked; }
  std::optional<std::int64_t> length() const override { return static_cast<std::int64_t>(document.size()); }
  std::optional<std::u16string> substring(TextRange range) const override {
    // substr shortens a length that runs past the end but throws std::out_of_range for a start
    // beyond it, so a caller must not pass an unknown place on as a location.
    return document.substr(static_cast<std::size_t>(range.location), static_cast<std::size_t>(range.length));
  }
  platform::ScreenRect firstRect(TextRange) const override { return {}; }
  CharacterHit characterIndex(platform::ScreenPoint) const override { return {}; }
  std::string applicationIdentifier() const override { return {}; }
};

// The marked text is the composition itself and must not be read back as context. With the caret
// at 12 and {10, 2} marked, five units are counted back from 10, giving units 5 to 9. With the
// caret at 13, outside the marked range, they are counted from 13 and include "MM".
TEST(IMKClientAdapterReads, TextBeforeTheCursorStopsWhereTheCompositionHoldingTheCaretBegins) {
  struct Case {
    const char* name;
    TextRange caret;
    TextRange marked;
    int maxLength;
    const char* expected;
  };
  const Case cases[] = {
      {"caret at the end of the marked text", {12, 0}, {10, 2}, 5, "56789"},
      {"caret inside the marked text", {11, 0}, {10, 2}, 50, "0123456789"},
      {"caret past the marked text", {13, 0}, {10, 2}, 5, "89MMc"},
      {"nothing marked", {12, 0}, TextRange::notFound(), 5, "789MM"},
      {"fewer units than asked", {3, 0}, TextRange::notFound(), 9, "012"},
      {"nothing asked", {3, 0}, TextRange::notFound(), 0, ""},
      {"caret at the start", {0, 0}, TextRange::notFound(), 9, ""},
      {"caret unknown", TextRange::notFound(), TextRange::notFound(), 9, ""},
  };
  auto client = std::make_shared<ReportingClient>();
  auto adapter = std::make_shared<IMKClientAdapter>(client);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    client->selection = c.caret;
    client->marked = c.marked;
    EXPECT_EQ(adapter->textBeforeCursor(c.maxLength), c.expected);
  }
}

// Some hosts report the marked text's start for every place in it: the caret
// inside it is found from the width of the text before it, in a font of the
// line's height.
TEST_F(IMKClientAdapterTest, TheCaretInMarkedTextAHostPlacesAtItsStartIsAsFarRightAsTheTextBeforeIt) {
  field->caretRect = {100, 200, 1, 20};
  adapter->setMarkedText("nihao");  // units 20 to 25, the caret at their end
  EXPECT_EQ(adapter->firstRect({25, 0}), QRectF(100, 200, 1, 20)) << "a host that follows the caret";

  field->placesMarkedAtStart = true;
  // Units 20, 22 and 25 lie before, inside and after "nihao". The host now gives the same
  // rectangle for them, so the growing x values come from the adapter's own measuring.
  const QRectF start = adapter->firstRect({20, 0});
  const QRectF inside = adapter->firstRect({22, 0});
  const QRectF end = adapter->firstRect({25, 0});
  EXPECT_EQ(start, QRectF(100, 200, 1, 20));
  EXPECT_GT(inside.x(), start.x());
  EXPECT_GT(end.x(), inside.x());
  // Only x is shifted; the line's top and height stay as the host reported them.
  EXPECT_EQ(end.y(), 200);
  EXPECT_EQ(end.height(), 20);
  EXPECT_EQ(adapter->firstRect({10, 0}), start) << "before the marked text";
  field->caretRect = {100, 200, 1, 40};
  // The font follows the line's height, so 40 in place of 20 doubles the offset. The tolerance of
  // one leaves room for glyph widths that do not scale exactly.
  EXPECT_NEAR(adapter->firstRect({25, 0}).x() - 100, 2 * (end.x() - 100), 1.0)
      << "twice the line, twice the width";
}

// Near the end {18, 5} has just "ij" left and answers none, so a caller never takes a short piece
// for the range it asked for. A range of length zero needs no units and gives "" even at 25, past
// the end; a negative or unknown location still gives none.
TEST_F(IMKClientAdapterTest, ReadsAnswerNoneWhenTheHostGivesFewerUnitsThanAsked) {
  EXPECT_EQ(adapter->textUTF16({18, 2}), "ij");
  EXPECT_EQ(adapter->textUTF16({18, 5}), std::nullopt);
  EXPECT_EQ(adapter->utf16Units({19, 2}), std::nullopt);
  EXPECT_EQ(adapter->utf16Units({0, 2}), (std::vector<std::uint16_t>{'0', '1'}));
  EXPECT_EQ(adapter->textUTF16({25, 0}), "");
  EXPECT_EQ(adapter->textUTF16({-1, 1}), std::nullopt);
  EXPECT_EQ(adapter->textUTF16({HostTextRange::kNotFound, 0}), std::nullopt);
  EXPECT_EQ(adapter->lengthUTF16(), 20);
}

// These reads take a maximum, not an exact range, and so shorten where textUTF16 refuses. Text
// after the cursor starts behind the selection: for {16, 2} that is unit 18, and ten units asked
// become the two that remain.
TEST_F(IMKClientAdapterTest, TextAfterTheCursorAndTheSelectionStayInsideTheDocument) {
  field->select({16, 2});
  EXPECT_TRUE(adapter->hasSelection());
  EXPECT_EQ(adapter->selectionUTF16(), (HostTextRange{16, 2}));
  EXPECT_EQ(adapter->textAfterCursor(10), "ij");
  EXPECT_EQ(adapter->selectedText(10), "gh");
  EXPECT_EQ(adapter->selectedText(1), "g");
  field->select({20, 0});
  EXPECT_FALSE(adapter->hasSelection());
  EXPECT_EQ(adapter->textAfterCursor(10), "");
  EXPECT_EQ(adapter->selectedText(10), "");
}

TEST_F(IMKClientAdapterTest, MarkedTextKeepsTheCaretAtItsEndAndUnmarkingClearsIt) {
  field->select({10, 0});
  adapter->setMarkedText("ab");
  EXPECT_EQ(field->rendering(), "0123456789[ab|]abcdefghij");
  EXPECT_EQ(adapter->selectionUTF16(), (HostTextRange{12, 0}));
  // Unmarking removes "ab" instead of leaving it in the document as committed text.
  adapter->unmarkText();
  EXPECT_EQ(field->text(), "0123456789abcdefghij");
  // A client that is there but has nothing marked answers a range at kNotFound; nullopt is the
  // answer for a client that is gone.
  EXPECT_EQ(adapter->markedUTF16(), (HostTextRange{HostTextRange::kNotFound, 0}));
}

// Runs the same checks on a field that was destroyed and on one that exists but is disconnected.
TEST_F(IMKClientAdapterTest, AGoneOrSilentClientGivesTheUnavailableAnswersAndTouchesNothing) {
  for (const bool destroyed : {false, true}) {
    SCOPED_TRACE(destroyed ? "destroyed" : "disconnected");
    auto host = std::make_shared<platform::ScriptedTextField>(queue);
    host->setText("abc");
    auto gone = std::make_shared<IMKClientAdapter>(host);
    // This scheduler accepts any move, so the refusal from nudgeCaret below is due to the client
    // and not to a missing scheduler.
    gone->scheduleCaretMove = [](IMKClientAdapter::CaretMove) { return true; };
    if (destroyed) {
      // isUsable turns false after this just because the adapter does not keep its client alive.
      host.reset();
    } else {
      host->disconnect();
    }
    EXPECT_FALSE(gone->isUsable());
    EXPECT_EQ(gone->insertText("x"), HostWriteResult::rejected);
    EXPECT_EQ(gone->replaceText({0, 1}, "x"), HostWriteResult::rejected);
    EXPECT_EQ(gone->replaceBeforeCursor(1, "x"), HostWriteResult::rejected);
    EXPECT_EQ(gone->textBeforeCursor(5), "");
    EXPECT_EQ(gone->textAfterCursor(5), "");
    EXPECT_FALSE(gone->nudgeCaret(-1, nullptr));
    EXPECT_FALSE(gone->hasSelection());
    EXPECT_EQ(gone->selectionUTF16(), std::nullopt);
    EXPECT_EQ(gone->markedUTF16(), std::nullopt);
    EXPECT_EQ(gone->lengthUTF16(), std::nullopt);
    EXPECT_EQ(gone->textUTF16({0, 1}), std::nullopt);
    EXPECT_EQ(gone->applicationIdentifier(), std::nullopt);
    if (host) {
      EXPECT_TRUE(host->insertions().empty());
      EXPECT_EQ(host->text(), "abc");
    }
  }
}

// Replaces the scheduler with one that stores the move. Nothing happens until run() is called, so
// a test can change the caret or the state between asking for a move and carrying it out.
class CaretNudgeTest : public IMKClientAdapterTest {
 protected:
  void SetUp() override {
    IMKClientAdapterTest::SetUp();
    adapter->scheduleCaretMove = [this](IMKClientAdapter::CaretMove move) {
      scheduled = std::move(move);
      return true;
    };
  }
  // Runs the scheduled move as the controller would, expecting `expected`.
  void run(HostTextRange expected, bool current = true) {
    ASSERT_TRUE(scheduled);
    // The move gets the expected caret and a question it can ask as it runs, whether the move is
    // still current; either can stop it.
    scheduled(expected, [current] { return current; });
  }

  IMKClientAdapter::CaretMove scheduled;
  int afterMoves = 0;
};

// A move that would end before the start is dropped, not shortened: -5 from 2 leaves the caret at
// 2, not at 0. The callback runs just for moves that were carried out.
TEST_F(CaretNudgeTest, MovesTheCaretOnlyWhereItWasExpectedAndNeverBeforeTheStart) {
  struct Case {
    const char* name;
    std::int64_t delta;
    TextRange caret;         // where the host's caret is when the move runs
    HostTextRange expected;  // where the move expects it
    bool current;
    TextRange after;
    int afterMoves;
  };
  const Case cases[] = {
      {"back into a pair", -1, {12, 0}, {12, 0}, true, {11, 0}, 1},
      {"forward", 2, {12, 0}, {12, 0}, true, {14, 0}, 1},
      {"the user clicked elsewhere", -1, {3, 0}, {12, 0}, true, {3, 0}, 0},
      {"a selection appeared", -1, {12, 1}, {12, 0}, true, {12, 1}, 0},
      {"before the document start", -5, {2, 0}, {2, 0}, true, {2, 0}, 0},
      {"no longer current", -1, {12, 0}, {12, 0}, false, {12, 0}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    afterMoves = 0;
    // Cleared so that run() fails when nudgeCaret schedules nothing, instead of repeating the
    // previous case's move.
    scheduled = nullptr;
    field->select(c.caret);
    // True means that the move was scheduled, not that the caret will move; cases that end without
    // a move answer true as well.
    EXPECT_TRUE(adapter->nudgeCaret(c.delta, [this] { ++afterMoves; }));
    run(c.expected, c.current);
    EXPECT_EQ(field->selectedRange(), c.after);
    EXPECT_EQ(afterMoves, c.afterMoves);
  }
}

// A delta of zero is refused although a scheduler is set; after that, a scheduler that declines
// and an empty one give the same answer.
TEST_F(CaretNudgeTest, IsRefusedWithoutAMoveOrAScheduler) {
  EXPECT_FALSE(adapter->nudgeCaret(0, nullptr));
  adapter->scheduleCaretMove = [](IMKClientAdapter::CaretMove) { return false; };
  EXPECT_FALSE(adapter->nudgeCaret(-1, nullptr));
  adapter->scheduleCaretMove = nullptr;
  EXPECT_FALSE(adapter->nudgeCaret(-1, nullptr));
}

TEST_F(CaretNudgeTest, AMoveOutlivingItsAdapterDoesNothing) {
  field->select({12, 0});
  ASSERT_TRUE(adapter->nudgeCaret(-1, [this] { ++afterMoves; }));
  auto move = std::move(scheduled);
  adapter.reset();
  // The caret is where the move expects it and the move is called current, so the missing adapter
  // is the one thing that can stop it.
  move({12, 0}, [] { return true; });
  EXPECT_EQ(field->selectedRange(), (TextRange{12, 0}));
  EXPECT_EQ(afterMoves, 0);
}

}  // namespace
}  // namespace tolv::app
