/*
 * Runs outside programs without a shell and provides the self-deleting folder that their output
 * can go to. run_program blocks until the child has ended, so its output file is complete when it
 * returns success.
 */
#include "program_run.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>
#include <utility>

namespace tolv::langdata {

namespace fs = std::filesystem;

ime::Result<TempFolder> TempFolder::create() {
  std::string pattern = (fs::temp_directory_path() / "langdata-XXXXXX").string();
  // mkdtemp writes the chosen name over the X's in place, so `pattern` must be writable and
  // afterwards holds the real path.
  if (::mkdtemp(pattern.data()) == nullptr) return ime::fail("cannot make a temporary folder");
  return TempFolder(pattern);
}

TempFolder::TempFolder(fs::path path) : path_(std::move(path)) {}

// Emptying the source leaves one owner; otherwise the moved-from object would delete the folder
// still in use.
TempFolder::TempFolder(TempFolder&& other) noexcept : path_(std::exchange(other.path_, {})) {}

TempFolder::~TempFolder() {
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor.
  if (!path_.empty()) fs::remove_all(path_, ignored);
}

ime::Status run_program(const std::vector<std::string>& args, std::string_view package,
                        const fs::path& output) {
  std::vector<char*> argv;
  // These pointers borrow from `args`, and execvp needs the closing null to find the end.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  // Opened before the fork, so that a file that cannot be written fails here.
  const int out = ::open(output.empty() ? "/dev/null" : output.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC,
                         0600);
  if (out < 0) return ime::fail("cannot write " + output.string());
  const pid_t child = ::fork();
  if (child < 0) {
    ::close(out);
    return ime::fail("cannot start " + args[0]);
  }
  // The copy that dup2 makes lacks the close-on-exec flag, so standard output survives execvp
  // while `out` does not. _exit leaves the parent's buffered streams and exit handlers alone.
  if (child == 0) {
    const int null = ::open("/dev/null", O_WRONLY);
    ::dup2(out, STDOUT_FILENO);
    if (null >= 0) ::dup2(null, STDERR_FILENO);
    ::execvp(argv[0], argv.data());
    ::_exit(127);
  }
  ::close(out);
  int status = 0;
  // A signal can interrupt the wait; only other errors give up.
  while (::waitpid(child, &status, 0) < 0)
    if (errno != EINTR) return ime::fail("lost " + args[0]);
  if (WIFEXITED(status) && WEXITSTATUS(status) == 127)
    return ime::fail(args[0] + " did not run (" + std::string(package) + " installs it)");
  // A child killed by a signal fails here too, having no exit status.
  if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
    std::string command;
    for (const std::string& arg : args) command += (command.empty() ? "" : " ") + arg;
    return ime::fail(command + " failed");
  }
  return {};
}

}  // namespace tolv::langdata
