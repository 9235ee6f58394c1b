#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "Platform/InputMethod/host_candidate_list.h"
#include "Platform/InputMethod/input_method_event.h"

namespace tolv::platform {

class InputMethodClient;

// One item of the input menu the host shows for the input method (under
// the input-source icon, or as the engine's properties).
struct InputMenuItem {
  std::string title;
  // Runs when the user chooses the item, on the main thread; an item without
  // an action (a group heading or a separator) cannot be chosen.
  std::function<void()> action;
  bool checked = false;
  bool separator = false;
  std::vector<InputMenuItem> submenu;
};

struct InputMenu {
  std::string title;
  std::vector<InputMenuItem> items;
};

// The input method's side of one client connection: the server makes one
// per connection through the factory it was given and delivers that
// client's events to it until the connection ends. `client` is the
// connection's client; a controller keeps it only weakly. Main thread only.
class InputMethodController {
 public:
  using Client = std::shared_ptr<InputMethodClient>;

  virtual ~InputMethodController() = default;

  // The client gained the focus, or lost it.
  virtual void activateServer(const Client& client) = 0;
  virtual void deactivateServer(const Client& client) = 0;
  // The client asks that the composition end now, its text kept.
  virtual void commitComposition(const Client& client) = 0;
  // The focused client reported its text: it may show what was sent to it.
  virtual void textReported(const Client& client) { (void)client; }
  // The event types the controller wants, as a mask of
  // InputMethodEvent::maskOf; the others go to the client untouched.
  virtual std::uint32_t recognizedEvents(const Client& client) const = 0;
  // True when the controller consumed the event: the client never sees it.
  virtual bool handle(const InputMethodEvent& event, const Client& client) = 0;
  // The input menu, built afresh on every call.
  virtual InputMenu menu() = 0;
  // The user acted in the host's own candidate window, which shows the list
  // the controller last gave the client.
  virtual void candidateListAction(const Client& client, const HostCandidateAction& action) {
    (void)client;
    (void)action;
  }
  // The user chose the input source `source` (its name in the host's list)
  // while the client has the focus: the host offers one source per
  // language, all served by this input method.
  virtual void inputSourceChosen(const Client& client, std::string_view source) {
    (void)client;
    (void)source;
  }
  // A few letters naming what the keys type now (the input language), for a
  // desktop's top bar; empty when the controller names none.
  virtual std::string modeSymbol() const { return {}; }
};

}  // namespace tolv::platform
