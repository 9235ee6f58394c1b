/*
 * Serves callers that have only a pack's path. Metadata alone is read through the descriptor,
 * while a member's content is taken from a copy of the whole file in memory. On that second path
 * the steps build on each other: parse the table, find the name, check the frame's bounds, then
 * cut the frame out and decode it in full or as a prefix.
 */
#include "data/pack/pack_reader.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "base/fd_io.h"
#include "base/unique_fd.h"
#include "data/pack/zstd_stream.h"

namespace ime::pack {
namespace {

Result<std::vector<std::uint8_t>> read_whole(const std::filesystem::path& path) {
  const UniqueFd fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return fail("读分发包失败:" + io_text(path, errno));
  struct stat status {};
  if (::fstat(fd.get(), &status) != 0) return fail("读分发包失败:" + io_text(path, errno));
  // Opening a directory read-only succeeds, so it is refused here, before its st_size is used as a
  // buffer size.
  if (S_ISDIR(status.st_mode)) return fail("读分发包失败:" + io_text(path, EISDIR));
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(status.st_size));
  const ssize_t count = read_full_at(fd.get(), bytes, 0);
  if (count < 0) return fail("读分发包失败:" + io_text(path, errno));
  // Trimmed to what was read, so that later bounds checks judge real bytes and not the size from
  // fstat.
  bytes.resize(static_cast<std::size_t>(count));
  return bytes;
}

Result<std::vector<std::uint8_t>> decode_prefix(std::span<const std::uint8_t> frame, std::uint64_t wanted) {
  std::vector<std::uint8_t> decoded;
  const WriteBytes append = [&decoded](std::span<const std::uint8_t> bytes) -> Status {
    decoded.insert(decoded.end(), bytes.begin(), bytes.end());
    return {};
  };
  IME_TRY_ASSIGN(length, decode_stream(memory_source(frame), append, kMemoryWindowLog, wanted));
  if (length < wanted) {
    return fail("zstd 解压失败:frame ends after " + std::to_string(length) + " of " + std::to_string(wanted) +
                " bytes");
  }
  // decode_stream stops only after the write that reaches `wanted`: if 100 bytes are wanted and
  // the first write brings 4096, the rest is cut off here.
  decoded.resize(static_cast<std::size_t>(wanted));
  return decoded;
}

}  // namespace

Result<PackMeta> peek(const std::filesystem::path& pack) {
  const UniqueFd fd(::open(pack.c_str(), O_RDONLY | O_CLOEXEC));
  if (fd.get() < 0) return fail(io_text(pack, errno));
  IME_TRY_ASSIGN(header, read_header(fd.get()));
  return std::move(header.meta);
}

Result<std::optional<std::vector<std::uint8_t>>> read_member(const std::filesystem::path& pack, std::string_view name,
                                                             bool prefix_only, std::uint64_t cap) {
  IME_TRY_ASSIGN(bytes, read_whole(pack));
  IME_TRY_ASSIGN(header, parse_header(bytes));
  const auto& members = header.meta.members;
  const auto member = std::find_if(members.begin(), members.end(), [&](const Member& m) { return m.name == name; });
  // An unknown name is a success holding an empty optional; errors are kept for packs that cannot
  // be read or parsed.
  if (member == members.end()) return std::optional<std::vector<std::uint8_t>>();
  // Only the member asked for is judged, so another member with a bad position does not stop this
  // read.
  IME_TRY(check_payload_bounds(*member, header.payload_base, bytes.size()));
  const auto frame = std::span(bytes).subspan(header.payload_base + member->offset, member->stored);
  if (prefix_only) {
    IME_TRY_ASSIGN(prefix, decode_prefix(frame, std::min(member->size, cap)));
    return std::optional(std::move(prefix));
  }
  // `cap` has no effect on this path: the frame must decode to exactly the declared size.
  IME_TRY_ASSIGN(decoded, zstd_decode(frame, member->size));
  return std::optional(std::move(decoded));
}

}  // namespace ime::pack
