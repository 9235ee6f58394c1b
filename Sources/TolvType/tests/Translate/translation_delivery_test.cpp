/*
 * Checks how a translation is written back over the text that was selected in another application.
 * A destination is captured from the active client while that application is in front, and
 * delivering to it asks for the application's activation, waits out a fixed delay and then checks
 * the request, the client and the foreground again before writing. The outcome arrives twice, as
 * the completion's answer and as one log line. Text field, focus and task queue are scripted, so
 * the tests can change any of them between capture, delivery and the end of the wait.
 */
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Translate/translation_result_destination.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using namespace std::chrono_literals;

// The translation window opened over an editor with "байна" selected in
// "Сайн байна уу".
class TranslationDeliveryTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    settings->setInputLanguage(core::Language::mnCyrl);
    // Lets work queued by the change of language finish before the field connects.
    queue.runPending();
    id = connect(field);
    server->activate(id);
    field->setText("Сайн байна уу");
    // Start and length: "Сайн" and the space take positions 0 to 4, so {5, 5} covers "байна".
    field->select({5, 5});
  }
  // Delivers `text`, running `meanwhile` during the wait; the completion's
  // answer, and the delivery's log lines.
  std::optional<bool> deliver(
      TranslationResultDestination& destination, std::string text,
      const std::function<void()>& meanwhile = [] {}) {
    // The first call throws away lines logged earlier, so that `lines` holds this delivery alone.
    logged("translation delivery");
    // Stays empty until the completion runs, which keeps "not answered yet" apart from "answered
    // false".
    std::optional<bool> written;
    destination.deliver(std::move(text), request, [&](bool ok) { written = ok; });
    meanwhile();
    queue.advance(ActiveClient::kFocusRestoreDelay);
    lines = logged("translation delivery");
    return written;
  }

  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
  // The request's own condition holds throughout. A test that needs a dead request cancels it.
  std::shared_ptr<InputDeliveryRequest> request = std::make_shared<InputDeliveryRequest>([] { return true; });
  std::vector<std::string> lines;
};

TEST_F(TranslationDeliveryTest,
       TheTranslationReplacesTheCapturedSelectionAfterTheApplicationHadTheFocusBack) {
  auto destination = TranslationResultDestination::capture(active);
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(destination->selection().text(), "байна");
  EXPECT_TRUE(destination->isCurrent());
  // The capture is already bound to the editor, so the browser in front now must not become the
  // target.
  focus.front = FakeApplicationFocus::kBrowser;  // the window of another application meanwhile
  logged("translation delivery");
  std::optional<bool> written;
  destination->deliver("hello", request, [&](bool ok) { written = ok; });
  EXPECT_EQ(focus.activations, std::vector<pid_t>{FakeApplicationFocus::kEditor});
  // One millisecond short of the delay nothing may have been answered. The next millisecond
  // completes the delivery.
  queue.advance(ActiveClient::kFocusRestoreDelay - 1ms);
  EXPECT_EQ(written, std::nullopt);
  queue.advance(1ms);
  EXPECT_EQ(written, true);
  // The bar marks the caret, which ends up behind the inserted word.
  EXPECT_EQ(field->rendering(), "Сайн hello| уу");
  EXPECT_EQ(logged("translation delivery"),
            std::vector<std::string>{"translation delivery final native selection result=true"});
}

TEST_F(TranslationDeliveryTest, ABareCaretTakesTheTranslationAtTheCaret) {
  // Length 0 is a caret before "байна". It counts as a selection with empty text, so the capture
  // succeeds and the delivery inserts without replacing anything.
  field->select({5, 0});
  auto destination = TranslationResultDestination::capture(active);
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(destination->selection().text(), "");
  EXPECT_EQ(deliver(*destination, "hello "), true);
  EXPECT_EQ(field->rendering(), "Сайн hello |байна уу");
}

TEST_F(TranslationDeliveryTest, NothingIsCapturedWithoutAClientSelectionThatCanBeWrittenBack) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"our own window is in front", [this] { focus.front = FakeApplicationFocus::ownProcess(); }},
      {"nothing is in front", [this] { focus.front = std::nullopt; }},
      {"a composition is in progress",
       [this] {
         // Two marked characters with the caret behind them make an unfinished composition in the
         // field.
         field->setMarkedText(u"ab", {2, 0}, platform::TextRange::notFound());
       }},
      {"the client cannot tell its selection", [this] { field->reportsState = false; }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Puts back what an earlier case changed, so that each case has just its own obstacle.
    focus.front = FakeApplicationFocus::kEditor;
    field->reportsState = true;
    field->setText("Сайн байна уу");
    field->select({5, 5});
    c.prepare();
    // The refusal comes at capture, as a null destination, and not later as a failed delivery.
    EXPECT_EQ(TranslationResultDestination::capture(active), nullptr);
  }
}

// The destination remembers both the range and the text of the selection, and the last step before
// writing compares them with the field. Each case breaks one of the two.
TEST_F(TranslationDeliveryTest, AnEditedOrMovedSelectionMakesTheDeliveryFailWithoutWriting) {
  struct Case {
    const char* name;
    std::function<void()> edit;
  };
  const Case cases[] = {
      {"the selected characters were edited",
       [this] {
         // The last letter of the word is now a Latin a. Range and length are the same as before,
         // so only comparing the characters can tell.
         field->setText("Сайн байнa уу");
         field->select({5, 5});
       }},
      {"the selection moved",
       [this] {
         // The text is untouched, but the selection is now "Сайн" instead of the captured word.
         field->select({0, 4});
       }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setText("Сайн байна уу");
    field->select({5, 5});
    auto destination = TranslationResultDestination::capture(active);
    ASSERT_NE(destination, nullptr);
    c.edit();
    // Taken after the edit, since the user's change has to survive the failed delivery.
    const std::string before = field->text();
    // isCurrent() speaks for the client, not for its text. The changed selection is found only
    // when the delivery tries to write.
    EXPECT_TRUE(destination->isCurrent()) << "the target itself is unchanged";
    EXPECT_EQ(deliver(*destination, "hello"), false);
    EXPECT_EQ(lines, std::vector<std::string>{"translation delivery final native selection result=false"});
    EXPECT_EQ(field->text(), before);
  }
  // Counts over both cases: the field was not even asked to insert.
  EXPECT_TRUE(field->insertions().empty());
}

// Goes through the checks in the order a delivery meets them: request and target, activation, then
// after the wait request, target and foreground, and last the write itself.
TEST_F(TranslationDeliveryTest, EachRefusalNamesTheCheckThatFailed) {
  struct Case {
    const char* name;
    std::function<void()> before;     // before delivering
    std::function<void()> meanwhile;  // during the wait
    std::string line;
    // False where the refusal comes from within deliver() itself, true where it comes only after
    // the delay.
    bool waited;
  };
  const Case cases[] = {
      {"the application quit", [this] { focus.terminated.insert(FakeApplicationFocus::kEditor); }, [] {},
       "translation delivery rejected: request or bound target before restoration", false},
      {"the request was cancelled before", [this] { request->cancel(); }, [] {},
       "translation delivery rejected: request or bound target before restoration", false},
      {"the desktop refuses the activation", [this] { focus.refusesActivation = true; }, [] {},
       "translation delivery rejected: application activation", false},
      {"the request is cancelled during the wait", [] {}, [this] { request->cancel(); },
       "translation delivery rejected: request after restoration", true},
      {"secure input comes on during the wait", [] {}, [this] { server->setSecureInput(true); },
       "translation delivery rejected: current target after restoration", true},
      {"the user goes to another field", [] {},
       [this] {
         // Activating a second field changes the current client, although the application in front
         // is the same.
         std::shared_ptr<platform::ScriptedTextField> other;
         server->activate(connect(other));
       },
       "translation delivery rejected: current target after restoration", true},
      {"another application is in front", [] {}, [this] { focus.front = FakeApplicationFocus::kBrowser; },
       "translation delivery rejected: foreground after restoration", true},
      {"an empty translation", [] {}, [] {}, "translation delivery final native selection result=false",
       true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous cases before capturing: secure input, the other field, the fake focus,
    // and the request, which may have been cancelled.
    server->setSecureInput(false);
    server->activate(id);
    focus = FakeApplicationFocus();
    request = std::make_shared<InputDeliveryRequest>([] { return true; });
    field->setText("Сайн байна уу");
    field->select({5, 5});
    auto destination = TranslationResultDestination::capture(active);
    ASSERT_NE(destination, nullptr);
    c.before();
    logged("translation delivery");
    std::optional<bool> written;
    // Only the last case expects a line ending in "result=false", and it delivers an empty text.
    // It passes every check and fails at the write.
    destination->deliver(std::string(c.line.ends_with("result=false") ? "" : "hello"), request,
                         [&](bool ok) { written = ok; });
    // An early refusal has already answered here. The others must still be waiting.
    EXPECT_EQ(written.has_value(), !c.waited);
    c.meanwhile();
    // The delay runs for the early refusals too, so a delivery that carried on after refusing
    // would leave a second log line.
    queue.advance(ActiveClient::kFocusRestoreDelay);
    EXPECT_EQ(written, false);
    EXPECT_EQ(logged("translation delivery"), std::vector<std::string>{c.line});
    EXPECT_TRUE(field->insertions().empty());
  }
}

// True means that the text was handed to the host, not that the host showed it. The field records
// the request and confirms nothing, yet the delivery is not reported as failed.
TEST_F(TranslationDeliveryTest, AHostThatDoesNotConfirmTheReplacementStillCountsAsWritten) {
  field->delivery = platform::ScriptedTextField::Delivery::never;
  auto destination = TranslationResultDestination::capture(active);
  ASSERT_NE(destination, nullptr);
  EXPECT_EQ(deliver(*destination, "hello"), true);
  EXPECT_EQ(field->insertions(), std::vector<std::string>{"hello"});
}

}  // namespace
}  // namespace tolv::app::testing
