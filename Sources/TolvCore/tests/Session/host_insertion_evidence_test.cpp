/*
 * Checks the prediction made just before a write of where the caret will be, how long the document
 * will be, and which UTF-16 units will surround the new text. Capture has to run before the write;
 * isConfirmed later compares the prediction with the host. Where no reliable prediction can be
 * made, capture yields nothing.
 */
#include "TolvCore/Session/host_insertion_evidence.h"

#include <string>

#include <gtest/gtest.h>

#include <QString>

#include "TolvCore/tests/Session/session_fakes.h"

namespace tolv::core {
namespace {

using testing::ScriptedTextClient;

// Host positions count UTF-16 units, so the expected text is compared in the same unit: "你" is
// one, "😀" is two. The units are copied out because the QString ends with this function.
std::vector<std::uint16_t> units(std::string_view text) {
  const QString q = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  return {q.utf16(), q.utf16() + q.size()};
}

struct CaptureCase {
  const char* name;
  std::string document;
  HostTextRange selection;
  std::optional<std::string> marked;  // marked text typed over the selection
  std::int64_t replacing;
  std::string text;
  // The evidence expected; none without a caret.
  std::optional<std::int64_t> caretAfter;
  std::int64_t lengthAfter = 0;
  HostTextRange range;
  std::string expected;
};

TEST(HostInsertionEvidence, CapturesWhatTheHostMustShowAfterTheWrite) {
  const std::string hundred(100, 'a');
  // With 200 units and the caret at 100, the window starts at 100 - 64 = 36 and spans 64 + 1 + 64
  // = 129 units; the caret ends at 101 and the length at 201. Near an edge that side is simply
  // shorter: from 80 of 100, 20 units remain behind. Replacing the "c" of "abc" with "c" gives no
  // evidence, because the host would look the same whether or not it was written.
  const CaptureCase cases[] = {
      {"plain insertion", "hello world", {5, 0}, {}, 0, "X", 6, 12, {0, 12}, "helloX world"},
      {"64 units are kept on each side",
       hundred + hundred,
       {100, 0},
       {},
       0,
       "X",
       101,
       201,
       {36, 129},
       std::string(64, 'a') + "X" + std::string(64, 'a')},
      {"near the end there is less after",
       hundred,
       {80, 0},
       {},
       0,
       "X",
       81,
       101,
       {16, 85},
       std::string(64, 'a') + "X" + std::string(20, 'a')},
      {"near the start there is less before",
       hundred,
       {3, 0},
       {},
       0,
       "X",
       4,
       101,
       {0, 68},
       "aaaX" + std::string(64, 'a')},
      {"units before the caret are replaced", "hello", {5, 0}, {}, 2, "X", 4, 4, {0, 4}, "helX"},
      {"the marked text is replaced", "ab", {2, 0}, "ni", 0, "你", 3, 3, {0, 3}, "ab你"},
      {"the selection is replaced", "abcdef", {1, 3}, {}, 0, "Z", 2, 4, {0, 4}, "aZef"},
      {"a character outside the basic plane counts two", "ab", {2, 0}, {}, 0, "😀", 4, 4, {0, 4}, "ab😀"},
      {"replacing with text selected", "abcdef", {2, 2}, {}, 1, "Z", {}, 0, {}, ""},
      {"replacing with text marked", "ab", {2, 0}, "ni", 1, "Z", {}, 0, {}, ""},
      {"replacing more than lies before the caret", "ab", {2, 0}, {}, 3, "Z", {}, 0, {}, ""},
      {"a write that would change nothing", "abc", {3, 0}, {}, 1, "c", {}, 0, {}, ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    platform::ManualScheduler queue;
    auto client = std::make_shared<ScriptedTextClient>(queue);
    client->setText(c.document);
    client->select(c.selection);
    // Marking comes after selecting because the marked text goes in at the selection. "ni" behind
    // "ab" makes four units, and writing "你" in its place leaves three.
    if (c.marked) client->setMarkedText(*c.marked);
    const auto evidence = HostInsertionEvidence::capture(client, c.text, c.replacing, 7);
    if (!c.caretAfter) {
      EXPECT_FALSE(evidence);
      continue;
    }
    ASSERT_TRUE(evidence);
    EXPECT_EQ(evidence->caret, *c.caretAfter);
    EXPECT_EQ(evidence->length, c.lengthAfter);
    EXPECT_EQ(evidence->range, c.range);
    EXPECT_EQ(evidence->expected, units(c.expected));
    EXPECT_EQ(evidence->editorSession, 7u);
  }
}

TEST(HostInsertionEvidence, HostsThatCannotReportFaithfullyGiveNone) {
  platform::ManualScheduler queue;
  auto client = std::make_shared<ScriptedTextClient>(queue);
  client->setText("hello");

  // Each fault is switched on alone and off again before the next, so every refusal has a single
  // cause.
  client->reportsState = false;
  EXPECT_FALSE(HostInsertionEvidence::capture(client, "X", 0, 1));
  client->reportsState = true;

  client->truncatesUnitReads = true;
  EXPECT_FALSE(HostInsertionEvidence::capture(client, "X", 0, 1));
  client->truncatesUnitReads = false;

  // The user types while the host is being read.
  client->duringUnitsRead = [&] {
    client->duringUnitsRead = nullptr;
    client->typeAt(0, "z");
  };
  EXPECT_FALSE(HostInsertionEvidence::capture(client, "X", 0, 1));
  // The same client gives evidence once nothing changes during the read, so the refusal above came
  // from the edit and not from the text or caret.
  EXPECT_TRUE(HostInsertionEvidence::capture(client, "X", 0, 1));
}

TEST(HostInsertionEvidence, IsConfirmedOnlyByTheSameHostShowingExactlyTheWrite) {
  platform::ManualScheduler queue;
  auto client = std::make_shared<ScriptedTextClient>(queue);
  auto other = std::make_shared<ScriptedTextClient>(queue);
  client->setText("hello world");
  client->placeCaret(5);
  const auto evidence = HostInsertionEvidence::capture(client, "X", 0, 3).value();
  EXPECT_FALSE(evidence.isConfirmed(client, 3)) << "not written yet";

  client->insertText("X");
  // The other client gets the same text and caret, so only its identity can make the check fail.
  other->setText(client->text());
  other->placeCaret(6);
  EXPECT_TRUE(evidence.isConfirmed(client, 3));
  EXPECT_FALSE(evidence.isConfirmed(client, 4)) << "another editor session";
  EXPECT_FALSE(evidence.isConfirmed(other, 3)) << "another client with the same text";
  EXPECT_FALSE(evidence.isConfirmed(nullptr, 3));

  client->placeCaret(2);
  EXPECT_FALSE(evidence.isConfirmed(client, 3)) << "caret elsewhere";
  client->placeCaret(6);
  // Unit 11 lies inside the remembered window of 0 to 12, and the document grows to 13 units where
  // 12 were predicted.
  client->typeAt(11, "!");
  EXPECT_FALSE(evidence.isConfirmed(client, 3)) << "an edit after the text";
}

}  // namespace
}  // namespace tolv::core
