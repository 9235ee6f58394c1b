#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include "TolvCore/Base/result.h"

namespace tolv::core {

// A failure of the tar.gz extractor. The message is the whole report; `file`
// carries the system's error of a directory, removal, write, close or rename
// unchanged.
struct MiniTarError {
  enum class Kind { badGzip, badHeader, io, truncated, file };

  Kind kind = Kind::truncated;
  std::string message;
  std::error_code code;

  static MiniTarError badGzip(std::string message) { return {Kind::badGzip, std::move(message), {}}; }
  static MiniTarError badHeader(std::string message) { return {Kind::badHeader, std::move(message), {}}; }
  static MiniTarError io(std::string message) { return {Kind::io, std::move(message), {}}; }
  static MiniTarError truncated() { return {Kind::truncated, {}, {}}; }
  static MiniTarError file(std::error_code code) { return {Kind::file, code.message(), code}; }

  bool operator==(const MiniTarError&) const = default;
};

// Extraction of gzip-compressed tar archives (.tar.gz) as a stream: the
// archive is read once, front to back, inflated as it goes, and each regular
// file is written straight to the place the caller chooses, so memory stays
// bounded whatever the archive's size.
namespace MiniTar {

inline constexpr std::size_t kInputChunk = 262'144;
inline constexpr std::size_t kOutputBuffer = 524'288;
inline constexpr std::size_t kGzipHeaderWindow = 65'536;
inline constexpr std::size_t kBlock = 512;
// Long-name and PAX entries are gathered whole; exactly this size is accepted.
inline constexpr std::int64_t kMaxMetadataBytes = 1'048'576;
inline constexpr int kEndZeroBlocks = 2;
// The most file data one extraction writes unless the caller says otherwise.
inline constexpr std::int64_t kDefaultMaxWrittenBytes = std::int64_t{2} << 30;

// The caller's answer for one entry: write it to `destination`, or skip it.
struct Decision {
  std::optional<std::filesystem::path> destination;

  static Decision write(std::filesystem::path destination) { return Decision{std::move(destination)}; }
  static Decision skip() { return Decision{}; }
};

// One parsed tar header.
struct Header {
  std::string name;
  std::int64_t size = 0;
  std::uint8_t typeflag = 0;

  bool isRegular() const { return typeflag == 0 || typeflag == '0'; }
  bool isGnuLongName() const { return typeflag == 'L'; }
  bool isPax() const { return typeflag == 'x' || typeflag == 'g'; }
  bool operator==(const Header&) const = default;
};

using Decide = std::function<Decision(const std::string& name)>;
using Progress = std::function<void(std::int64_t compressedBytesRead)>;

// Extracts the archive at `gzipAt`. `decide` is asked once for each regular
// file whose name survives `normalize`, in archive order, before anything of
// it is written; `progress` gets the compressed bytes read after each chunk.
// Returns the normalised names written, in archive order.
//
// Each file is written under a temporary name beside its destination and
// moved into place once all of its data has arrived, so a failure never
// leaves a partly written file (files finished before it stay). Links,
// directories and other special entries create nothing. An entry whose size
// would take the data written beyond `maxWrittenBytes` fails the extraction
// before anything of it is written.
Result<std::vector<std::string>, MiniTarError> extract(
    const std::filesystem::path& gzipAt, const Decide& decide, const Progress& progress = {},
    std::int64_t maxWrittenBytes = kDefaultMaxWrittenBytes);

// An entry name made safe to place below a folder: leading "./" and "/"
// removed, empty components dropped; none when nothing is left, any
// component is "..", or the name holds a NUL byte.
std::optional<std::string> normalize(std::string_view name);

// The header in one 512-byte block; none for an all-zero block.
Result<std::optional<Header>, MiniTarError> parseHeader(std::string_view block);

// Octal number fields: leading NUL and space bytes skipped, the digits read up
// to the first other byte; 0 when there are none.
std::int64_t parseOctal(std::string_view field);
// The size field, octal or in the base-256 form (high bit of the first byte).
std::int64_t parseSize(std::string_view field);

// The last "path" record of a PAX extended header's data, if any.
std::optional<std::string> paxPath(std::string_view data);

}  // namespace MiniTar
}  // namespace tolv::core
