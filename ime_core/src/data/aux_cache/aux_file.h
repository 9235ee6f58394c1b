#pragma once

#include <cstdint>
#include <filesystem>
#include <initializer_list>
#include <memory>
#include <span>
#include <string_view>
#include <vector>

#include "base/result.h"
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

// Why a cache file was not used. The engine treats every refusal alike (it
// rebuilds); the reason only tells a developer what was wrong.
enum class Refusal : std::uint8_t {
  kMissing,      // no file at the path
  kUnreadable,   // the file cannot be opened or mapped
  kShort,        // shorter than its header and section table
  kHeader,       // another magic or version, or a reserved word that is not 0
  kFingerprint,  // derived from other sources
  kSections,     // a section runs past the end of the file
  kText,         // a text section is not UTF-8
  kStructure,    // records, ids or keys fail the checks of the kind
  kPrefixIndex,  // the lexical prefix index blocks do not fit the language
};

std::string_view refusal_text(Refusal refusal);

using OpenedMap = Result<std::shared_ptr<const AuxMap>, Refusal>;

// Writes the file beside `path` under a new, exclusively created temporary
// name, syncs it and renames it over `path`. Any failure removes the
// temporary file and leaves an existing cache as it was; the engine ignores
// the outcome, since the next open simply rebuilds, and only reports it.
// True when the file was written.
bool save_generic(const std::filesystem::path& path, std::uint32_t magic, std::uint32_t version,
                  std::uint64_t fingerprint, std::span<const std::span<const std::uint8_t>> sections);

// Whether each of `string_sections` is valid UTF-8, as `open_generic` wants
// it: a writer skips a cache that would only be refused when read.
bool texts_are_utf8(std::span<const std::span<const std::uint8_t>> sections,
                    std::initializer_list<std::size_t> string_sections);

// Maps the file and checks the header and the section table against the
// expected kind and fingerprint; `string_sections` must be valid UTF-8. The
// refusal names the first check that failed.
OpenedMap open_generic(const std::filesystem::path& path, std::uint32_t magic, std::uint32_t version,
                       std::uint64_t fingerprint, std::size_t n,
                       std::initializer_list<std::size_t> string_sections);

}  // namespace ime::aux_cache
