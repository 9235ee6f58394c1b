/*
 * Picks the session's framework from two probes its callers pass in and turns the answer into
 * words for messages.
 */
#include "Platform/InputMethod/input_framework.h"

namespace tolv::platform {

InputFramework runningInputFramework(FrameworkPresence fcitx5OwnsItsName, FrameworkPresence ibusDaemonAnswers) {
  if (fcitx5OwnsItsName()) return InputFramework::fcitx5;
  // The IBus probe runs only once the fcitx5 probe has answered false.
  return ibusDaemonAnswers() ? InputFramework::ibus : InputFramework::none;
}

std::string_view nameOf(InputFramework framework) {
  switch (framework) {
    case InputFramework::ibus:
      return "IBus";
    case InputFramework::fcitx5:
      return "fcitx5";
    case InputFramework::none:
      break;
  }
  return "IBus / fcitx5";
}

}  // namespace tolv::platform
