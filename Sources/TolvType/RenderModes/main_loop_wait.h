#pragma once

#include <chrono>

namespace tolv::app {

// Runs the main loop for `duration`, so that what the render modes draw is
// laid out, painted and past its first animation frames before a capture.
void runMainLoop(std::chrono::milliseconds duration);

}  // namespace tolv::app
