#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

// How a Qt program of the session reaches the input method on Wayland:
// through the input-method module QT_IM_MODULE names, else through the
// compositor's text input, in one of the protocols the installed Qt
// speaks. GNOME's compositor offers none of those of Qt 6 before 6.8.
namespace tolv::app::QtWaylandInput {

struct Session {
  bool wayland = false;     // a Wayland display is named
  std::string moduleNamed;  // QT_IM_MODULE
  // The compositor's text-input protocols; none when it did not answer.
  std::optional<std::vector<std::string>> protocols;
  int qtMajor = 6;
  int qtMinor = 0;
};

// The session as this process sees it.
Session current();

// The self-check's line when a Qt program would get no input method there,
// telling how to set `module` (Qt's module of the framework in use:
// "ibus", "fcitx"); none otherwise or when the session cannot tell.
std::optional<std::string> warning(const Session& session, std::string_view module);

}  // namespace tolv::app::QtWaylandInput
