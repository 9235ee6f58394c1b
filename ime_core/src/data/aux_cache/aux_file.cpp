/*
 * Saving and opening share one layout in which only section lengths are stored, never offsets. The
 * writer pads with zeros as it goes, and the reader recomputes each start from the lengths with
 * the same align8, so the two walks must stay in step. Opening checks the header, then the section
 * bounds, then the text, and hands the mapping with its computed sections to an AuxMap.
 */
#include "data/aux_cache/aux_file.h"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <limits>
#include <system_error>

#include "base/fd_io.h"
#include "base/little_endian.h"
#include "text/utf8.h"

namespace ime::aux_cache {
namespace {

// A name beside the target that no other writer uses: the target's name with
// a random suffix, created with O_EXCL so that it is never shared.
int create_temporary(const std::filesystem::path& path, std::filesystem::path& temporary) {
  // Only a name that already exists is worth another try; any other open error returns at once as
  // a negative descriptor.
  for (int attempt = 0; attempt < 16; ++attempt) {
    std::uint64_t random = 0;
    if (::getrandom(&random, sizeof random, 0) != sizeof random) return -1;
    char suffix[32];
    std::snprintf(suffix, sizeof suffix, ".%016llx.tmp", static_cast<unsigned long long>(random));
    // The path is reset on each attempt, or suffixes would pile up. Keeping the target's directory
    // lets the later rename stay within one file system.
    temporary = path;
    temporary += suffix;
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    if (fd >= 0 || errno != EEXIST) return fd;
  }
  return -1;
}

// Rounds up to a multiple of 8: 41 becomes 48, and 48 stays. Within 7 of the 64-bit maximum the
// sum can wrap to a small value, which open_generic tests for.
constexpr std::uint64_t align8(std::uint64_t offset) { return (offset + 7) & ~std::uint64_t{7}; }

bool write_file(int fd, std::span<const std::uint8_t> header,
                std::span<const std::span<const std::uint8_t>> sections) {
  if (!write_all(fd, header)) return false;
  // Tracks the file position so that padding comes before a section, never after the last. With
  // two sections of 5 and 3 bytes the header ends at 40, the first section at 45, three zeros
  // follow, and the second fills 48 to 51.
  std::uint64_t offset = header.size();
  static constexpr std::uint8_t kZeros[8] = {};
  for (const auto& section : sections) {
    const std::uint64_t padding = align8(offset) - offset;
    if (!write_all(fd, {kZeros, static_cast<std::size_t>(padding)}) || !write_all(fd, section)) return false;
    offset += padding + section.size();
  }
  // The data must reach the disk before the caller renames, so that the final name does not come
  // to stand for contents not yet stored.
  return ::fdatasync(fd) == 0;
}

}  // namespace

std::string_view refusal_text(Refusal refusal) {
  switch (refusal) {
    case Refusal::kMissing:
      return "no cache file";
    case Refusal::kUnreadable:
      return "the file cannot be read";
    case Refusal::kShort:
      return "the file is shorter than its header";
    case Refusal::kHeader:
      return "wrong magic, version or reserved word";
    case Refusal::kFingerprint:
      return "made for another lexicon (fingerprint differs)";
    case Refusal::kSections:
      return "a section runs past the end of the file";
    case Refusal::kText:
      return "a text section is not UTF-8";
    case Refusal::kStructure:
      return "its records fail the structure checks";
    case Refusal::kPrefixIndex:
      return "its lexical prefix index does not fit the language";
  }
  // Reached only by a value outside the enumerators, as each of those returns above.
  return "refused";
}

bool save_generic(const std::filesystem::path& path, std::uint32_t magic, std::uint32_t version,
                  std::uint64_t fingerprint, std::span<const std::span<const std::uint8_t>> sections) {
  std::vector<std::uint8_t> header;
  header.reserve(kHeaderSize + 8 * sections.size());
  append_le(header, magic);
  append_le(header, version);
  append_le(header, fingerprint);
  // The reserved word; open_generic refuses a file in which it is not zero.
  append_le(header, std::uint64_t{0});
  for (const auto& section : sections) append_le(header, static_cast<std::uint64_t>(section.size()));

  std::filesystem::path temporary;
  const int fd = create_temporary(path, temporary);
  if (fd < 0) return false;
  // The short circuit keeps a partly written or unsynced file from replacing the target. After a
  // successful rename the temporary name is gone, so only a failure needs the unlink.
  const bool written = write_file(fd, header, sections) && ::rename(temporary.c_str(), path.c_str()) == 0;
  ::close(fd);
  if (!written) ::unlink(temporary.c_str());
  return written;
}

bool texts_are_utf8(std::span<const std::span<const std::uint8_t>> sections,
                    std::initializer_list<std::size_t> string_sections) {
  // Each index must be below the number of sections; it is used without a check.
  for (const std::size_t s : string_sections) {
    if (!utf8::is_valid({reinterpret_cast<const char*>(sections[s].data()), sections[s].size()})) return false;
  }
  return true;
}

OpenedMap open_generic(const std::filesystem::path& path, std::uint32_t magic, std::uint32_t version,
                       std::uint64_t fingerprint, std::size_t n,
                       std::initializer_list<std::size_t> string_sections) {
  // The checks read what they check; a section that is checked where it is
  // read (the crowded prefixes' word ids) stays on disk until a keystroke
  // reads it.
  auto mapped = MappedFile::open(path);
  if (!mapped) {
    return mapped.error() == std::errc::no_such_file_or_directory ? Refusal::kMissing : Refusal::kUnreadable;
  }
  const std::span<const std::uint8_t> bytes = mapped->bytes();
  const std::uint64_t table_end = kHeaderSize + 8ULL * n;
  // This has to precede every load below, since it proves that the header and all n lengths are
  // mapped. For n = 3 that is 24 + 24 = 48 bytes.
  if (bytes.size() < table_end) return Refusal::kShort;
  if (load_le<std::uint32_t>(bytes.data()) != magic || load_le<std::uint32_t>(bytes.data() + 4) != version ||
      load_le<std::uint64_t>(bytes.data() + 16) != 0) {
    return Refusal::kHeader;
  }
  if (load_le<std::uint64_t>(bytes.data() + 8) != fingerprint) return Refusal::kFingerprint;
  std::vector<AuxMap::Section> sections;
  sections.reserve(n);
  std::uint64_t cursor = table_end;
  for (std::size_t i = 0; i < n; ++i) {
    const auto length = load_le<std::uint64_t>(bytes.data() + kHeaderSize + 8 * i);
    const std::uint64_t start = align8(cursor);
    // A start below the cursor means that align8 wrapped. The second test compares by subtraction
    // because start + length could itself overflow for a corrupt length.
    if (start < cursor || length > std::numeric_limits<std::uint64_t>::max() - start)
      return Refusal::kSections;
    const std::uint64_t end = start + length;
    if (end > bytes.size()) return Refusal::kSections;
    sections.push_back({start, length});
    cursor = end;
  }
  // Remembers which sections passed the UTF-8 check, so that AuxMap::valid_text need not scan them
  // again.
  std::vector<bool> text_sections(n, false);
  for (const std::size_t s : string_sections) {
    const auto section = bytes.subspan(sections[s].offset, sections[s].length);
    if (!utf8::is_valid({reinterpret_cast<const char*>(section.data()), section.size()}))
      return Refusal::kText;
    text_sections[s] = true;
  }
  return std::shared_ptr<const AuxMap>(std::make_shared<const AuxMap>(
      std::move(mapped).value(), std::move(sections), std::move(text_sections)));
}

}  // namespace ime::aux_cache
