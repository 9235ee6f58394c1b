#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "Platform/tests/Files/test_files.h"

namespace tolv::core::testing {

// Builds tar streams block by block, for archives that no tool writes on
// purpose (odd checksums, base-256 sizes, cut-off data).
class TarBuilder {
 public:
  // standard: six digits, NUL, space; leadingSpace: space, six digits, NUL;
  // sevenDigits: seven digits, NUL.
  enum class Checksum { standard, leadingSpace, sevenDigits, offByOne };
  struct Entry {
    std::string name{};
    std::string data{};
    char typeflag = '0';
    std::string prefix{};         // ustar prefix field
    std::string magic = "ustar";  // "ustar" + NUL "00", or e.g. "" for none
    Checksum checksum = Checksum::standard;
    // Written instead of the octal size of `data` (12 bytes) when set.
    std::optional<std::string> sizeField{};
  };

  // The 512-byte header of `entry`.
  static std::string header(const Entry& entry);
  // Header, data and padding.
  TarBuilder& add(const Entry& entry);
  TarBuilder& file(std::string name, std::string data) {
    return add({.name = std::move(name), .data = std::move(data)});
  }
  // Raw bytes, as they are.
  TarBuilder& raw(std::string_view bytes);
  // The two empty blocks that end an archive.
  TarBuilder& end();
  const std::string& bytes() const { return bytes_; }

  // A PAX record "<length> <key>=<value>\n" with its correct length.
  static std::string paxRecord(std::string_view key, std::string_view value);

 private:
  std::string bytes_;
};

struct GzipOptions {
  std::optional<std::string> extra{};    // FEXTRA
  std::optional<std::string> name{};     // FNAME
  std::optional<std::string> comment{};  // FCOMMENT
  bool headerCrc = false;                // FHCRC
  int level = 6;                         // 0 stores the data uncompressed
  bool corruptTrailer = false;           // wrong CRC-32 and size
};

// One gzip member holding `data`.
std::string gzipMember(std::string_view data, const GzipOptions& options = {});

// An empty folder for the running test, named after `prefix`, the process
// and the test; the test removes it when done.
std::filesystem::path scratchFolder(std::string_view prefix);

// The shared file helpers, under the names these tests use.
inline void writeFile(const std::filesystem::path& file, std::string_view bytes) {
  platform::testing::writeBytes(file, bytes);
}
inline std::string readFile(const std::filesystem::path& file) { return platform::testing::contents(file); }

}  // namespace tolv::core::testing
