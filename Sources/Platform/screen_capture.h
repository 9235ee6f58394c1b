#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

namespace tolv::platform {

// The system's interactive screen capture: a command, run by its argument
// list without a shell, that lets the user pick a region of the screen and
// writes it as a PNG to the path appended as its last argument. A capture the
// user cancels writes no file.
class ScreenCapture {
 public:
  // The program and its leading arguments.
  using Command = std::vector<std::string>;

  ScreenCapture() = delete;

  // The first region-capture tool of the desktop found on PATH, none
  // when there is none.
  static Command systemCommand();

  // Starts `command` with `output` appended and returns at once; `finished`
  // runs on the main thread once the command has ended, whatever its exit
  // status. False, and `finished` never runs, when the command is empty or
  // cannot be started. Main thread only.
  static bool run(const Command& command, const std::filesystem::path& output,
                  std::function<void()> finished);
  // As above, telling `finished` the command's exit status (-1 when it
  // crashed) and, when the command cannot be started, putting the system's
  // description of why into `error`.
  static bool run(const Command& command, const std::filesystem::path& output,
                  std::function<void(int exitStatus)> finished, std::string* error);
};

}  // namespace tolv::platform
