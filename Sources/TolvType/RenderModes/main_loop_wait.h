#pragma once

#include <chrono>

namespace tolv::app {

// Runs the main loop for `duration`, so that what was changed before is laid
// out and drawn and the work it queued (timers, animations) has run.
void runMainLoop(std::chrono::milliseconds duration);

// Carries out the layouts still pending, so that a capture shows the widgets
// where they belong.
void layOutPending();

}  // namespace tolv::app
