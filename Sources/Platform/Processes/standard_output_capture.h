#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace tolv::platform {

// Runs `body` with the process's standard output (descriptor 1, and C and
// C++ streams, which stay unbuffered afterwards) sent into a pipe, and
// returns every byte written there. Once `body` has returned and descriptor
// 1 is back, waits at most `drainLimit` for the pipe to close: a child that
// inherited the pipe and keeps it open delays the return no longer than that.
// Whatever any thread prints meanwhile lands in the result. None when no pipe
// could be made; `body` then does not run.
std::optional<std::string> captureStandardOutput(const std::function<void()>& body,
                                                 std::chrono::milliseconds drainLimit);

}  // namespace tolv::platform
