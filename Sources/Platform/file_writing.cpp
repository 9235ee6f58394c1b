#include "Platform/file_writing.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>

namespace tolv::platform {

bool writeAll(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    const auto written = ::write(fd, bytes.data(), bytes.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

bool writeFileAtomically(const std::filesystem::path& file, std::string_view bytes, std::error_code* error) {
  const auto fail = [error](int code) {
    // A short write to a full disk leaves errno unset.
    if (error != nullptr) *error = std::error_code(code != 0 ? code : EIO, std::generic_category());
    return false;
  };
  // Hidden, and with a suffix no reader of the folder takes for a finished file.
  auto temporary = (file.parent_path() / ("." + file.filename().string() + ".XXXXXX")).string();
  const int fd = ::mkstemp(temporary.data());
  if (fd < 0) return fail(errno);
  errno = 0;
  const bool written = ::fchmod(fd, 0600) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
  const int writeError = errno;
  const bool closed = ::close(fd) == 0;
  const int closeError = errno;
  if (!written || !closed || ::rename(temporary.c_str(), file.c_str()) != 0) {
    const int reason = !written ? writeError : !closed ? closeError : errno;
    ::unlink(temporary.c_str());
    return fail(reason);
  }
  return true;
}

}  // namespace tolv::platform
