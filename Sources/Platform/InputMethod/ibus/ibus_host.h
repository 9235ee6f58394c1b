#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::platform {

class InputMethodServer;

// How the input method appears on the IBus bus: its component and the
// engines (the input sources) the component offers.
struct IBusComponentInfo {
  struct Engine {
    std::string name;  // the input source's identifier
    std::string longName;
    std::string description;
    std::string language;
    std::string icon;
    // The keyboard layout the desktop sets while the engine is selected;
    // "default" keeps the user's own.
    std::string layout = "default";
    std::string symbol;
    // The command that opens the input method's settings (ibus-setup's
    // Preferences).
    std::string setup;
  };

  std::string name;  // the bus name the engine process owns: the server's connection name
  std::string description;
  std::string version;
  std::string license;
  std::string author;
  std::string homepage;
  std::string exec;  // the command that starts the engine process
  std::string textdomain;
  std::vector<Engine> engines;

  // The component file the daemon reads from its component folders.
  std::string xml() const;
};

// The production host of the input-method server: the engine side of an
// IBus connection. Every input context that selects one of the component's
// engines becomes a server connection; IBus key events, focus, reset,
// surrounding text, cursor location, content purpose and property clicks
// reach its controller, and the controller's writes become commits and
// preedit updates. Runs on the GLib main context, which the Qt main loop
// drives. One per process.
class IBusHost {
 public:
  IBusHost(InputMethodServer& server, IBusComponentInfo component);
  ~IBusHost();
  IBusHost(const IBusHost&) = delete;
  IBusHost& operator=(const IBusHost&) = delete;

  // Connects to the session's IBus daemon, offers the engines and owns the
  // component's bus name. When the daemon does not know the engines from a
  // component file yet, the component is registered with it for as long as
  // this process runs. An error message on failure.
  std::optional<std::string> start();

  // Asked by start() once connected, with the identity of the daemon it
  // reached, before anything is offered: false when another process serves
  // that daemon already, and start() then offers nothing and fails. Unset,
  // this process serves.
  std::function<bool(const std::string& daemon)> mayServe;

  // After a crash of the service the daemon leaves the field that had the
  // focus without an engine until the user chooses one again: once this
  // process serves the component, the component's engine the field still
  // names (else `engine`) goes into that field, unless the user chose
  // another engine there meanwhile; the language it left off in stays.
  // After start().
  void returnToFocusedField(std::string engine);

  // Called on the main thread when the daemon goes away.
  std::function<void()> onDisconnected;
  // The identifier of the application of an input context that gains the
  // focus, from the program IBus names as its client (empty when IBus names
  // none, as for programs that type through XIM: the program with the focus
  // is to be found); empty when unknown. Unset, an application is known by
  // the program IBus names alone.
  std::function<std::string(std::string_view program)> applicationOf;

  const IBusComponentInfo& component() const { return component_; }

 private:
  struct Bus;
  InputMethodServer& server_;
  IBusComponentInfo component_;
  std::unique_ptr<Bus> bus_;
};

}  // namespace tolv::platform
