#pragma once

#include <array>
#include <filesystem>
#include <functional>
#include <string_view>
#include <vector>

#include "TolvCore/Account/account_session_state.h"

namespace tolv::app {

// Hands files the user dropped on the offline recognition page, or chose
// there, to batch recognition: only images and PDFs, and only for a session
// the service will take; without one the sign-in window comes first and the
// files follow a successful sign-in. While the sign-in state is still read,
// or could not be read, nothing happens.
class BatchFilesOpener {
 public:
  // Lower-case extensions without the dot.
  static constexpr std::array<std::string_view, 8> kSupportedFileExtensions{"pdf", "png", "jpg", "jpeg",
                                                                            "bmp", "gif", "tif", "tiff"};

  struct Environment {
    // Default: the account store's state, read without starting a read.
    std::function<core::AccountSessionState()> accountState;
    // Seconds since 1970; default: the clock.
    std::function<double()> now;
    // Opens the sign-in window, which calls `onDone` after a successful
    // sign-in; default: the one the program handed in (none asks nothing).
    std::function<void(std::function<void()> onDone)> signIn;
    // Shows batch recognition with the files added. Required.
    std::function<void(std::vector<std::filesystem::path>)> openInBatch;
  };

  explicit BatchFilesOpener(Environment environment);

  static bool isSupported(const std::filesystem::path& file);
  // Signed in, with a token the service has not invalidated and that has not
  // expired at `now` (expiring at `now` counts as expired).
  static bool isUsable(const core::AccountSessionState& state, double now);

  // Main thread only.
  void open(const std::vector<std::filesystem::path>& files) const;

 private:
  Environment environment_;
};

}  // namespace tolv::app
