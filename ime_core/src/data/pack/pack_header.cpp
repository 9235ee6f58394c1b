/*
 * Turns the start of a pack into a PackHeader, from bytes in memory or from an open file. The file
 * route reads the fixed header, judges its signature and table length, reads the table behind it
 * and hands both to the in-memory parser as one buffer. That parser never sees the file size, so
 * it leaves frame positions unjudged. The file route checks them for every member afterwards; a
 * caller that parses bytes itself must call check_payload_bounds before it cuts out a frame.
 */
#include "data/pack/pack_header.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <unordered_set>

#include "base/fd_io.h"
#include "base/little_endian.h"
#include "text/utf8.h"

namespace ime::pack {
namespace {

std::string_view as_text(std::span<const std::uint8_t> bytes) {
  return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

bool add_overflows(std::uint64_t a, std::uint64_t b, std::uint64_t& sum) {
  return __builtin_add_overflow(a, b, &sum);
}

}  // namespace

std::string read_fixed_str(std::span<const std::uint8_t> field) {
  const std::string_view bytes = as_text(field);
  // Without a NUL, find gives npos and substr clamps it, so a field filled to its full width is
  // taken whole.
  const std::string_view text = bytes.substr(0, bytes.find('\0'));
  if (utf8::is_valid(text)) return std::string(text);
  return utf8::encode(utf8::decode(text));
}

bool is_valid_member_name(std::string_view name) {
  return !name.empty() && name != "." && name != ".." && name.find('/') == std::string_view::npos &&
         name.find('\0') == std::string_view::npos;
}

std::string debug_name(std::string_view name) {
  std::string out = "\"";
  // utf8::next moves `offset`; `start` keeps where the character began, so the default case can
  // copy its original bytes.
  for (std::size_t offset = 0; offset < name.size();) {
    const std::size_t start = offset;
    const char32_t c = utf8::next(name, offset);
    switch (c) {
      case U'"':
        out += "\\\"";
        break;
      case U'\\':
        out += "\\\\";
        break;
      case U'\n':
        out += "\\n";
        break;
      case U'\r':
        out += "\\r";
        break;
      case U'\t':
        out += "\\t";
        break;
      case U'\0':
        out += "\\0";
        break;
      default:
        if (c < 0x20 || (c >= 0x7F && c < 0xA0)) {
          char escaped[16];
          std::snprintf(escaped, sizeof escaped, "\\u{%x}", static_cast<unsigned>(c));
          out += escaped;
        } else {
          out.append(name.substr(start, offset - start));
        }
    }
  }
  out += '"';
  return out;
}

Status check_signature(std::span<const std::uint8_t> header) {
  // Comes before any load. It also covers the fixed offsets parse_header reads after this check,
  // the last of which ends at byte 88.
  if (header.size() < kHeaderSize) return fail("分发包截断");
  if (load_le<std::uint32_t>(header.data()) != kMagic) return fail("不是词库分发包");
  const auto version = load_le<std::uint32_t>(header.data() + 4);
  if (version != kFormatVersion) return fail("分发包版本不支持:" + std::to_string(version));
  return {};
}

Result<PackHeader> parse_header(std::span<const std::uint8_t> bytes) {
  IME_TRY(check_signature(bytes));
  PackHeader header;
  PackMeta& meta = header.meta;
  const auto count = load_le<std::uint32_t>(bytes.data() + 12);
  meta.built_at = load_le<std::uint64_t>(bytes.data() + 24);
  meta.lang = read_fixed_str(bytes.subspan(32, kLangWidth));
  meta.version = read_fixed_str(bytes.subspan(48, kVersionWidth));
  const auto table_length = load_le<std::uint64_t>(bytes.data() + 80);
  // Keeps kHeaderSize + table_length from wrapping, both in the comparison below and in
  // payload_base.
  if (table_length >= UINT64_MAX - kHeaderSize) return fail("分发包表区过大");
  // Widened to 64 bits, where a 32-bit count cannot overflow it. Three entries give 32 + 3 * 32 =
  // 128, so the table needs at least 144 bytes with its tail.
  const std::uint64_t names_start = kTableLead + std::uint64_t{kEntrySize} * count;
  // Once this passes, every entry lies inside the table, and the reserve below is bounded by bytes
  // that are really present.
  if (bytes.size() < kHeaderSize + table_length || table_length < names_start + kReservedTail) {
    return fail("分发包表区截断");
  }

  const std::span<const std::uint8_t> table = bytes.subspan(kHeaderSize, table_length);
  // A name may end exactly here but not reach into the reserved tail.
  const std::uint64_t content_end = table_length - kReservedTail;
  // The views point into `bytes`, not into the member strings, so they stay valid while
  // meta.members grows.
  std::unordered_set<std::string_view> seen;
  meta.members.reserve(count);
  for (std::uint32_t i = 0; i < count; ++i) {
    const std::uint8_t* entry = table.data() + kTableLead + std::uint64_t{kEntrySize} * i;
    // Name offsets count from the end of the entries. Both additions take 32-bit values in 64-bit
    // arithmetic, so they cannot wrap, and comparing the end alone bounds the start too.
    const std::uint64_t name_start = names_start + load_le<std::uint32_t>(entry);
    const std::uint64_t name_end = name_start + load_le<std::uint32_t>(entry + 4);
    if (name_end > content_end) return fail("分发包表区损坏");
    const std::string_view name = as_text(table.subspan(name_start, name_end - name_start));
    if (!utf8::is_valid(name)) return fail("分发包表区损坏");
    if (!is_valid_member_name(name)) return fail("非法分发包成员名:" + debug_name(name));
    if (!seen.insert(name).second) return fail("分发包成员名重复:" + std::string(name));
    meta.members.push_back({std::string(name), load_le<std::uint64_t>(entry + 8),
                            load_le<std::uint64_t>(entry + 16), load_le<std::uint64_t>(entry + 24)});
  }
  header.payload_base = kHeaderSize + table_length;
  return header;
}

Status check_payload_bounds(const Member& member, std::uint64_t payload_base, std::uint64_t file_size) {
  std::uint64_t end = 0;
  // Each partial sum is tested before the next uses it. With base 240, offset 0 and 100 stored
  // bytes the end is 240 + 100 + 16 = 356: a file of 356 bytes passes, one of 355 fails.
  if (add_overflows(payload_base, member.offset, end) || add_overflows(end, member.stored, end) ||
      add_overflows(end, kReservedTail, end) || end > file_size) {
    return fail(member.name + " 载荷越界");
  }
  return {};
}

std::string io_text(const std::string& path, int error) { return path + ": " + std::strerror(error); }

Result<PackHeader> read_header(int fd) {
  struct stat status {};
  if (::fstat(fd, &status) != 0) return fail(std::strerror(errno));
  const auto file_size = static_cast<std::uint64_t>(status.st_size);

  std::vector<std::uint8_t> bytes(kHeaderSize);
  const ssize_t head = read_full_at(fd, bytes, 0);
  if (head < 0) return fail(std::strerror(errno));
  if (static_cast<std::size_t>(head) < kHeaderSize) return fail("分发包截断");
  // A file that is no pack at all says so before its table length is judged.
  IME_TRY(check_signature(bytes));
  const auto table_length = load_le<std::uint64_t>(bytes.data() + 80);
  // The cap is tested first, so the sum after it cannot overflow and the resize below stays near 1
  // MiB at most.
  if (table_length > kMaxStreamedTable || kHeaderSize + table_length > file_size)
    return fail("分发包表区长度无效");

  // Growing keeps the 96 header bytes already read, which gives parse_header header and table in
  // one piece.
  bytes.resize(kHeaderSize + table_length);
  const ssize_t table = read_full_at(fd, std::span(bytes).subspan(kHeaderSize), kHeaderSize);
  if (table < 0) return fail(std::strerror(errno));
  // Reached when the file yields less than the size fstat reported, for instance because it shrank
  // in between.
  if (static_cast<std::uint64_t>(table) < table_length) return fail("分发包表区截断");

  IME_TRY_ASSIGN(header, parse_header(bytes));
  for (const Member& member : header.meta.members)
    IME_TRY(check_payload_bounds(member, header.payload_base, file_size));
  return header;
}

}  // namespace ime::pack
