#pragma once

#include <chrono>
#include <functional>

namespace tolv::app {

// Runs the main loop for `duration`, so that queued reports are delivered
// and views lay out and draw. Main thread only.
void runMainLoopFor(std::chrono::milliseconds duration);

// Runs the main loop in slices of 20 ms until `done` holds, for at most
// `limit`; whether it holds.
bool waitOnMainLoop(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace tolv::app
