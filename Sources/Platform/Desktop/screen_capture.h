#pragma once

#include <filesystem>
#include <functional>
#include <initializer_list>
#include <string>
#include <vector>

namespace tolv::platform {

// The system's interactive screen capture, which lets the user pick a region
// of the screen and writes it as a PNG to a given path: the desktop's
// screenshot portal, or a tool run by its argument list without a shell with
// the path appended as its last argument. A capture the user cancels writes
// no file.
class ScreenCapture {
 public:
  // How captures are taken: through the portal when `portal` is set, and
  // otherwise, or when no portal answers or it fails, by the tool (the
  // program and its leading arguments).
  struct Command {
    Command() = default;
    Command(std::initializer_list<std::string> toolArguments) : tool(toolArguments) {}

    bool empty() const { return !portal && tool.empty(); }

    bool portal = false;
    std::vector<std::string> tool;
  };

  ScreenCapture() = delete;

  // The portal, with the first region-capture tool of the desktop found on
  // PATH (if any) to fall back on.
  static Command systemCommand();

  // Starts a capture into `output` and returns at once; `finished` runs on
  // the main thread once it has ended, with the tool's exit status (0 for a
  // picture taken through the portal, 1 when none was). False, and
  // `finished` never runs, when the command is empty, or when the portal is
  // not on the bus and the tool is missing or cannot be started. Main
  // thread only.
  static bool run(const Command& command, const std::filesystem::path& output,
                  std::function<void()> finished);
  // As above, telling `finished` the exit status (-1 when the tool crashed)
  // and, when the capture cannot be started, putting the system's
  // description of why into `error`.
  static bool run(const Command& command, const std::filesystem::path& output,
                  std::function<void(int exitStatus)> finished, std::string* error);
};

}  // namespace tolv::platform
