#pragma once

namespace tolv::app {

// The settings application ("--settings"): a normal desktop application that
// shows the settings window on the input page and ends when the window
// closes. Needs the widget application object; returns the exit status, 0
// when the loop ends.
int runSettingsApplication();

}  // namespace tolv::app
