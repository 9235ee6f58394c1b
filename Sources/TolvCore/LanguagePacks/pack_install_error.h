#pragma once

#include <string>
#include <system_error>
#include <variant>

namespace tolv::core::PackInstaller {

// A failure of the installer's own checks.
struct InstallError {
  enum class Case {
    extractFailed,       // detail: the engine's reason
    manifestUnreadable,  // detail: what could not be read
    verifyFailed,        // detail: what did not check out
  };
  Case kind;
  std::string detail;

  std::string description() const;
};

// What an install fails with: the installer's own error, or the error of the
// system call that failed (lock, rename, file system, word-pack migration),
// passed on as it was raised.
using InstallFailure = std::variant<InstallError, std::error_code>;

std::string description(const InstallFailure& failure);

}  // namespace tolv::core::PackInstaller
