#include "TolvCore/Account/canonical_keychain_process_gate.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "TolvCore/Account/keychain_status.h"

namespace tolv::core {

CanonicalKeychainProcessGate::CanonicalKeychainProcessGate(std::filesystem::path directory)
    : directory_(std::move(directory)) {}

std::recursive_mutex& CanonicalKeychainProcessGate::processLock() {
  static std::recursive_mutex lock;
  return lock;
}

Result<platform::LockFile, KeychainError> CanonicalKeychainProcessGate::lockFile() const {
  if (const auto error = platform::createDirectories(directory_, 0700)) return KeychainError(error);
  std::error_code error;
  // A link planted in place of the lock file is never followed.
  auto file = platform::LockFile::open(directory_ / "mutation.lock", O_NOFOLLOW, error);
  if (!file) return KeychainError(error);
  // A file another user owns or can reach through a second link could be
  // held by that user to shut this one out of the keychain.
  struct stat status {};
  if (::fstat(file->descriptor(), &status) != 0 || status.st_uid != ::geteuid() || !S_ISREG(status.st_mode) ||
      status.st_nlink != 1) {
    return KeychainError(
        KeychainStoreError{KeychainStatus::kNotAvailable, "unsafe-mutation-lock", std::nullopt, {}});
  }
  if (const auto lockError = file->lock(platform::LockFile::Mode::kExclusive))
    return KeychainError(lockError);
  return std::move(*file);
}

}  // namespace tolv::core
