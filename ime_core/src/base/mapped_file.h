#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "base/result.h"

namespace ime {

// A whole file mapped read-only, its pages read in as they are touched. The
// descriptor is closed once the mapping exists; the bytes stay valid until
// the object is destroyed.
class MappedFile {
 public:
  // An empty file maps to an empty span without a kernel mapping.
  static Result<MappedFile, std::error_code> open(const std::filesystem::path& path);
  // The file open at `fd` (which stays open, the caller's), as `open` maps it.
  static Result<MappedFile, std::error_code> map(int fd);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

  // Lets the pages read so far go from the process: the bytes stay the same
  // and the next read maps them again from the page cache. A check that read
  // every byte calls it, so that only the pages later reads touch stay
  // resident.
  void drop_resident_pages() const;

  // The same for every file mapped now, at once; any thread, also while
  // others map and unmap files (an unmapping waits, so the range dropped
  // is always still the file's). The size of the pages that went.
  static std::size_t drop_all_resident_pages();
  // Maps again, ahead of their reads, the pages the last drops let go, so
  // that the next reads do not wait for them; the pages never read stay
  // out. Holds up no open or close while it maps. The bytes' size.
  static std::size_t restore_all_released_pages();

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace ime
