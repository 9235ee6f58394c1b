#pragma once

#include <sys/types.h>

#include <filesystem>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace tolv::platform {

// A running program of a bundle.
struct BundleApplication {
  pid_t pid = 0;
  std::string bundleIdentifier;
  std::filesystem::path bundleURL;  // the ".app" folder, links resolved
  // A program with windows the user works in (the settings application),
  // not the background input service or a helper.
  bool regular = false;

  friend bool operator==(const BundleApplication&, const BundleApplication&) = default;
};

// The user's running programs of bundles, and starting and ending them.
// Tests put a fake in its place.
class ApplicationProcesses {
 public:
  virtual ~ApplicationProcesses() = default;

  // The user's processes that run the program of a bundle with this
  // identifier, by ascending process id.
  virtual std::vector<BundleApplication> running(std::string_view bundleIdentifier) const = 0;
  virtual bool isTerminated(pid_t pid) const = 0;
  // Asks the process to quit (it saves its work first); false when it
  // cannot be asked.
  virtual bool terminate(pid_t pid) = 0;
  // Starts a new background instance of the bundle's program, detached from
  // this process: its process id, or why it could not start.
  virtual std::variant<pid_t, std::string> launch(const std::filesystem::path& bundleURL) = 0;

  // The system's: processes of this user under /proc whose executable lies
  // in "<name>.app/Contents/MacOS/", started with no argument (the service)
  // or as the settings application ("--settings"); SIGTERM to ask one to
  // quit.
  static ApplicationProcesses& system();
};

}  // namespace tolv::platform
