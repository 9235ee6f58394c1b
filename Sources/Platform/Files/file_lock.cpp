#include "Platform/Files/file_lock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tolv::platform {
namespace {

std::error_code lastError() { return {errno, std::generic_category()}; }

}  // namespace

std::error_code createDirectories(const std::filesystem::path& folder, mode_t mode) {
  std::vector<std::filesystem::path> missing;
  for (auto path = folder; !path.empty(); path = path.parent_path()) {
    std::error_code ignored;
    if (std::filesystem::exists(path, ignored)) break;
    missing.push_back(path);
    if (path == path.parent_path()) break;
  }
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    // Another process may create the same folder at the same moment.
    if (::mkdir(it->c_str(), mode) != 0 && errno != EEXIST) return lastError();
  }
  std::error_code error;
  if (!std::filesystem::is_directory(folder, error) && !error) {
    error = std::make_error_code(std::errc::not_a_directory);
  }
  return error;
}

std::optional<LockFile> LockFile::open(const std::filesystem::path& file, int extraFlags,
                                       std::error_code& error) {
  const int fd = ::open(file.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | extraFlags, 0600);
  if (fd < 0) {
    error = lastError();
    return std::nullopt;
  }
  error.clear();
  return LockFile(fd);
}

LockFile::LockFile(LockFile&& other) noexcept : fd_(other.fd_), locked_(other.locked_) {
  other.fd_ = -1;
  other.locked_ = false;
}

LockFile::~LockFile() {
  if (fd_ < 0) return;
  if (locked_) ::flock(fd_, LOCK_UN);
  ::close(fd_);
}

std::error_code LockFile::lock(Mode mode) {
  const int operation = mode == Mode::kExclusive ? LOCK_EX : LOCK_SH;
  int result;
  do {
    result = ::flock(fd_, operation);
  } while (result != 0 && errno == EINTR);
  if (result != 0) return lastError();
  locked_ = true;
  return {};
}

}  // namespace tolv::platform
