/*
 * These tests drive an InputMethodServer through connections backed by scripted text fields and
 * check which controller calls result. The fixture's factory gives each connection a recording
 * controller, and all of these write to one shared log, so a test compares both the calls and
 * their order across connections. Further cases cover events outside the controller's mask, ids
 * already disconnected and a factory that returns no controller.
 */
#include "Platform/InputMethod/input_method_server.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/InputMethod/scripted_text_field.h"
#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::platform {
namespace {

using Type = InputMethodEvent::Type;

InputMethodEvent event(Type type, std::uint16_t keyCode) {
  InputMethodEvent event;
  event.type = type;
  event.keyCode = keyCode;
  return event;
}

// Records what the server delivered, with the client it came with.
class RecordingController final : public InputMethodController {
 public:
  // The log is held by reference and written to even in the destructor, so it must outlive the
  // controller.
  RecordingController(std::vector<std::string>& log, Client expected) : log_(log), expected_(std::move(expected)) {}
  ~RecordingController() override { log_.push_back("destroyed"); }

  void activateServer(const Client& client) override { record("activate", client); }
  void deactivateServer(const Client& client) override { record("deactivate", client); }
  void commitComposition(const Client& client) override { record("commit", client); }
  // Mouse events are left out on purpose: a test sends one to show that the server filters by this
  // mask before calling handle.
  std::uint32_t recognizedEvents(const Client&) const override {
    return InputMethodEvent::maskOf(Type::keyDown) | InputMethodEvent::maskOf(Type::flagsChanged);
  }
  // Only key code 0 counts as handled, so a test picks the server's answer by its key code: 0
  // gives true, 12 gives false.
  bool handle(const InputMethodEvent& event, const Client& client) override {
    record("key " + std::to_string(event.keyCode), client);
    return event.keyCode == 0;
  }
  InputMenu menu() override {
    InputMenuItem latin;
    latin.title = "Latin";
    latin.checked = true;
    return InputMenu{"TolvType", {latin}};
  }

 private:
  // A call that arrives with the wrong client gets a suffix, which makes the exact log comparisons
  // in the tests fail.
  void record(std::string what, const Client& client) {
    log_.push_back(client == expected_ ? std::move(what) : what + " (another client)");
  }

  std::vector<std::string>& log_;
  Client expected_;
};

class InputMethodServerTest : public ::testing::Test {
 protected:
  // Before the server, which outlives them otherwise: its controllers write
  // to the log as they are destroyed, and its clients hold the queue.
  ManualScheduler queue;
  std::vector<std::string> log;
  // The factory reads this at each connect, so a test must set it before connecting.
  bool refuse = false;
  InputMethodServer server{"TolvType_Connection", [this](InputMethodServer& owner, const InputMethodController::Client& client)
                                                      -> std::unique_ptr<InputMethodController> {
                             EXPECT_EQ(&owner, &server);
                             if (refuse) return nullptr;
                             return std::make_unique<RecordingController>(log, client);
                           }};
};

TEST_F(InputMethodServerTest, DeliversEachConnectionsEventsToItsOwnController) {
  auto first = std::make_shared<ScriptedTextField>(queue);
  auto second = std::make_shared<ScriptedTextField>(queue);
  const auto a = server.connect(first);
  const auto b = server.connect(second);
  EXPECT_NE(a, b);
  server.activate(a);
  EXPECT_TRUE(server.handle(a, event(Type::keyDown, 0)));
  // The second connection was never activated, yet its key is delivered, and the log shows no
  // activation made on its behalf.
  EXPECT_FALSE(server.handle(b, event(Type::keyDown, 12)));
  server.commitComposition(b);
  server.deactivate(a);
  EXPECT_EQ(log, (std::vector<std::string>{"activate", "key 0", "key 12", "commit", "deactivate"}));
  EXPECT_EQ(server.menu(a).items.at(0).title, "Latin");
}

TEST_F(InputMethodServerTest, EventsTheControllerDoesNotRecogniseReachTheClientUntouched) {
  const auto id = server.connect(std::make_shared<ScriptedTextField>(queue));
  EXPECT_FALSE(server.handle(id, event(Type::leftMouseDown, 0)));
  EXPECT_TRUE(log.empty());
}

// A stale id is harmless: handling returns false, the menu is empty, and activating or
// disconnecting again leaves the single "destroyed" entry alone in the log.
TEST_F(InputMethodServerTest, DisconnectingDestroysTheControllerAndLaterEventsGoNowhere) {
  const auto id = server.connect(std::make_shared<ScriptedTextField>(queue));
  server.disconnect(id);
  EXPECT_EQ(log, (std::vector<std::string>{"destroyed"}));
  EXPECT_EQ(server.connectionCount(), 0U);
  EXPECT_FALSE(server.handle(id, event(Type::keyDown, 0)));
  server.activate(id);
  server.disconnect(id);
  EXPECT_TRUE(server.menu(id).items.empty());
  EXPECT_EQ(log.size(), 1U);
}

// The connection still gets an id when the factory returns null. The empty log also shows that no
// controller was made and then dropped, since that would have left "destroyed".
TEST_F(InputMethodServerTest, AConnectionWithoutAControllerPassesEverythingThrough) {
  refuse = true;
  const auto id = server.connect(std::make_shared<ScriptedTextField>(queue));
  server.activate(id);
  EXPECT_FALSE(server.handle(id, event(Type::keyDown, 0)));
  EXPECT_TRUE(server.menu(id).items.empty());
  EXPECT_TRUE(log.empty());
}

// The literal pins the combined bits, 4096 + 1024 + 2, so a change to the types' numbering that
// alters the mask fails here.
TEST(InputMethodEvent, MaskOfTheThreeEventTypesIsTheOneControllersAskFor) {
  EXPECT_EQ(InputMethodEvent::maskOf(Type::keyDown) | InputMethodEvent::maskOf(Type::flagsChanged) |
                InputMethodEvent::maskOf(Type::leftMouseDown),
            5122U);
}

}  // namespace
}  // namespace tolv::platform
