/*
 * Unpacks a gzip-compressed tar file in one pass and decodes the fields of tar headers. extract()
 * drives the chain: it reads chunks, the inflater expands them, and a TarSink takes the inflated
 * bytes, with a failure in the sink travelling back through the inflater to end the run. The other
 * functions turn header blocks, number fields, PAX records and entry names into values and share
 * no state, so they can be called in any order.
 */
#include "TolvCore/Packs/mini_tar.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <limits>
#include <memory>

#include "Platform/Files/file_descriptor.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Packs/gzip_inflater.h"
#include "TolvCore/Packs/tar_sink.h"

namespace tolv::core::MiniTar {
namespace {

// Byte positions within a 512-byte tar header block; the prefix, the last field used, ends at 345
// + 155 = 500.
constexpr std::size_t kNameOffset = 0;
constexpr std::size_t kNameWidth = 100;
constexpr std::size_t kSizeOffset = 124;
constexpr std::size_t kSizeWidth = 12;
constexpr std::size_t kChecksumOffset = 148;
constexpr std::size_t kChecksumWidth = 8;
constexpr std::size_t kTypeflagOffset = 156;
constexpr std::size_t kMagicOffset = 257;
constexpr std::size_t kMagicWidth = 6;
constexpr std::size_t kPrefixOffset = 345;
constexpr std::size_t kPrefixWidth = 155;

// The bytes of a text field up to its first NUL.
std::string_view untilNul(std::string_view field) { return field.substr(0, field.find('\0')); }

bool isOctalDigit(char c) { return c >= '0' && c <= '7'; }

// A decimal number with an optional sign, all of `text`, in range.
std::optional<std::int64_t> decimal(std::string_view text) {
  // from_chars() takes a minus but no plus, so the plus is removed by hand. "+12" gives 12, while
  // "12x" gives none because the end is not reached.
  if (!text.empty() && text.front() == '+') text.remove_prefix(1);
  if (text.empty()) return std::nullopt;
  std::int64_t value = 0;
  const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

Result<std::int64_t, MiniTarError> readChunk(int fd, std::string& chunk) {
  // Brought back to full size each time, as the previous read may have shortened it. A result of 0
  // means the end of the file.
  chunk.resize(kInputChunk);
  for (;;) {
    const auto count = ::read(fd, chunk.data(), chunk.size());
    if (count >= 0) {
      chunk.resize(static_cast<std::size_t>(count));
      return static_cast<std::int64_t>(count);
    }
    // A read interrupted by a signal is tried again.
    if (errno != EINTR) return MiniTarError::file(std::error_code(errno, std::generic_category()));
  }
}

}  // namespace

Result<std::vector<std::string>, MiniTarError> extract(const std::filesystem::path& gzipAt,
                                                       const Decide& decide, const Progress& progress,
                                                       std::int64_t maxWrittenBytes) {
  platform::FileDescriptor input(::open(gzipAt.c_str(), O_RDONLY | O_CLOEXEC));
  if (!input) return MiniTarError::io("无法打开压缩包");
  TarSink sink(decide, maxWrittenBytes);
  TOLV_TRY_ASSIGN(inflater, GzipInflater::make());
  const auto toSink = [&sink](std::string_view inflated) { return sink.take(inflated); };

  std::string chunk;
  std::int64_t totalRead = 0;
  for (;;) {
    TOLV_TRY_ASSIGN(count, readChunk(input.get(), chunk));
    if (count == 0) break;
    TOLV_TRY(inflater->feed(chunk, false, toSink));
    totalRead += count;
    // Counts compressed bytes read, not bytes unpacked.
    if (progress) progress(totalRead);
    if (inflater->finished()) break;
  }
  // Tells the inflater that nothing follows; it returns at once if the stream has ended. An empty
  // file fails here, with its header incomplete.
  TOLV_TRY(inflater->feed({}, true, toSink));
  // The inflater reports no error when its input merely runs out, so a file cut short is caught
  // here.
  if (!inflater->finished()) return MiniTarError::truncated();
  TOLV_TRY(sink.finish());
  return sink.written();
}

// Turns an entry name into a relative path without empty components: "./a//b/" becomes "a/b".
// Gives none when nothing is left, as for "/" or "./".
std::optional<std::string> normalize(std::string_view name) {
  // A PAX path is taken whole: a NUL in it would cut the name the system
  // sees short of the one reported.
  if (name.find('\0') != std::string_view::npos) return std::nullopt;
  while (name.starts_with("./")) name.remove_prefix(2);
  while (name.starts_with('/')) name.remove_prefix(1);
  if (name.empty()) return std::nullopt;
  std::string joined;
  while (!name.empty()) {
    const auto slash = name.find('/');
    const auto component = name.substr(0, slash);
    name = slash == std::string_view::npos ? std::string_view() : name.substr(slash + 1);
    if (component.empty()) continue;
    // Refused in any position, so "a/../b" fails although it would stay inside; a name such as
    // "..a" passes.
    if (component == "..") return std::nullopt;
    if (!joined.empty()) joined += '/';
    joined += component;
  }
  return joined;
}

Result<std::optional<Header>, MiniTarError> parseHeader(std::string_view block) {
  // A block of zeros marks the archive's end and is a success without a header, distinct from a
  // damaged one.
  if (std::ranges::all_of(block, [](char c) { return c == '\0'; })) return std::optional<Header>();
  std::int64_t sum = 0;
  for (std::size_t i = 0; i < block.size(); ++i) {
    const bool inChecksum = i >= kChecksumOffset && i < kChecksumOffset + kChecksumWidth;
    // The checksum is defined with its own eight bytes counted as spaces. The cast matters where
    // char is signed: bytes from 0x80 up would otherwise lower the sum.
    sum += inChecksum ? 0x20 : static_cast<unsigned char>(block[i]);
  }
  if (parseOctal(block.substr(kChecksumOffset, kChecksumWidth)) != sum) {
    return MiniTarError::badHeader("校验和不符");
  }
  Header header;
  // A name that fills all 100 bytes has no NUL and is taken whole.
  header.name = utf8Repairing(untilNul(block.substr(kNameOffset, kNameWidth)));
  const auto magic = utf8Repairing(untilNul(block.substr(kMagicOffset, kMagicWidth)));
  if (magic.starts_with("ustar")) {
    const auto prefix = utf8Repairing(untilNul(block.substr(kPrefixOffset, kPrefixWidth)));
    // Long names are split over two fields: prefix "a/b" and name "c" give "a/b/c".
    if (!prefix.empty()) header.name = prefix + "/" + header.name;
  }
  header.size = parseSize(block.substr(kSizeOffset, kSizeWidth));
  // Only the base-256 form can come out negative.
  if (header.size < 0) return MiniTarError::badHeader("大小字段非法");
  header.typeflag = static_cast<std::uint8_t>(block[kTypeflagOffset]);
  return std::optional<Header>(std::move(header));
}

// Skips leading NULs and spaces and stops at the first character that is no octal digit: "0000644"
// and a NUL give 420. A field without digits gives 0.
std::int64_t parseOctal(std::string_view field) {
  std::size_t i = 0;
  while (i < field.size() && (field[i] == '\0' || field[i] == ' ')) ++i;
  std::int64_t value = 0;
  // A field holds at most 12 digits, far below the range of the result; the
  // bound keeps a longer field from overflowing all the same.
  constexpr std::int64_t kLimit = std::numeric_limits<std::int64_t>::max() / 8;
  // At the limit the value is 2^60 - 1; times 8 plus 7 makes 2^63 - 1, which just fits.
  for (; i < field.size() && isOctalDigit(field[i]) && value <= kLimit; ++i)
    value = value * 8 + (field[i] - '0');
  return value;
}

// A set top bit in the first byte selects base-256: 0x80, then zeros, then 0x01 0x00 gives 256.
// Twelve bytes of 0xFF give -1, which parseHeader() refuses.
std::int64_t parseSize(std::string_view field) {
  if (field.empty() || (static_cast<unsigned char>(field[0]) & 0x80) == 0) return parseOctal(field);
  // Base-256: the bytes after the first, big-endian; bits above the 64th fall
  // out, and a value with the top bit set reads as negative.
  std::uint64_t value = 0;
  for (std::size_t i = 1; i < field.size(); ++i) value = (value << 8) | static_cast<unsigned char>(field[i]);
  return static_cast<std::int64_t>(value);
}

// Each record is "length key=value" and a newline, its length counting the whole record, itself
// included: "12 path=a/b" plus the newline is 12 bytes. A malformed record ends the scan, and a
// path found before it is still returned.
std::optional<std::string> paxPath(std::string_view data) {
  std::optional<std::string> path;
  std::size_t start = 0;
  while (start < data.size()) {
    const auto space = data.find(' ', start);
    if (space == std::string_view::npos) break;
    const auto length = decimal(data.substr(start, space - start));
    if (!length || *length < 1) break;
    const auto available = static_cast<std::uint64_t>(data.size() - start);
    // Compared before it is added to `start`, so the sum can neither overflow nor pass the data's
    // end.
    if (static_cast<std::uint64_t>(*length) > available) break;
    const auto end = start + static_cast<std::size_t>(*length);
    // The length must reach beyond its own digits and the space, or the subtraction below would
    // wrap; "2 x" stops here.
    if (end <= space + 1) break;
    const auto record = data.substr(space + 1, end - space - 1);
    if (const auto equals = record.find('='); equals != std::string_view::npos) {
      const auto key = utf8Repairing(record.substr(0, equals));
      auto value = utf8Repairing(record.substr(equals + 1));
      if (value.ends_with('\n')) value.pop_back();
      // A later "path" record replaces an earlier one.
      if (key == "path") path = std::move(value);
    }
    start = end;
  }
  return path;
}

}  // namespace tolv::core::MiniTar
