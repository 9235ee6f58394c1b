#include "base/mapped_file.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <limits>
#include <utility>

#include "base/unique_fd.h"

namespace ime {
namespace {

std::error_code last_error() { return {errno, std::generic_category()}; }

}  // namespace

Result<MappedFile, std::error_code> MappedFile::open(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return last_error();
  return map(fd.get());
}

Result<MappedFile, std::error_code> MappedFile::map(int fd) {
  struct stat info {};
  if (::fstat(fd, &info) != 0) return last_error();
  if (S_ISDIR(info.st_mode)) return std::error_code(EISDIR, std::generic_category());
  if (!S_ISREG(info.st_mode)) return std::error_code(ENODEV, std::generic_category());
  if (info.st_size < 0 ||
      static_cast<std::uintmax_t>(info.st_size) > std::numeric_limits<std::size_t>::max() / 2) {
    return std::error_code(EFBIG, std::generic_category());
  }
  const auto size = static_cast<std::size_t>(info.st_size);
  if (size == 0) return MappedFile(nullptr, 0);
  void* data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
  if (data == MAP_FAILED) return last_error();
  return MappedFile(static_cast<const std::uint8_t*>(data), size);
}

void MappedFile::drop_resident_pages() const {
  // Read-only pages of a file mapping: dropping them loses nothing.
  if (data_ != nullptr) ::madvise(const_cast<std::uint8_t*>(data_), size_, MADV_DONTNEED);
}

MappedFile::MappedFile(MappedFile&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)), size_(std::exchange(other.size_, 0)) {}

MappedFile& MappedFile::operator=(MappedFile&& other) noexcept {
  if (this != &other) {
    if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
  }
  return *this;
}

MappedFile::~MappedFile() {
  if (data_ != nullptr) ::munmap(const_cast<std::uint8_t*>(data_), size_);
}

}  // namespace ime
