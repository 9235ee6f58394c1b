#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tolv::app::HudRenderer {

// "--render-hud <dir>": the voice panel in each of its states (the
// recording one also with reduced motion) and the language hint pill for
// each script, in the light and then the dark appearance, as
// "voice-<state>-<theme>.png" and "language-<script>-<theme>.png". Prints
// nothing; false at the first picture that cannot be written, and without a
// folder or when it cannot be made.
bool run(std::span<const std::string> args);

// "--preview-hud": the hint pill and the voice panel finishing and
// recording, light and dark side by side, in floating panels on the screen
// for 90 seconds; then the application quits.
void previewNativeWindows();

// "--verify-voice-hud": presses and releases the voice panel's hold-to-talk
// control with synthetic mouse events, releasing twice, and checks that it
// started and stopped once each while the control stayed the same object.
// Once both events were sent, prints the counts and the phase on `out`.
bool verifyHeldLifecycle(std::ostream& out);

}  // namespace tolv::app::HudRenderer
