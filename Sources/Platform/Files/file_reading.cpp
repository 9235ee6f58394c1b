#include "Platform/Files/file_reading.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "Platform/Files/file_descriptor.h"

namespace tolv::platform {

std::optional<std::string> readFile(const std::filesystem::path& file) {
  // Not blocking: opening a FIFO for reading would otherwise wait for a writer.
  FileDescriptor fd(::open(file.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK));
  struct stat info {};
  if (!fd || ::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
  std::string bytes;
  bytes.reserve(static_cast<std::size_t>(info.st_size));
  char chunk[65'536];
  for (;;) {
    const auto count = ::read(fd.get(), chunk, sizeof chunk);
    if (count == 0) return bytes;
    if (count > 0) {
      bytes.append(chunk, static_cast<std::size_t>(count));
    } else if (errno != EINTR) {
      return std::nullopt;
    }
  }
}

}  // namespace tolv::platform
