#pragma once

#include <filesystem>
#include <functional>

namespace tolv::platform {

// The desktop's screenshot portal: the Screenshot interface of the desktop
// portal service on the session bus, the one way to take a screenshot that
// works on Wayland desktops. The user chooses the region in the portal's own
// dialog where the portal offers one. The portal saves the picture where it
// likes (often the user's pictures folder); it is moved to the caller's
// path, so no copy of the screen is left behind.
class ScreenshotPortal {
 public:
  enum class Outcome {
    kCaptured,   // the picture is at the path
    kCancelled,  // the user dismissed the dialog; no file
    kFailed,     // no portal answered, or it could not take the picture; no file
  };

  ScreenshotPortal() = delete;

  // Whether the session bus has a portal service running or to be started.
  static bool available();

  // Asks for one screenshot, saved as `output`, and returns at once;
  // `finished` runs once on the main thread with the outcome. Main thread
  // only.
  static void capture(const std::filesystem::path& output, std::function<void(Outcome)> finished);
};

}  // namespace tolv::platform
