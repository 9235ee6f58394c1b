#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <system_error>

#include "base/result.h"

namespace ime {

// A whole file mapped read-only. The descriptor is closed once the mapping
// exists; the bytes stay valid until the object is destroyed.
class MappedFile {
 public:
  // How the caller will read the file: on demand, or every byte (checked
  // files), which maps all pages at once instead of faulting them in one by
  // one.
  enum class Access { kOnDemand, kWhole };

  // An empty file maps to an empty span without a kernel mapping.
  static Result<MappedFile, std::error_code> open(const std::filesystem::path& path,
                                                  Access access = Access::kOnDemand);

  MappedFile(MappedFile&& other) noexcept;
  MappedFile& operator=(MappedFile&& other) noexcept;
  MappedFile(const MappedFile&) = delete;
  MappedFile& operator=(const MappedFile&) = delete;
  ~MappedFile();

  std::span<const std::uint8_t> bytes() const { return {data_, size_}; }

 private:
  MappedFile(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}

  const std::uint8_t* data_ = nullptr;
  std::size_t size_ = 0;
};

}  // namespace ime
