#pragma once

#include <map>
#include <string>
#include <string_view>

#include "Platform/Desktop/workspace.h"

namespace tolv::platform {
class ApplicationFocus;
}  // namespace tolv::platform

namespace tolv::app {

// Names the application of an input context, as the per-application Latin
// mode remembers it and "latin_auto_apps" lists it: the identifier of the
// desktop file that starts its program, else the program's own name. The
// program is the one the desktop's input-method bus names; where it names
// none (programs typing through XIM), the program of the window that has
// the focus. Main thread only.
class ClientApplicationNames {
 public:
  ClientApplicationNames(platform::Workspace workspace, const platform::ApplicationFocus& focus)
      : workspace_(std::move(workspace)), focus_(focus) {}

  // Empty when no program is known.
  std::string identify(std::string_view program);

 private:
  platform::Workspace workspace_;
  const platform::ApplicationFocus& focus_;
  // By program: reading every desktop file at each focus change would cost
  // more than a stale answer for a program installed while the service runs.
  std::map<std::string, std::string, std::less<>> known_;
};

}  // namespace tolv::app
