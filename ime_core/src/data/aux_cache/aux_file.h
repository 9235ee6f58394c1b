#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <vector>

#include "data/aux_cache/aux_map.h"

namespace ime::aux_cache {

// A cache file: the 4-byte magic (read as a little-endian u32), the kind's
// version, the fingerprint of its sources, a reserved zero word, the length
// of each section, then the sections, each starting at a multiple of 8.
inline constexpr std::uint32_t magic_of(const char (&text)[5]) {
  return static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[0])) |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[1])) << 8 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[2])) << 16 |
         static_cast<std::uint32_t>(static_cast<std::uint8_t>(text[3])) << 24;
}

inline constexpr std::size_t kHeaderSize = 24;

// Writes the file beside `path` under a new, exclusively created temporary
// name, syncs it and renames it over `path`. Any failure removes the
// temporary file and leaves an existing cache as it was; nobody is told,
// since the next open simply rebuilds.
void save_generic(const std::filesystem::path& path, std::uint32_t magic, std::uint32_t version,
                  std::uint64_t fingerprint, std::span<const std::span<const std::uint8_t>> sections);

// Maps the file and checks the header and the section table against the
// expected kind and fingerprint; `string_sections` must be valid UTF-8. Null
// when the file is missing or fails any check.
std::shared_ptr<const AuxMap> open_generic(const std::filesystem::path& path, std::uint32_t magic,
                                           std::uint32_t version, std::uint64_t fingerprint, std::size_t n,
                                           std::initializer_list<std::size_t> string_sections);

}  // namespace ime::aux_cache
