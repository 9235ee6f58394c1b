#pragma once

namespace tolv::app {

class TitledWindow;

// The settings window's own look of the close, minimise and zoom buttons:
// each standard button turns transparent under a `TrafficLightInk` and keeps
// its behaviour. Installing twice changes nothing; a missing button is
// skipped.
struct SettingsWindowChrome {
  static void install(TitledWindow& window);
};

}  // namespace tolv::app
