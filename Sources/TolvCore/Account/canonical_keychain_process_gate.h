#pragma once

#include <filesystem>
#include <mutex>
#include <type_traits>

#include "Platform/Files/file_lock.h"
#include "TolvCore/Account/keychain_store_error.h"
#include "TolvCore/Base/result.h"

namespace tolv::core {

// Exclusive access to the keychain store across the threads of the process
// and across the user's processes (the input-method server, the settings
// application, any other run): a process-wide recursive lock, then an
// exclusive flock on "mutation.lock" in `directory`. Not re-entrant: a body
// must not enter the gate again, since the second file lock would wait for
// the first. The folder and the lock file are never deleted.
class CanonicalKeychainProcessGate {
 public:
  explicit CanonicalKeychainProcessGate(std::filesystem::path directory);

  const std::filesystem::path& directory() const { return directory_; }

  // Runs `body` (which returns a Result with a KeychainError) with both locks
  // held and releases them, file lock first, whatever it gave. Fails without
  // running it when the folder cannot be made, the lock file cannot be opened
  // or locked (a file-system error), or the lock file is not a regular file
  // of this user with a single link ("unsafe-mutation-lock").
  template <class Body>
  std::invoke_result_t<Body&> withExclusiveAccess(Body&& body) const {
    std::lock_guard process(processLock());
    TOLV_TRY_ASSIGN(file, lockFile());
    return body();
  }

  // One lock for the whole process, shared by every gate.
  static std::recursive_mutex& processLock();

 private:
  Result<platform::LockFile, KeychainError> lockFile() const;

  std::filesystem::path directory_;
};

}  // namespace tolv::core
