#include "Platform/Processes/standard_output_capture.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdio>
#include <future>
#include <iostream>
#include <thread>

#include "Platform/Files/file_descriptor.h"

namespace tolv::platform {
namespace {

// How often the reader looks whether it was told to stop.
constexpr int kPollMillis = 20;

}  // namespace

std::optional<std::string> captureStandardOutput(const std::function<void()>& body,
                                                 std::chrono::milliseconds drainLimit) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  FileDescriptor reading(ends[0]);
  FileDescriptor writing(ends[1]);
  FileDescriptor kept(::fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 0));
  if (!kept) return std::nullopt;

  std::string captured;
  std::atomic<bool> stop = false;
  std::promise<void> ended;
  auto endOfFile = ended.get_future();
  // Reads on its own thread so that a report larger than the pipe's buffer
  // cannot block the writer.
  std::thread reader([&] {
    char chunk[4096];
    pollfd watched{reading.get(), POLLIN, 0};
    while (!stop.load()) {
      if (::poll(&watched, 1, kPollMillis) <= 0) continue;
      const auto count = ::read(reading.get(), chunk, sizeof chunk);
      if (count > 0) {
        captured.append(chunk, static_cast<std::size_t>(count));
      } else if (count == 0 || errno != EINTR) {
        ended.set_value();
        return;
      }
    }
  });

  std::cout.flush();
  std::fflush(stdout);
  std::setvbuf(stdout, nullptr, _IONBF, 0);
  ::dup2(writing.get(), STDOUT_FILENO);
  // Standard output is the process's own again, and the reader gone, however
  // `body` ends.
  const auto restore = [&](std::chrono::milliseconds wait) {
    std::cout.flush();
    std::fflush(stdout);
    ::dup2(kept.get(), STDOUT_FILENO);
    kept = FileDescriptor();
    writing = FileDescriptor();
    if (endOfFile.wait_for(wait) != std::future_status::ready) stop = true;
    reader.join();
  };
  try {
    body();
  } catch (...) {
    restore(std::chrono::milliseconds(0));
    throw;
  }
  restore(drainLimit);
  return captured;
}

}  // namespace tolv::platform
