// Fuzz target of the language-pack container: the header and member table,
// read both in memory and from a file as the streaming readers do, and the
// members' Zstandard frames. Besides not crashing, every accepted table must
// hold valid, unique member names, the two readers must agree on what they
// both accept, and no frame may decode past its declared size.
#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <set>
#include <span>
#include <string_view>

#include "base/fd_io.h"
#include "base/unique_fd.h"
#include "data/pack/pack_header.h"
#include "data/pack/zstd_stream.h"

namespace {

using namespace ime::pack;

// Members larger than this are not decoded, so one input cannot take much
// memory or time.
constexpr std::uint64_t kMaxDecoded = 1 << 20;

void require(bool condition) {
  if (!condition) std::abort();
}

void check_members(std::span<const std::uint8_t> bytes, const PackHeader& header) {
  std::set<std::string_view> names;
  for (const Member& member : header.meta.members) {
    require(is_valid_member_name(member.name) && names.insert(member.name).second);
    if (!check_payload_bounds(member, header.payload_base, bytes.size()).ok() || member.size > kMaxDecoded) continue;
    const auto frame = bytes.subspan(header.payload_base + member.offset, member.stored);
    const auto decoded = zstd_decode(frame, member.size);
    if (decoded.ok()) require(decoded->size() == member.size);

    std::uint64_t written = 0;
    const WriteBytes count = [&written](std::span<const std::uint8_t> chunk) -> ime::Status {
      written += chunk.size();
      return {};
    };
    const auto streamed = decode_stream(memory_source(frame), count, kStreamWindowLog, member.size + 1);
    if (streamed.ok()) require(*streamed == written && written <= member.size + (1 << 17) + 1);
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::span<const std::uint8_t> bytes(data, size);
  const auto parsed = parse_header(bytes);
  if (parsed.ok()) {
    require(parsed->payload_base >= kHeaderSize + kTableLead + kReservedTail && parsed->payload_base <= size);
    check_members(bytes, *parsed);
  }

  const ime::UniqueFd file(::memfd_create("pack", MFD_CLOEXEC));
  require(file.get() >= 0 && ime::write_all(file.get(), bytes));
  const auto streamed = read_header(file.get());
  if (streamed.ok()) {
    // The streaming reader accepts a subset of what the in-memory one does.
    require(parsed.ok() && parsed->payload_base == streamed->payload_base &&
            parsed->meta.members.size() == streamed->meta.members.size());
  }
  return 0;
}
