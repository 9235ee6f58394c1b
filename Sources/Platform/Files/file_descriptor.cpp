#include "Platform/Files/file_descriptor.h"

#include <unistd.h>

#include <cerrno>

namespace tolv::platform {

FileDescriptor& FileDescriptor::operator=(FileDescriptor&& other) noexcept {
  if (this != &other) {
    (void)close();
    fd_ = other.release();
  }
  return *this;
}

FileDescriptor::~FileDescriptor() { (void)close(); }

int FileDescriptor::release() {
  const int fd = fd_;
  fd_ = -1;
  return fd;
}

std::error_code FileDescriptor::close() {
  if (fd_ < 0) return {};
  // The descriptor is gone after close whatever it answers, even EINTR.
  const int result = ::close(release());
  return result == 0 ? std::error_code() : std::error_code(errno, std::generic_category());
}

}  // namespace tolv::platform
