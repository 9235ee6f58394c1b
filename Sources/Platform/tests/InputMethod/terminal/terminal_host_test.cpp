/*
 * Drives a `TerminalHost` from typed bytes to the line it shows, with a small controller behind an
 * `InputMethodServer`. Keys go to the controller first; those it declines edit the line as a
 * terminal would. The line holds committed text, the composition in brackets and an optional
 * status after it.
 */
#include "Platform/InputMethod/terminal/terminal_host.h"

#include <gtest/gtest.h>

#include "Platform/InputMethod/input_method_client.h"
#include "Platform/Scheduling/manual_scheduler.h"

namespace tolv::platform {
namespace {

// Composes lowercase letters and commits them in capitals on Space; leaves
// every other key to the terminal.
class CapitalsController final : public InputMethodController {
 public:
  void activateServer(const Client&) override {}
  void deactivateServer(const Client& client) override { commit(client); }
  void commitComposition(const Client& client) override { commit(client); }
  std::uint32_t recognizedEvents(const Client&) const override {
    return InputMethodEvent::maskOf(InputMethodEvent::Type::keyDown);
  }
  bool handle(const InputMethodEvent& event, const Client& client) override {
    const auto& typed = event.characters;
    // Shifted letters carry a flag and so fall through to the terminal, as do digits.
    if (event.modifierFlags == 0 && typed.size() == 1 && typed[0] >= 'a' && typed[0] <= 'z') {
      marked_ += static_cast<char16_t>(typed[0] - 'a' + 'A');
      client->setMarkedText(marked_, {static_cast<std::int64_t>(marked_.size()), 0}, TextRange::notFound());
      return true;
    }
    // Key code 49 is Space. With nothing composed it is declined, so that it types an ordinary
    // space.
    if (event.keyCode == 49 && !marked_.empty()) {
      commit(client);
      return true;
    }
    return false;
  }
  InputMenu menu() override { return {}; }

 private:
  void commit(const Client& client) {
    // Deactivation commits too, and may come with nothing composed; without this check it would
    // send an empty insertion.
    if (marked_.empty()) return;
    client->insertText(marked_, TextRange::notFound());
    // Cleared after the insertion so that a later commit cannot send the same text again.
    marked_.clear();
  }
  std::u16string marked_;
};

TEST(TerminalHost, ShowsTheCompositionAndTheTextAndGivesUnhandledKeysToTheLine) {
  ManualScheduler queue;
  InputMethodServer server("terminal", [](auto&, const auto&) { return std::make_unique<CapitalsController>(); });
  TerminalHost host(server, queue);
  bool finished = false;
  host.onFinished = [&] { finished = true; };
  host.type("ab");
  EXPECT_EQ(host.line(), "[AB|]");
  // Space commits "AB" and is used up by that, "1" is declined and lands in the line, and "x"
  // starts a new composition.
  host.type(" 1x");
  EXPECT_EQ(host.line(), "AB1[X|]");
  host.setStatus("1.X 2.Y");
  EXPECT_EQ(host.line(), "AB1[X|]    1.X 2.Y");
  host.setStatus("");
  // Space first commits the X, giving "AB1X"; the delete then finds no composition, is declined,
  // and removes the X from the line.
  host.type(" \x7f");
  EXPECT_EQ(host.line(), "AB1|");
  EXPECT_FALSE(finished);
  // Byte 4 is Control-D, which ends the session while "Q" is still being composed.
  host.type("q\x04");
  EXPECT_TRUE(finished);
  // Ending deactivates the connection, which commits what was composed.
  EXPECT_EQ(host.line(), "AB1Q|");
}

}  // namespace
}  // namespace tolv::platform
