/*
 * Swaps the look of a window's standard buttons by laying an ink widget over each.
 */
#include "TolvType/Settings/Window/settings_window_chrome.h"

#include "TolvType/Settings/Window/titled_window.h"
#include "TolvType/Settings/Window/traffic_light_ink.h"

namespace tolv::app {

void SettingsWindowChrome::install(TitledWindow& window) {
  for (const auto type : {WindowButtonType::close, WindowButtonType::miniaturize, WindowButtonType::zoom}) {
    WindowButton* button = window.standardWindowButton(type);
    if (button == nullptr || TrafficLightInk::of(*button) != nullptr) continue;
    button->setTransparent(true);
    // The button is the ink's parent, so it deletes the ink along with itself.
    auto* ink = new TrafficLightInk(type, button);
    // A child added to a parent that is already visible stays hidden until it is shown.
    ink->show();
  }
}

}  // namespace tolv::app
