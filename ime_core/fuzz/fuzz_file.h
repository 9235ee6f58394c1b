#pragma once

// The cache readers map files: each input is written to one temporary file
// of the process, in the shared-memory folder when there is one.

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

namespace ime::fuzz {

inline void require(bool condition) {
  if (!condition) std::abort();
}

// Removed when the process ends.
class InputFile {
 public:
  InputFile() {
    const std::filesystem::path shm = "/dev/shm";
    const auto dir = std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
    path_ = dir / ("ime_fuzz_" + std::to_string(::getpid()) + ".aux");
  }
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;
  ~InputFile() {
    std::error_code ignored;
    std::filesystem::remove(path_, ignored);
  }
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path path_;
};

inline const std::filesystem::path& input_file() {
  static const InputFile file;
  return file.path();
}

inline const std::filesystem::path& write_input(const std::uint8_t* data, std::size_t size) {
  std::ofstream out(input_file(), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
  out.close();
  require(static_cast<bool>(out));
  return input_file();
}

// The fingerprint of an input: the one its header names, so that the checks
// behind the fingerprint are reached (a different one is refused at once).
inline std::uint64_t header_fingerprint(const std::uint8_t* data, std::size_t size) {
  std::uint64_t value = 0;
  for (std::size_t i = 0; i < 8 && 8 + i < size; ++i) value |= std::uint64_t{data[8 + i]} << (8 * i);
  return value;
}

}  // namespace ime::fuzz
