#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace tolv::platform {

class InputMethodServer;

// The input-method server's host on fcitx5: the service side of the
// session-bus protocol (Platform/InputMethod/fcitx5/fcitx5_protocol.h) that
// TolvType's fcitx5 add-on speaks from fcitx5's process. Every fcitx5 input
// context that uses TolvType becomes a server connection; its focus, resets,
// keys (X key symbols and modifiers, through the same key translator as
// IBus's), surrounding text, cursor rectangle and capability flags (password
// fields as secure input) reach its controller, and the controller's writes
// go back as updates: in the answer to the call that made them, or, made
// later, as a signal. Calls are answered at once: fcitx5's loop waits for
// them. Only calls from the process that owns fcitx5's name are taken. Runs
// on the Qt main loop. One per process.
class Fcitx5Host {
 public:
  explicit Fcitx5Host(InputMethodServer& server);
  ~Fcitx5Host();
  Fcitx5Host(const Fcitx5Host&) = delete;
  Fcitx5Host& operator=(const Fcitx5Host&) = delete;

  // Offers the service on the session bus under the server's connection
  // name. An error message on failure (no bus, no fcitx5, the name taken).
  std::optional<std::string> start();

  // Whether the service can type yet (the add-on leaves the keys to the
  // application until it can); unset, it can at once.
  std::function<bool()> readyToType;
  // Tells the add-on that the service became ready to type.
  void announceReady();

  // Called on the main thread when fcitx5 leaves the bus.
  std::function<void()> onDisconnected;
  // The identifier of the application of a context that gains the focus,
  // from the program fcitx5 names for it (empty when it names none); unset,
  // an application is known by its program alone.
  std::function<std::string(std::string_view program)> applicationOf;

 private:
  struct Service;
  InputMethodServer& server_;
  std::unique_ptr<Service> service_;
};

}  // namespace tolv::platform
