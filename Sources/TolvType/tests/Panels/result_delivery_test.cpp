/*
 * Checks how a result or a picked item reaches the text field it was meant for.
 * ImeResultDestination captures the client when a tool opens, gives the focus back if asked,
 * waits, and then writes unless the request was cancelled or the client changed. PanelPickDelivery
 * accepts one pick for each showing, takes the panel off the screen first, and reports acceptance
 * after a confirmed write into a target that is still current. The scripted field, the fake focus
 * and the manual queue let the tests interrupt between these steps.
 */
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Panels/ime_result_destination.h"
#include "TolvType/Panels/panel_pick_delivery.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using core::HostWriteResult;
using namespace std::chrono_literals;

// An editor's field with "Сайн |" whose controller owns the panels, in front.
class ResultDeliveryTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    settings->setInputLanguage(core::Language::mnCyrl);
    queue.runPending();
    id = connect(field);
    server->activate(id);
    field->setText("Сайн ");
  }
  // The user goes to another field of another controller.
  void switchClient() { server->activate(connect(other)); }

  // Both pointers are empty until connect fills them: field in SetUp, other when switchClient is
  // called. A test may therefore look into other only after a switch.
  std::shared_ptr<platform::ScriptedTextField> field;
  std::shared_ptr<platform::ScriptedTextField> other;
  platform::InputMethodServer::ConnectionId id = 0;
};

TEST_F(ResultDeliveryTest, TheFrontmostApplicationIsRememberedUnlessItIsThisProcess) {
  active.rememberFrontmostApp();
  EXPECT_EQ(active.previousApp(), FakeApplicationFocus::kEditor);
  // The process's own windows must not replace the remembered application, or the focus would
  // later be given back to the panel instead of the editor.
  focus.front = FakeApplicationFocus::ownProcess();
  active.rememberFrontmostApp();
  EXPECT_EQ(active.previousApp(), FakeApplicationFocus::kEditor) << "our own window keeps the earlier one";
  focus.front = std::nullopt;
  active.rememberFrontmostApp();
  EXPECT_EQ(active.previousApp(), std::nullopt) << "nothing in front clears it";
}

TEST_F(ResultDeliveryTest, NoDestinationIsMadeWithoutAClientToWriteInto) {
  // With everything in order a destination is made, which shows that the null results below come
  // from the one condition changed before each.
  EXPECT_NE(ImeResultDestination::make(active, false), nullptr);
  focus.front = FakeApplicationFocus::ownProcess();
  EXPECT_EQ(ImeResultDestination::make(active, false), nullptr) << "our own window is in front";
  focus.front = FakeApplicationFocus::kEditor;
  server->setSecureInput(true);
  controller(id).refreshSecureInputState();
  EXPECT_EQ(ImeResultDestination::make(active, false), nullptr) << "a password field";
  // Secure input is switched off again before the disconnect, so the last null can be due to the
  // missing client alone.
  server->setSecureInput(false);
  controller(id).refreshSecureInputState();
  server->disconnect(id);
  EXPECT_EQ(ImeResultDestination::make(active, false), nullptr) << "no client at all";
}

TEST_F(ResultDeliveryTest, AResultWithoutFocusToRestoreIsWrittenAtOnceAtTheCaret) {
  struct Case {
    const char* name;
    bool restoringFocus;
    std::optional<pid_t> front;  // when the tool opened
  };
  const Case cases[] = {
      {"no restoration asked", false, FakeApplicationFocus::kEditor},
      {"no application to give the focus back to", true, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setText("Сайн ");
    focus.front = c.front;
    // Takes over the front application set for this case; with none in front there is nothing to
    // restore, even when restoration is asked for.
    active.rememberFrontmostApp();
    auto destination = ImeResultDestination::make(active, c.restoringFocus);
    ASSERT_NE(destination, nullptr);
    std::optional<bool> written;
    // The request carries its own test of whether the target is still current, which is asked at
    // delivery time and not when the tool opened.
    auto request = std::make_shared<InputDeliveryRequest>([&] { return destination->isCurrent(); });
    destination->deliver("байна", request, [&](bool ok) { written = ok; });
    // Already set without running the queue, so the write happened inside deliver.
    EXPECT_EQ(written, true);
    EXPECT_EQ(field->rendering(), "Сайн байна|");
  }
  EXPECT_TRUE(focus.activations.empty());
}

TEST_F(ResultDeliveryTest, FocusIsGivenBackFirstAndTheResultWrittenAfterTheDelayUnlessCancelledMeanwhile) {
  active.rememberFrontmostApp();
  auto destination = ImeResultDestination::make(active, true);
  ASSERT_NE(destination, nullptr);
  struct Case {
    const char* name;
    std::function<void(InputDeliveryRequest&)> meanwhile;
    bool written;
  };
  const Case cases[] = {
      {"nothing happens", [](InputDeliveryRequest&) {}, true},
      {"the request is cancelled", [](InputDeliveryRequest& request) { request.cancel(); }, false},
      {"the user goes to another field", [this](InputDeliveryRequest&) { switchClient(); }, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // One destination serves all the cases, so the original client is made current again here,
    // whatever the case before it did.
    server->activate(id);
    field->setText("Сайн ");
    focus.activations.clear();
    auto request = std::make_shared<InputDeliveryRequest>([&] { return destination->isCurrent(); });
    std::optional<bool> written;
    destination->deliver("байна", request, [&](bool ok) { written = ok; });
    EXPECT_EQ(focus.activations, std::vector<pid_t>{FakeApplicationFocus::kEditor});
    EXPECT_EQ(written, std::nullopt);
    // Stops 1 ms short of the delay so that the interruption falls between giving back the focus
    // and writing. The last millisecond below then triggers the write or its refusal.
    queue.advance(ActiveClient::kFocusRestoreDelay - 1ms);
    c.meanwhile(*request);
    EXPECT_EQ(written, std::nullopt) << "not before the delay";
    EXPECT_EQ(field->text(), "Сайн ");
    queue.advance(1ms);
    EXPECT_EQ(written, c.written);
    // When the write is refused the completion still runs, with false, and the field keeps its
    // earlier text.
    EXPECT_EQ(field->text(), c.written ? "Сайн байна" : "Сайн ");
  }
  EXPECT_TRUE(other->insertions().empty()) << "never redirected";
}

TEST_F(ResultDeliveryTest, AnEmptyTextOrACancelledRequestCompletesAtOnceWithoutTouchingAnything) {
  active.rememberFrontmostApp();
  auto destination = ImeResultDestination::make(active, true);
  ASSERT_NE(destination, nullptr);
  // The predicate says true, so the cancellation alone has to stop the delivery.
  auto cancelled = std::make_shared<InputDeliveryRequest>([] { return true; });
  cancelled->cancel();
  const std::pair<std::string, std::shared_ptr<InputDeliveryRequest>> cases[] = {
      {"", std::make_shared<InputDeliveryRequest>([] { return true; })}, {"байна", cancelled}};
  for (const auto& [text, request] : cases) {
    std::optional<bool> written;
    destination->deliver(text, request, [&](bool ok) { written = ok; });
    EXPECT_EQ(written, false);
  }
  EXPECT_TRUE(focus.activations.empty());
  // Neither case may leave a delayed write behind: the refusal comes before the focus is touched
  // and before anything is scheduled.
  EXPECT_EQ(queue.pendingCount(), 0U);
  EXPECT_TRUE(field->insertions().empty());
}

TEST_F(ResultDeliveryTest, AnUnconfirmedWriteCountsAsWritten) {
  // The field takes the insertion but does not confirm it. For a result destination that still
  // counts as written; a pick, further below, is stricter.
  field->delivery = platform::ScriptedTextField::Delivery::never;
  auto destination = ImeResultDestination::make(active, false);
  ASSERT_NE(destination, nullptr);
  std::optional<bool> written;
  destination->deliver("байна", std::make_shared<InputDeliveryRequest>([] { return true; }),
                       [&](bool ok) { written = ok; });
  EXPECT_EQ(written, true);
  EXPECT_EQ(field->insertions(), std::vector<std::string>{"байна"});
}

// A panel's pick delivery over the target captured when it showed, writing
// on the next turn of the main queue as a tool panel does.
class PanelPickTest : public ResultDeliveryTest {
 protected:
  void SetUp() override {
    // The base class activates the client first, because show captures whatever input target is
    // current at that moment.
    ResultDeliveryTest::SetUp();
    show();
  }
  // `afterWrite` runs between the write and its result.
  void show(std::function<void()> afterWrite = [] {}) {
    // The target is captured once for the showing. A later change of client makes it no longer
    // current instead of redirecting the pick to the new field.
    const auto target = active.inputTarget();
    pick->prepare([target] { return target && target->isCurrent(); },
                  [this, target, afterWrite](std::string text, std::shared_ptr<InputDeliveryRequest> request,
                                             PanelPickDelivery::ResultCallback done) {
                    // Everything is captured by value because the task runs after the surrounding
                    // call has returned. A showing without a target reports a rejected write.
                    queue.post([target, text, request, done, afterWrite] {
                      const auto result = target ? target->commit(text, request) : HostWriteResult::rejected;
                      afterWrite();
                      done(result);
                    });
                  });
  }
  PanelPickDelivery::PickAction action() {
    // The three callbacks, in order, say whether editing can end, take the panel off the screen,
    // and receive the accepted text. The first reads editingEnds when a pick is made, so a test
    // can change it after creating the action.
    return pick->makeAction([this] { return editingEnds; }, [this] { ++offScreen; },
                            [this](const std::string& text) { accepted.push_back(text); });
  }

  std::shared_ptr<PanelPickDelivery> pick = PanelPickDelivery::make();
  bool editingEnds = true;
  int offScreen = 0;
  std::vector<std::string> accepted;
};

TEST_F(PanelPickTest, APickLandsAtTheCaretOnceAndFurtherPicksOfTheShowingAreIgnored) {
  auto onPick = action();
  onPick("😀");
  EXPECT_EQ(offScreen, 1);
  EXPECT_EQ(field->text(), "Сайн ") << "written on the next turn, after the panel left the screen";
  // The first pick is still waiting in the queue; this one must neither replace it nor be written
  // after it.
  onPick("😁");
  queue.runPending();
  EXPECT_EQ(field->rendering(), "Сайн 😀|");
  EXPECT_EQ(accepted, std::vector<std::string>{"😀"});
  EXPECT_EQ(pick->request(), nullptr);
  // The finished request has been cleared by now, but the showing remains used up, so a pick is
  // still ignored.
  onPick("😁");
  queue.runPending();
  EXPECT_EQ(field->text(), "Сайн 😀");

  show();
  action()("😁");
  queue.runPending();
  EXPECT_EQ(field->text(), "Сайн 😀😁") << "a new showing takes a pick again";
}

TEST_F(PanelPickTest, APickForAClientThatIsNoLongerCurrentIsRejected) {
  auto onPick = action();
  // The client changes between the showing and the pick, so the captured target is no longer
  // current when the pick comes.
  switchClient();
  onPick("😀");
  queue.runPending();
  EXPECT_TRUE(field->insertions().empty());
  EXPECT_TRUE(other->insertions().empty());
  EXPECT_TRUE(accepted.empty());
}

TEST_F(PanelPickTest, APanelThatCannotEndEditingGivesThePickBack) {
  auto onPick = action();
  editingEnds = false;
  onPick("😀");
  EXPECT_EQ(offScreen, 0);
  // Refusing to end editing gives the pick back, so the same action can be used again without a
  // new showing.
  EXPECT_FALSE(pick->picked());
  editingEnds = true;
  onPick("😁");
  queue.runPending();
  EXPECT_EQ(field->text(), "Сайн 😁");
}

TEST_F(PanelPickTest, OnlyAConfirmedWriteIntoAStillCurrentTargetCountsAsAccepted) {
  using Delivery = platform::ScriptedTextField::Delivery;
  // In both modes the write is not confirmed when commit returns, so the pick is not reported as
  // accepted.
  for (const auto delivery : {Delivery::nextTurn, Delivery::never}) {
    field->delivery = delivery;
    show();
    action()("😀");
    queue.runPending();
  }
  EXPECT_TRUE(accepted.empty()) << "unconfirmed writes";

  field->delivery = Delivery::immediate;
  field->setText("Сайн ");
  // The switch runs after the text was committed and before its result is reported: the write
  // itself succeeds, but the target is no longer current when the result arrives.
  show([this] { switchClient(); });
  action()("😀");
  queue.runPending();
  EXPECT_EQ(field->text(), "Сайн 😀");
  EXPECT_TRUE(accepted.empty()) << "the user left before the result arrived";
}

TEST_F(PanelPickTest, HidingOrShowingAgainCancelsTheShowingsPickAndItsLateResult) {
  auto onPick = action();
  // Cancelling ends the showing, so the action created for it does nothing from then on.
  pick->cancel();
  onPick("😀");
  queue.runPending();
  EXPECT_TRUE(field->insertions().empty()) << "a pick after hiding";

  show();
  // An action belongs to the showing it was made in, so a new one is needed after show.
  onPick = action();
  onPick("😀");
  // Preparing the next showing cancels the queued request. The posted task still runs, but its
  // commit writes nothing, and its late result must not disturb the new showing.
  show();  // before the write's turn
  queue.runPending();
  EXPECT_TRUE(field->insertions().empty());
  EXPECT_TRUE(accepted.empty()) << "the late result of an older showing changes nothing";
  // The new showing keeps its own request and an unused pick, untouched by the older result.
  EXPECT_NE(pick->request(), nullptr);
  EXPECT_FALSE(pick->picked());
}

}  // namespace
}  // namespace tolv::app::testing
