/*
 * Loops around write and pread that turn partial transfers into whole ones, tracking progress in a
 * shrinking span or a fill count.
 */
#include "base/fd_io.h"

#include <unistd.h>

#include <cerrno>

namespace ime {

bool write_all(int fd, std::span<const std::uint8_t> bytes) {
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written < 0) return false;
    // A zero return sets no errno, so EIO is supplied, and the loop cannot spin.
    if (written == 0) {
      errno = EIO;
      return false;
    }
    bytes = bytes.subspan(static_cast<std::size_t>(written));
  }
  return true;
}

ssize_t read_full_at(int fd, std::span<std::uint8_t> buffer, std::uint64_t offset) {
  std::size_t filled = 0;
  while (filled < buffer.size()) {
    const ssize_t count =
        ::pread(fd, buffer.data() + filled, buffer.size() - filled, static_cast<off_t>(offset + filled));
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) return -1;
    // End of file gives a short count, not an error.
    if (count == 0) break;
    filled += static_cast<std::size_t>(count);
  }
  return static_cast<ssize_t>(filled);
}

}  // namespace ime
