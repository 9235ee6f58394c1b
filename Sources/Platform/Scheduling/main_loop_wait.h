#pragma once

#include <chrono>
#include <functional>

namespace tolv::platform {

// Runs the main loop for `duration`, so that queued work and reports are
// delivered and views lay out and draw meanwhile; without an application
// object there is no loop, and it only sleeps. Main thread only.
void runMainLoopFor(std::chrono::milliseconds duration);

// Runs the main loop in slices of 20 ms until `done` holds, for at most
// `limit`; whether it holds.
bool waitOnMainLoop(const std::function<bool()>& done, std::chrono::milliseconds limit);

}  // namespace tolv::platform
