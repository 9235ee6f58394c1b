/*
 * Starts a companion process that holds the read end of a pipe, while this process keeps the write
 * end open as long as it lives. The two endings differ by what the pipe delivers: release() writes
 * a byte before closing, a crash leaves just the end of file. serviceEnd ties keep() and release()
 * together, with -1 for no keeper.
 */
#include "TolvType/Controller/service_keeper.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string_view>

extern char** environ;

namespace tolv::app::ServiceKeeper {
namespace {

// The service's end of the pipe, open while a keeper waits on it.
int serviceEnd = -1;

}  // namespace

int restartsOfThisProcess() {
  // The static runs this once, so later calls still get the count after the variable is gone. An
  // unset or unreadable value gives 0.
  static const int restarts = [] {
    int count = 0;
    if (const char* value = std::getenv(kRestartsVariable)) {
      const std::string_view text(value);
      std::from_chars(text.data(), text.data() + text.size(), count);
      unsetenv(kRestartsVariable);
    }
    return count;
  }();
  return restarts;
}

std::optional<std::string> keep(const std::filesystem::path& program) {
  if (serviceEnd >= 0) return std::nullopt;
  const auto keeper = program.parent_path() / kProgramName;
  int ends[2];
  // Close-on-exec matters for the write end: a program that inherited it would hold the pipe open
  // after the service died.
  if (pipe2(ends, O_CLOEXEC) != 0) return std::string("无法建立守护进程的管道: ") + std::strerror(errno);
  // Above the keeper's descriptor, so that moving it there in the keeper
  // never lands on itself and keeps its close-on-exec mark.
  const int keeperEnd = fcntl(ends[0], F_DUPFD_CLOEXEC, kServiceEndDescriptor + 1);
  close(ends[0]);
  if (keeperEnd < 0) {
    close(ends[1]);
    return std::string("无法建立守护进程的管道: ") + std::strerror(errno);
  }
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_adddup2(&actions, keeperEnd, kServiceEndDescriptor);
  // Handed over as an argument, since the variable has left the environment by now.
  const auto restarts = std::to_string(restartsOfThisProcess());
  const std::string keeperText = keeper.string();
  const std::string programText = program.string();
  char* arguments[] = {const_cast<char*>(keeperText.c_str()), const_cast<char*>(programText.c_str()),
                       const_cast<char*>(restarts.c_str()), nullptr};
  pid_t pid = 0;
  // posix_spawn returns the error number itself, hence strerror(failed) and not errno.
  const int failed = posix_spawn(&pid, keeperText.c_str(), &actions, nullptr, arguments, environ);
  posix_spawn_file_actions_destroy(&actions);
  close(keeperEnd);
  if (failed != 0) {
    close(ends[1]);
    return "无法启动 " + keeperText + ": " + std::strerror(failed);
  }
  serviceEnd = ends[1];
  return std::nullopt;
}

void release() {
  if (serviceEnd < 0) return;
  const char goodbye = 'q';
  while (write(serviceEnd, &goodbye, 1) < 0 && errno == EINTR) {
  }
  close(serviceEnd);
  serviceEnd = -1;
}

}  // namespace tolv::app::ServiceKeeper
