#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "Platform/InputMethod/input_method_server.h"

namespace tolv::platform {

class Scheduler;
class ScriptedTextField;

// A host for trying the input method by hand in a terminal: the keys typed
// there (TerminalKeyReader) go to one client connection whose text field is
// a ScriptedTextField, and after every key the host redraws one line: the
// field's text with "[...]" around the marked text and "|" at the caret,
// then the status (the candidates, say). Runs on the main loop.
class TerminalHost {
 public:
  // `server` and `mainQueue` outlive the host.
  TerminalHost(InputMethodServer& server, Scheduler& mainQueue);
  // Restores the terminal and ends the connection.
  ~TerminalHost();
  TerminalHost(const TerminalHost&) = delete;
  TerminalHost& operator=(const TerminalHost&) = delete;

  // Puts the terminal into raw mode (when standard input is one), connects,
  // activates and starts reading standard input.
  void start();
  // Handles one read's bytes, as start() does for each read; public so that
  // a script can type without a terminal (nothing is drawn then).
  void type(std::string_view bytes);
  void setStatus(std::string status);
  // The line drawn last.
  std::string line() const;

  // Called once Control-C, Control-D or the end of input arrives.
  std::function<void()> onFinished;

 private:
  void redraw();
  void finish();

  struct Terminal;
  InputMethodServer& server_;
  std::shared_ptr<ScriptedTextField> field_;
  InputMethodServer::ConnectionId connection_ = 0;
  std::string status_;
  std::unique_ptr<Terminal> terminal_;
  bool finished_ = false;
};

}  // namespace tolv::platform
