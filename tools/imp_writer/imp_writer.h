#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <vector>

#include "base/result.h"

namespace tolv::tools {

// Writes language packs (".imp", format version 2) for tests, fixtures and
// imetool. Nothing in the product writes packs. The writer checks only what
// it needs to lay the file out, so tests can build damaged packs too (odd
// names, duplicates, sizes that disagree with the frame).

struct ImpMember {
  std::string name;
  std::vector<std::uint8_t> frame;  // the stored bytes, normally one Zstandard frame
  std::uint64_t size = 0;           // the decoded length the table records
};

struct ImpSource {
  std::string lang;     // at most 16 bytes
  std::string version;  // at most 32 bytes
  std::uint64_t built_at = 0;
  std::vector<ImpMember> members;
  std::uint64_t table_padding = 0;  // zero bytes added after the names
};

// One Zstandard frame holding `data`, with its content size in the header.
std::vector<std::uint8_t> zstd_frame(std::span<const std::uint8_t> data, int level = 3);

// A member whose frame compresses `data`.
ImpMember compressed_member(std::string name, std::span<const std::uint8_t> data);

ime::Result<std::vector<std::uint8_t>> write_imp(const ImpSource& source);

// Writes the pack to `path`, replacing any file there.
ime::Status write_imp_file(const std::filesystem::path& path, const ImpSource& source);

}  // namespace tolv::tools
