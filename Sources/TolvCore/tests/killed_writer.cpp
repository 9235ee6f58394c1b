/*
 * Forks a child that kills itself partway through a file write, and reports from its exit status
 * whether it died there.
 */
#include "TolvCore/tests/killed_writer.h"

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include "Platform/Files/file_writing.h"

namespace tolv::core::testing {

bool killedMidWrite(const std::function<void()>& write) {
  const pid_t child = ::fork();
  if (child == 0) {
    // Set in the child's own copy of memory, so the parent's writes are unaffected.
    platform::fileWriteStepHook = [](platform::FileWriteStep step) {
      if (step == platform::FileWriteStep::kWritten) ::raise(SIGKILL);
    };
    // If this returns, the hook was never reached with that step; the child exits normally and the
    // caller gets false.
    write();
    ::_exit(0);
  }
  int status = 0;
  if (child < 0 || ::waitpid(child, &status, 0) != child) return false;
  return WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL;
}

}  // namespace tolv::core::testing
