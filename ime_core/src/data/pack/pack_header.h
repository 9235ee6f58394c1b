#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/result.h"

namespace ime::pack {

// The language-pack container (".imp"): a 96-byte header, a member table and
// the members as Zstandard frames. pack.md describes the layout.

inline constexpr std::uint32_t kMagic = 0x119E3C5A;
inline constexpr std::uint32_t kFormatVersion = 2;
inline constexpr std::size_t kHeaderSize = 96;
inline constexpr std::size_t kEntrySize = 32;
inline constexpr std::size_t kLangWidth = 16;
inline constexpr std::size_t kVersionWidth = 32;
// Zero bytes before the entries, after the names and after every frame.
inline constexpr std::size_t kTableLead = 32;
inline constexpr std::size_t kReservedTail = 16;
// Readers that stream a pack read at most this much table before any member.
inline constexpr std::uint64_t kMaxStreamedTable = 1 << 20;

struct Member {
  std::string name;
  std::uint64_t size = 0;    // decoded length
  std::uint64_t stored = 0;  // length of the frame
  std::uint64_t offset = 0;  // of the frame, from the payload base
};

struct PackMeta {
  std::string lang;
  std::string version;
  std::uint64_t built_at = 0;   // carried, not interpreted
  std::vector<Member> members;  // in table order
};

struct PackHeader {
  PackMeta meta;
  std::uint64_t payload_base = 0;
};

// A NUL-padded text field: the bytes before the first NUL (all of them when
// there is none), ill-formed UTF-8 replaced by U+FFFD.
std::string read_fixed_str(std::span<const std::uint8_t> field);

// A member name is one plain file name: not empty, neither '.' nor '..', and
// without '/' or NUL. Names that only reduce to one part ("a/", "a/.",
// "a//") are refused as well, as no file can be created under them.
bool is_valid_member_name(std::string_view name);

// The name in double quotes, quotes, backslashes and control characters
// escaped, so that any name prints on one line.
std::string debug_name(std::string_view name);

// Checks the magic number and the format version of the first 96 bytes.
Status check_signature(std::span<const std::uint8_t> header);

// Parses the header and the member table at the start of `bytes`; the
// payload itself is not looked at.
Result<PackHeader> parse_header(std::span<const std::uint8_t> bytes);

// Reads the header and at most kMaxStreamedTable bytes of table from an open
// pack file, and checks that every member's frame and reserved bytes end
// inside the file.
Result<PackHeader> read_header(int fd);

// "<name> 载荷越界" unless the member's frame and reserved tail end inside a
// file of `file_size` bytes.
Status check_payload_bounds(const Member& member, std::uint64_t payload_base, std::uint64_t file_size);

// The operating system's text for errno `error` on `path`.
std::string io_text(const std::string& path, int error);

}  // namespace ime::pack
