/*
 * Runs dictations against a scripted field and checks that partial texts appear as marked text,
 * that the final text is committed once, and that a dictation ends as soon as the client is no
 * longer as it left it. A dictation starts from the target of the owning controller, takes any
 * number of updates and is closed by one finish; after that, or after a refused update, it writes
 * nothing more. The results are read from the field's rendering, its write records and the log.
 */
#include <functional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvType/Controller/active_client_dictation.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using core::HostWriteResult;
using platform::TextRange;

// Gives each test a connected and activated field, so that there is a target to dictate into.
class DictationTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    settings->setInputLanguage(core::Language::mnCyrl);
    queue.runPending();
    id = connect(field);
    server->activate(id);
  }
  // Returns null both when no controller offers a target and when the target refuses a dictation,
  // so a null result alone does not tell which it was.
  std::unique_ptr<ActiveClient::Dictation> start() {
    // Reading the log also removes the lines read. The result is dropped here so that later
    // matches see only this dictation's lines.
    logged("Dictation");
    const auto target = active.inputTarget();
    return target ? ActiveClient::Dictation::start(*target) : nullptr;
  }

  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
};

TEST_F(DictationTest, PartialTextsReplaceEachOtherAsMarkedTextAndTheFinalTextIsCommitted) {
  auto dictation = start();
  ASSERT_NE(dictation, nullptr);
  EXPECT_EQ(dictation->original(), "");
  EXPECT_TRUE(dictation->update("你"));
  // In a rendering the brackets enclose the marked text and the bar is the caret.
  EXPECT_EQ(field->rendering(), "[你|]");
  EXPECT_TRUE(dictation->update("你好"));
  EXPECT_EQ(field->rendering(), "[你好|]");
  EXPECT_EQ(dictation->finish("你好"), HostWriteResult::accepted);
  EXPECT_EQ(field->rendering(), "你好|");
  EXPECT_TRUE(dictation->ended());
  // The pairs are location and length. After two characters the caret is at {2, 0} and the marked
  // text spans {0, 2}.
  EXPECT_EQ(logged("Dictation"), (std::vector<std::string>{
                                     "Dictation marked confirmed length=1 selection={1, 0} marked={0, 1}",
                                     "Dictation marked confirmed length=2 selection={2, 0} marked={0, 2}",
                                     "Dictation finish confirmed length=2",
                                 }));
  EXPECT_FALSE(dictation->update("你好吗")) << "an ended dictation refuses";
  EXPECT_EQ(dictation->finish("你好吗"), HostWriteResult::rejected);
  EXPECT_EQ(field->text(), "你好");
}

TEST_F(DictationTest, TheSelectionIsReplacedAndFinishingWithTheOriginalPutsItBack) {
  field->setText("Сайн байна уу");
  // "Сайн " takes five units, so location 5 with length 5 selects exactly "байна".
  field->select({5, 5});
  auto dictation = start();
  ASSERT_NE(dictation, nullptr);
  EXPECT_EQ(dictation->original(), "байна");
  EXPECT_TRUE(dictation->update("hello"));
  EXPECT_EQ(field->rendering(), "Сайн [hello|] уу");
  // The first update has already replaced the selection, so giving up means writing the original
  // back as the final text. The caret ends behind the word; the selection itself is not restored.
  EXPECT_EQ(dictation->finish(dictation->original()), HostWriteResult::accepted);
  EXPECT_EQ(field->rendering(), "Сайн байна| уу");
}

TEST_F(DictationTest, UnchangedOrEmptyTextWritesNothing) {
  auto dictation = start();
  ASSERT_NE(dictation, nullptr);
  EXPECT_TRUE(dictation->update(""));
  EXPECT_EQ(field->markedWrites(), 0);
  EXPECT_TRUE(dictation->update("你"));
  const int writes = field->markedWrites();
  EXPECT_TRUE(dictation->update("你"));
  EXPECT_EQ(field->markedWrites(), writes);

  // Empty text is skipped only while nothing is shown. Here it has to remove the marked "你", and
  // finishing with nothing then inserts nothing.
  EXPECT_TRUE(dictation->update("")) << "the partial text shrank to nothing";
  EXPECT_EQ(field->rendering(), "|");
  EXPECT_EQ(dictation->finish(""), HostWriteResult::accepted);
  EXPECT_TRUE(field->insertions().empty());
}

TEST_F(DictationTest, AnyChangeByTheUserEndsTheDictationAndLeavesTheClientAlone) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    std::string stage;
  };
  // Each case starts with "你好" shown and the caret at {2, 0}. The first three fail on a different
  // selection, for instance {3, 0} after typing x, and the last because the target is no longer
  // the current one.
  const Case cases[] = {
      {"the user moves the caret",
       [this] {
         field->select({1, 0});
       },
       "Dictation update rejected stage=selection expected={2, 0} actual={1, 0}"},
      {"the user types", [this] { field->setText("你好x"); },
       "Dictation update rejected stage=selection expected={2, 0} actual={3, 0}"},
      {"the user selects the dictated text",
       [this] {
         field->select({0, 2});
       },
       "Dictation update rejected stage=selection expected={2, 0} actual={0, 2}"},
      {"the user goes to another field",
       [this] {
         std::shared_ptr<platform::ScriptedTextField> other;
         server->activate(connect(other));
       },
       "Dictation update rejected stage=target ended=false current=false"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Activated anew each round, because a case may leave another field as the owner.
    server->activate(id);
    field->setText("");
    auto dictation = start();
    ASSERT_NE(dictation, nullptr);
    ASSERT_TRUE(dictation->update("你好"));
    logged("Dictation");
    c.meanwhile();
    // Taken after the user's change, so the comparison at the end proves that neither the refused
    // update nor the refused finish altered the field.
    const std::string shown = field->rendering();
    EXPECT_FALSE(dictation->update("你好吗"));
    EXPECT_EQ(logged("Dictation"), std::vector<std::string>{c.stage});
    EXPECT_TRUE(dictation->ended());
    EXPECT_EQ(dictation->finish("你好吗"), HostWriteResult::rejected);
    EXPECT_EQ(field->rendering(), shown);
    EXPECT_TRUE(field->insertions().empty());
  }
}

TEST_F(DictationTest, ARepeatedTextStillChecksTheClient) {
  auto dictation = start();
  ASSERT_NE(dictation, nullptr);
  ASSERT_TRUE(dictation->update("你"));
  field->select({0, 0});
  // Repeating a text writes nothing, yet the client has to be checked before that shortcut is
  // taken; otherwise a moved caret would go unnoticed.
  EXPECT_FALSE(dictation->update("你"));
}

TEST_F(DictationTest, EditedUnitsUnderAnUnchangedSelectionEndTheDictation) {
  field->setText("Сайн байна");
  field->select({0, 4});
  auto dictation = start();
  ASSERT_NE(dictation, nullptr);
  // Only the fourth letter differs and the same range is selected again, so the selection check
  // passes and the comparison of the text itself must catch the edit.
  field->setText("Сайх байна");
  field->select({0, 4});
  EXPECT_FALSE(dictation->update("hello"));
  EXPECT_EQ(logged("Dictation"), std::vector<std::string>{"Dictation update rejected stage=ownedState"});
  EXPECT_EQ(field->text(), "Сайх байна");
}

TEST_F(DictationTest, NoDictationStartsWhereItCouldNotPutTheClientBack) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"another composition shows",
       [this] {
         field->setMarkedText(u"ab", {2, 0}, TextRange::notFound());
       }},
      {"a lone surrogate is selected",
       [this] {
         // A lone surrogate has no valid UTF-8 form, so the selected unit could not be kept as the
         // original text and written back.
         field->insertText(u"a\xD800", TextRange::notFound());
         field->select({1, 1});
       }},
      {"the client cannot tell its state", [this] { field->reportsState = false; }},
      {"no client owns the panels", [this] { server->disconnect(id); }},
  };
  // The order matters: the last case disconnects the client for good, while the others are undone
  // by the two resets below.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setText("");
    field->reportsState = true;
    c.prepare();
    EXPECT_EQ(start(), nullptr);
  }
}

TEST_F(DictationTest, AFinalWriteTheHostDoesNotShowIsUnconfirmed) {
  field->delivery = platform::ScriptedTextField::Delivery::never;
  auto dictation = start();
  ASSERT_NE(dictation, nullptr);
  ASSERT_TRUE(dictation->update("你好"));
  // The text was sent but never appeared, which is reported apart from a rejection: sending it
  // again could enter it twice.
  EXPECT_EQ(dictation->finish("你好"), HostWriteResult::unconfirmed);
  EXPECT_EQ(field->insertions(), std::vector<std::string>{"你好"});
}

}  // namespace
}  // namespace tolv::app::testing
