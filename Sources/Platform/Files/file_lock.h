#pragma once

#include <filesystem>
#include <optional>
#include <system_error>

namespace tolv::platform {

// Creates `folder` and its missing parents with `mode`; folders that exist
// already are left as they are.
std::error_code createDirectories(const std::filesystem::path& folder, mode_t mode);

// An open lock file and the advisory whole-file lock (flock) taken on it. The
// lock belongs to this open file: a second LockFile on the same path in the
// same process waits like another process would. Destruction releases the
// lock and closes the file.
class LockFile {
 public:
  enum class Mode { kShared, kExclusive };

  // Opens `file` for reading and writing, close-on-exec, creating it with mode
  // 0600; `extraFlags` adds open flags (O_NOFOLLOW). On failure `error` holds
  // the reason.
  static std::optional<LockFile> open(const std::filesystem::path& file, int extraFlags,
                                      std::error_code& error);

  LockFile(LockFile&& other) noexcept;
  LockFile& operator=(LockFile&&) = delete;
  LockFile(const LockFile&) = delete;
  LockFile& operator=(const LockFile&) = delete;
  ~LockFile();

  int descriptor() const { return fd_; }
  // Waits, without a time-out, until the lock is granted; a wait interrupted
  // by a signal goes on.
  std::error_code lock(Mode mode);

 private:
  explicit LockFile(int fd) : fd_(fd) {}

  int fd_ = -1;
  bool locked_ = false;
};

}  // namespace tolv::platform
