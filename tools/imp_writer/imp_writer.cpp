/*
 * Builds a language pack in memory as header, member table, joined names and stored frames, and
 * can save it to disk. compressed_member packs raw data through zstd_frame, while write_imp places
 * members without looking inside their frames. The table and the frames come from two passes over
 * the members, which have to agree on order and spacing.
 */
#include "imp_writer.h"

#include <zstd.h>

#include <fstream>
#include <stdexcept>

#include "base/little_endian.h"
#include "data/pack/pack_header.h"

namespace tolv::tools {
namespace {

using ime::append_le;
namespace pack = ime::pack;

// The text must fit in `width`, or the unsigned subtraction wraps; write_imp checks this first.
// "bo" in 16 bytes gets 14 zeros, while a text of the full width gets none and so has no
// terminator.
void append_fixed(std::vector<std::uint8_t>& out, const std::string& text, std::size_t width) {
  out.insert(out.end(), text.begin(), text.end());
  out.insert(out.end(), width - text.size(), 0);
}

void append_zeros(std::vector<std::uint8_t>& out, std::uint64_t count) { out.insert(out.end(), count, 0); }

}  // namespace

std::vector<std::uint8_t> zstd_frame(std::span<const std::uint8_t> data, int level) {
  std::vector<std::uint8_t> frame(ZSTD_compressBound(data.size()));
  const std::size_t length = ZSTD_compress(frame.data(), frame.size(), data.data(), data.size(), level);
  // The result is either a length or an error code, so it has to be tested before it serves as a
  // size.
  if (ZSTD_isError(length)) throw std::runtime_error(ZSTD_getErrorName(length));
  frame.resize(length);
  return frame;
}

ImpMember compressed_member(std::string name, std::span<const std::uint8_t> data) {
  return {std::move(name), zstd_frame(data), data.size()};
}

ime::Result<std::vector<std::uint8_t>> write_imp(const ImpSource& source) {
  if (source.lang.size() > pack::kLangWidth) return ime::fail("language code longer than 16 bytes");
  if (source.version.size() > pack::kVersionWidth) return ime::fail("version longer than 32 bytes");

  std::string names;
  for (const ImpMember& member : source.members) names += member.name;
  const std::uint64_t table_length = pack::kTableLead + pack::kEntrySize * source.members.size() + names.size() +
                                     source.table_padding + pack::kReservedTail;

  std::vector<std::uint8_t> out;
  append_le(out, pack::kMagic);
  append_le(out, pack::kFormatVersion);
  append_le(out, std::uint32_t{0});
  append_le(out, static_cast<std::uint32_t>(source.members.size()));
  append_le(out, std::uint64_t{0});
  append_le(out, source.built_at);
  append_fixed(out, source.lang, pack::kLangWidth);
  append_fixed(out, source.version, pack::kVersionWidth);
  append_le(out, table_length);
  append_le(out, std::uint64_t{0});

  append_zeros(out, pack::kTableLead);
  std::uint32_t name_offset = 0;
  std::uint64_t payload_offset = 0;
  // Offsets count from the first name and the first frame. Names "ab" and "cde" start at 0 and 2;
  // frames of 100 and 40 bytes start at 0 and 100 + kReservedTail, the gap the payload loop
  // leaves.
  for (const ImpMember& member : source.members) {
    append_le(out, name_offset);
    append_le(out, static_cast<std::uint32_t>(member.name.size()));
    append_le(out, member.size);
    append_le(out, static_cast<std::uint64_t>(member.frame.size()));
    append_le(out, payload_offset);
    name_offset += static_cast<std::uint32_t>(member.name.size());
    payload_offset += member.frame.size() + pack::kReservedTail;
  }
  out.insert(out.end(), names.begin(), names.end());
  append_zeros(out, source.table_padding + pack::kReservedTail);

  for (const ImpMember& member : source.members) {
    out.insert(out.end(), member.frame.begin(), member.frame.end());
    append_zeros(out, pack::kReservedTail);
  }
  return out;
}

ime::Status write_imp_file(const std::filesystem::path& path, const ImpSource& source) {
  IME_TRY_ASSIGN(bytes, write_imp(source));
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  out.close();
  // Closing flushes the stream, so this one test covers a failed open, write or flush.
  if (!out) return ime::fail("cannot write " + path.string());
  return {};
}

}  // namespace tolv::tools
