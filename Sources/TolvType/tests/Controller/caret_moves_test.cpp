/*
 * Checks the caret move that puts the caret between a bracket pair just inserted. nudgeCaret()
 * only notes the move; it is then handed to the manual queue and carried out when the queue runs,
 * unless something touches the field first. The tests insert through the adapter, run the queue
 * and compare the field's rendering, in which | is the caret.
 */
#include <gtest/gtest.h>

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using Event = platform::InputMethodEvent;
using platform::TextRange;

constexpr std::uint16_t kLeftShift = 56;

class CaretMovesTest : public FieldControllerTest {
 protected:
  void SetUp() override {
    FieldControllerTest::SetUp();
    // The caret stands after the text, so inserting the pair next gives f()|.
    field->setText("f");
  }
  // What the session does after writing a bracket pair: the pair goes in
  // and the caret is asked back by one, inside the handling of an event.
  bool insertPairDuringAnEvent() {
    auto adapter = controller(id).adapter();
    adapter->insertText("()");
    const bool scheduled = adapter->nudgeCaret(-1, [this] { ++afterMoves; });
    // The modifier event writes nothing itself. Handling it hands the noted move to the queue, a
    // step the last test does by calling enqueueCaretMovement().
    server->handle(id, flags(kLeftShift, 0, 1.0));
    return scheduled;
  }

  int afterMoves = 0;
};

TEST_F(CaretMovesTest, ABracketPairGetsTheCaretBetweenItOnTheNextTurn) {
  ASSERT_TRUE(insertPairDuringAnEvent());
  EXPECT_EQ(field->rendering(), "f()|") << "nothing moves inside the event";
  // Nothing is pending on the controller any more although the caret has not moved: the move now
  // waits in the queue.
  EXPECT_FALSE(controller(id).hasPendingCaretMove());
  queue.runPending();
  EXPECT_EQ(field->rendering(), "f(|)");
  EXPECT_EQ(afterMoves, 1);
}

TEST_F(CaretMovesTest, AKeyOrAClickBeforeTheMoveRunsCancelsIt) {
  struct Case {
    const char* name;
    std::function<void()> meanwhile;
    // Null where the text is not compared, as a letter changes it; the caret must still not be
    // between the brackets.
    const char* rendering;
  };
  const Case cases[] = {
      {"a second key", [this] { server->handle(id, letter('a')); }, nullptr},
      {"a click elsewhere",
       [this] {
         field->select({0, 0});
       },
       "|f()"},
      {"a click event",
       [this] {
         // This event leaves the field's caret where it was, so it is the event alone that cancels
         // the move.
         server->handle(id, click({1, 1}));
       },
       "f()|"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setText("f");
    afterMoves = 0;
    ASSERT_TRUE(insertPairDuringAnEvent());
    c.meanwhile();
    queue.runPending();
    if (c.rendering != nullptr) {
      EXPECT_EQ(field->rendering(), c.rendering);
    }
    EXPECT_NE(field->rendering(), "f(|)");
    // A cancelled move does not run its callback either.
    EXPECT_EQ(afterMoves, 0);
  }
}

TEST_F(CaretMovesTest, AMoveIsRefusedUnlessTheCaretIsKnownAndTheControllerOwnsANormalTarget) {
  struct Case {
    const char* name;
    std::function<void()> prepare;
  };
  const Case cases[] = {
      {"a selection",
       [this] {
         field->select({0, 1});
       }},
      {"an unknown caret", [this] { field->reportsState = false; }},
      {"secure input",
       [this] {
         server->setSecureInput(true);
         controller(id).refreshSecureInputState();
       }},
      {"another controller owns the client",
       [this] {
         std::shared_ptr<platform::ScriptedTextField> other;
         server->activate(connect(other));
       }},
      {"deactivated", [this] { server->deactivate(id); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case leaves its obstacle behind, so a round first undoes those before it. activate()
    // takes the client back from the other controller and also ends a deactivation.
    server->setSecureInput(false);
    field->reportsState = true;
    field->setText("f");
    server->activate(id);
    c.prepare();
    EXPECT_FALSE(controller(id).adapter()->nudgeCaret(-1, nullptr));
    EXPECT_FALSE(controller(id).hasPendingCaretMove());
  }
}

TEST_F(CaretMovesTest, AfterAPanelInsertTheMoveFollowsThePanelsRequest) {
  for (const bool cancelled : {false, true}) {
    SCOPED_TRACE(cancelled ? "the panel's request was cancelled" : "the panel's request is current");
    field->setText("f");
    auto& ctrl = controller(id);
    auto request = std::make_shared<InputDeliveryRequest>([] { return true; });
    ctrl.adapter()->insertText("()");
    ASSERT_TRUE(ctrl.adapter()->nudgeCaret(-1, nullptr));
    // No event is handled here, so the test queues the move itself and ties it to the panel's
    // request.
    ctrl.enqueueCaretMovement(request);
    // The cancel comes after the move was queued, so the request has to be asked when the move
    // runs.
    if (cancelled) request->cancel();
    queue.runPending();
    EXPECT_EQ(field->rendering(), cancelled ? "f()|" : "f(|)");
  }
}

}  // namespace
}  // namespace tolv::app::testing
