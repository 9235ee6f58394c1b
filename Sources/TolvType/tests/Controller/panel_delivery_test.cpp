/*
 * Follows text that a panel hands to a controller for delivery into the host's field.
 * commitFromPanel compares the expected adapter with the present one, asks the request whether it
 * still holds, ends a running composition and then writes. Its result tells whether the host shows
 * the text (accepted), has not shown it yet (unconfirmed) or was never given it (rejected). The
 * scripted field's delivery setting decides when a write lands, and running the queue lets a
 * delayed one through.
 */
#include <gtest/gtest.h>

#include "TolvCore/Session/input_session.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using core::HostWriteResult;

class PanelDeliveryTest : public FieldControllerTest {
 protected:
  void SetUp() override {
    FieldControllerTest::SetUp();
    field->setText("Сайн ");
  }
  // Asks for the target at the moment of the call, so the adapter matches; tests of an outdated
  // target call commitFromPanel themselves.
  HostWriteResult deliver(std::string_view text) {
    return ctrl().commitFromPanel(text, ctrl().panelTarget(), request);
  }

  bool targetCurrent = true;
  // The callback reads targetCurrent through this each time it is asked, so a test can withdraw
  // the target after the request was made.
  std::shared_ptr<InputDeliveryRequest> request =
      std::make_shared<InputDeliveryRequest>([this] { return targetCurrent; });
};

TEST_F(PanelDeliveryTest, AHostThatShowsTheTextAcceptsIt) {
  ASSERT_NE(ctrl().panelTarget(), nullptr);
  EXPECT_EQ(deliver("😀"), HostWriteResult::accepted);
  EXPECT_EQ(field->rendering(), "Сайн 😀|");
}

TEST_F(PanelDeliveryTest, AHostThatTakesTheTextLaterLeavesItUnconfirmed) {
  using Delivery = platform::ScriptedTextField::Delivery;
  for (const auto& [delivery, landed] :
       {std::pair{Delivery::nextTurn, "Сайн байна"}, std::pair{Delivery::never, "Сайн "}}) {
    field->setText("Сайн ");
    field->delivery = delivery;
    // Both hosts look alike at this point, since neither shows the text yet. Running the queue
    // tells them apart: "Сайн " becomes "Сайн байна" for nextTurn and stays as it was for never.
    EXPECT_EQ(deliver("байна"), HostWriteResult::unconfirmed);
    queue.runPending();
    EXPECT_EQ(field->text(), landed);
  }
}

TEST_F(PanelDeliveryTest, AResultForATargetThatIsNoLongerCurrentIsRejectedAndNothingIsWritten) {
  struct Case {
    const char* name;
    // Cases that take the focus or ownership away fetch the target first, because panelTarget()
    // answers null once the client is inactive.
    std::function<std::shared_ptr<IMKClientAdapter>()> prepare;  // answers the expected target
  };
  const Case cases[] = {
      {"empty text", [this] { return ctrl().panelTarget(); }},
      {"the panel cancelled",
       [this] {
         request->cancel();
         return ctrl().panelTarget();
       }},
      {"the panel's target moved on",
       [this] {
         targetCurrent = false;
         return ctrl().panelTarget();
       }},
      {"the client lost the focus",
       [this] {
         auto target = ctrl().panelTarget();
         server->deactivate(id);
         return target;
       }},
      {"secure input",
       [this] {
         auto target = ctrl().panelTarget();
         server->setSecureInput(true);
         ctrl().refreshSecureInputState();
         return target;
       }},
      {"another controller owns the client",
       [this] {
         auto target = ctrl().panelTarget();
         std::shared_ptr<platform::ScriptedTextField> other;
         server->activate(connect(other));
         return target;
       }},
      {"another adapter", [this] { return std::make_shared<IMKClientAdapter>(field); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A cancelled request cannot serve the next case, so each gets a new one. The lines below
    // likewise undo what an earlier case changed: the withdrawn target, secure input, and the
    // focus or ownership lost to another client.
    request = std::make_shared<InputDeliveryRequest>([this] { return targetCurrent; });
    targetCurrent = true;
    server->setSecureInput(false);
    server->activate(id);
    field->setText("Сайн ");
    // Counted besides comparing the text, so that an insertion which leaves the text unchanged is
    // noticed too.
    const auto insertions = field->insertions().size();
    auto expected = c.prepare();
    const std::string text = std::string_view(c.name) == "empty text" ? "" : "байна";
    EXPECT_EQ(ctrl().commitFromPanel(text, expected, request), HostWriteResult::rejected);
    EXPECT_EQ(field->insertions().size(), insertions);
    EXPECT_EQ(field->text(), "Сайн ");
  }
}

TEST_F(PanelDeliveryTest, TheCompositionIsCommittedFirstAndMarkedTextStillShowingRefusesTheResult) {
  ASSERT_TRUE(type(id, "ab"));
  EXPECT_EQ(deliver("!"), HostWriteResult::accepted);
  EXPECT_EQ(field->rendering(), "Сайн йм!|");

  // From here the host applies writes a turn late. Committing "йм" therefore leaves the marked
  // text showing, and "?" is refused rather than written over it.
  field->delivery = platform::ScriptedTextField::Delivery::nextTurn;
  ASSERT_TRUE(type(id, "ab"));
  EXPECT_EQ(deliver("?"), HostWriteResult::rejected) << "the host still shows the composition";
  EXPECT_FALSE(ctrl().session().hasComposing());
  EXPECT_FALSE(panelVisible());
  queue.runPending();
  // The composition's own commit was already on its way and lands now; the refused "?" does not
  // follow.
  EXPECT_EQ(field->text(), "Сайн йм!йм");
}

TEST_F(PanelDeliveryTest, APanelsTargetDeliversOnlyWhileItsControllerStillOffersTheSameAdapter) {
  const auto target = active.inputTarget();
  ASSERT_TRUE(target.has_value());
  EXPECT_TRUE(target->isCurrent());
  EXPECT_EQ(target->commit("байна", request), HostWriteResult::accepted);
  EXPECT_EQ(field->text(), "Сайн байна");

  std::shared_ptr<platform::ScriptedTextField> other;
  const auto second = connect(other);
  server->activate(second);
  EXPECT_FALSE(target->isCurrent());
  EXPECT_EQ(target->commit("!", request), HostWriteResult::rejected);
  server->activate(id);
  EXPECT_TRUE(target->isCurrent()) << "the same adapter is offered again";

  server->disconnect(id);
  EXPECT_FALSE(target->isCurrent());
  EXPECT_EQ(target->commit("!", request), HostWriteResult::rejected);
  EXPECT_EQ(field->text(), "Сайн байна");
  EXPECT_EQ(active.inputTarget(), std::nullopt);
}

TEST_F(PanelDeliveryTest, PanelsReadTheClientOnlyThroughTheOwner) {
  // The range is a start and a length: 0 and 4 cover "Сайн" without its trailing space, and the
  // limit of 2 below cuts that to "Са". The later 5 and 0 put a bare cursor after the space.
  field->select({0, 4});
  EXPECT_EQ(ctrl().selectedTextForPanel(500), "Сайн");
  EXPECT_EQ(ctrl().selectedTextForPanel(2), "Са");
  field->select({5, 0});
  EXPECT_EQ(ctrl().textBeforeCursorForPanel(500), "Сайн ");
  server->deactivate(id);
  EXPECT_EQ(ctrl().panelTarget(), nullptr);
  EXPECT_EQ(ctrl().textBeforeCursorForPanel(500), "Сайн ") << "an inactive owner still lends its text";

  std::shared_ptr<platform::ScriptedTextField> other;
  server->activate(connect(other));
  EXPECT_EQ(ctrl().textBeforeCursorForPanel(500), "");
  EXPECT_EQ(ctrl().selectedTextForPanel(500), "");
}

}  // namespace
}  // namespace tolv::app::testing
