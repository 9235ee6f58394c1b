/*
 * Finds an image's declared width and height from its leading bytes. EncodedImageSize picks a
 * parser by signature, and the parsers fetch their fields through Read, which checks the bounds,
 * or walk the bytes themselves, as the text format needs. SizeOf is the last step for every
 * format. A field that could not be read travels as an empty optional, so a header cut short ends
 * as no size instead of a wrong one.
 */
#include "engine/image_header.h"

#include <cctype>
#include <cstddef>
#include <cstring>
#include <limits>

namespace nuvesk::ocr {
namespace {

using Bytes = std::span<const std::uint8_t>;

// The length is checked before memcmp, so the comparison stays inside the span. strlen ends at a
// zero byte, which is why the TIFF signatures, which contain one, are compared byte by byte
// elsewhere.
bool StartsWith(Bytes data, std::size_t at, const char* text) {
  const std::size_t length = std::strlen(text);
  return data.size() >= at + length && std::memcmp(data.data() + at, text, length) == 0;
}

std::optional<std::uint32_t> Read(Bytes data, std::size_t at, std::size_t width, bool big_endian) {
  // Testing `at` first keeps the subtraction from wrapping below zero. Offsets may come from the
  // data itself, as the TIFF directory's does.
  if (at > data.size() || data.size() - at < width) return std::nullopt;
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < width; ++i) {
    // Takes the most significant byte first in either order: the bytes 01 02 give 258 big-endian
    // and 513 little-endian. The width must be at most 4, or high bytes are shifted out.
    const std::uint32_t byte = data[big_endian ? at + i : at + width - 1 - i];
    value = (value << 8) | byte;
  }
  return value;
}

std::optional<cv::Size> SizeOf(std::optional<std::uint32_t> width, std::optional<std::uint32_t> height) {
  constexpr auto kLargest = static_cast<std::uint32_t>(std::numeric_limits<int>::max());
  // cv::Size holds signed ints, so a larger value would turn negative in the casts below.
  if (!width || !height || *width == 0 || *height == 0 || *width > kLargest || *height > kLargest) {
    return std::nullopt;
  }
  return cv::Size(static_cast<int>(*width), static_cast<int>(*height));
}

// Walks the marker segments from just after the two-byte start marker until a frame header gives
// the size.
std::optional<cv::Size> JpegSize(Bytes data) {
  std::size_t at = 2;
  while (at + 4 <= data.size()) {
    if (data[at] != 0xFF) return std::nullopt;
    const std::uint8_t marker = data[at + 1];
    if (marker == 0xFF) {  // fill byte
      ++at;
      continue;
    }
    if (marker == 0x01 || (marker >= 0xD0 && marker <= 0xD8)) {  // no length
      at += 2;
      continue;
    }
    const auto length = Read(data, at + 2, 2, true);
    // The length counts its own two bytes, so a smaller value cannot be a real segment.
    if (!length || *length < 2) return std::nullopt;
    // C4, C8 and CC lie within the frame range but are not frame headers: C4 holds Huffman tables,
    // CC arithmetic coding conditions, and C8 is reserved.
    const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
    // A frame stores one precision byte, then the height, then the width, hence the later offset
    // for the width.
    if (frame) return SizeOf(Read(data, at + 7, 2, true), Read(data, at + 5, 2, true));
    // Two marker bytes plus the length: a segment at 2 with length 16 puts the next marker at 20.
    at += 2 + *length;
  }
  return std::nullopt;
}

std::optional<cv::Size> BmpSize(Bytes data) {
  const auto header = Read(data, 14, 4, false);
  if (!header) return std::nullopt;
  // The 12-byte header is the old form with 16-bit sides; the others read here have 32-bit ones.
  if (*header == 12) return SizeOf(Read(data, 18, 2, false), Read(data, 20, 2, false));
  const auto width = Read(data, 18, 4, false);
  auto height = Read(data, 22, 4, false);
  // A negative height stores the rows top down.
  if (height && static_cast<std::int32_t>(*height) < 0) {
    *height = static_cast<std::uint32_t>(-static_cast<std::int64_t>(static_cast<std::int32_t>(*height)));
  }
  // A stored height of -10 arrives here as 10. The lowest 32-bit value is negated in 64 bits and
  // becomes 2147483648, which SizeOf refuses.
  return SizeOf(width, height);
}

std::optional<cv::Size> WebpSize(Bytes data) {
  if (StartsWith(data, 12, "VP8 ")) {
    const auto width = Read(data, 26, 2, false);
    const auto height = Read(data, 28, 2, false);
    if (!width || !height) return std::nullopt;
    // The low 14 bits are the side; the top two are a scaling hint and must be masked off.
    return SizeOf(*width & 0x3FFF, *height & 0x3FFF);
  }
  if (StartsWith(data, 12, "VP8L")) {
    const auto bits = Read(data, 21, 4, false);
    if (!bits) return std::nullopt;
    // Both sides are packed as 14-bit values less one, so all-zero bits mean an image of 1 by 1.
    return SizeOf((*bits & 0x3FFF) + 1, ((*bits >> 14) & 0x3FFF) + 1);
  }
  if (StartsWith(data, 12, "VP8X")) {
    const auto width = Read(data, 24, 3, false);
    const auto height = Read(data, 27, 3, false);
    if (!width || !height) return std::nullopt;
    return SizeOf(*width + 1, *height + 1);
  }
  return std::nullopt;
}

std::optional<cv::Size> TiffSize(Bytes data) {
  // Indexing is within bounds because EncodedImageSize has already matched four signature bytes.
  const bool big_endian = data[0] == 'M';
  const auto directory = Read(data, 4, 4, big_endian);
  if (!directory) return std::nullopt;
  const auto count = Read(data, *directory, 2, big_endian);
  if (!count) return std::nullopt;
  std::optional<std::uint32_t> width;
  std::optional<std::uint32_t> height;
  for (std::uint32_t i = 0; i < *count; ++i) {
    // Entries of 12 bytes follow a two-byte count: with the directory at 8, entry 0 is at 10 and
    // entry 1 at 22.
    const std::size_t entry = std::size_t{*directory} + 2 + 12 * std::size_t{i};
    const auto tag = Read(data, entry, 2, big_endian);
    const auto type = Read(data, entry + 2, 2, big_endian);
    if (!tag || !type) return std::nullopt;
    if (*tag != 256 && *tag != 257) continue;
    // A SHORT value sits in the first two bytes of the value field.
    std::optional<std::uint32_t> value;
    if (*type == 3) value = Read(data, entry + 8, 2, big_endian);
    // A type other than 3 or 4 leaves the value empty, and SizeOf then reports no size.
    if (*type == 4) value = Read(data, entry + 8, 4, big_endian);
    (*tag == 256 ? width : height) = value;
  }
  return SizeOf(width, height);
}

// "P1" to "P6", then width and height in decimal, with white space and
// comments between and after the fields.
std::optional<cv::Size> PnmSize(Bytes data) {
  std::size_t at = 2;
  std::optional<std::uint32_t> fields[2];
  for (auto& field : fields) {
    while (at < data.size() && (std::isspace(data[at]) != 0 || data[at] == '#')) {
      if (data[at] == '#') {
        while (at < data.size() && data[at] != '\n') ++at;
      } else {
        ++at;
      }
    }
    std::uint64_t value = 0;
    std::size_t digits = 0;
    // Stopping at 11 digits keeps the value far inside 64 bits, so the range check below sees the
    // true number and not a wrapped one.
    for (; at < data.size() && std::isdigit(data[at]) != 0 && digits < 11; ++at, ++digits) {
      value = value * 10 + static_cast<std::uint64_t>(data[at] - '0');
    }
    // A number cut off by the end of the data may be missing digits.
    if (digits == 0 || at >= data.size() || value > std::numeric_limits<std::uint32_t>::max()) {
      return std::nullopt;
    }
    field = static_cast<std::uint32_t>(value);
  }
  // "P6 640 480" followed by a line feed gives 640 by 480; without that last byte it gives
  // nothing.
  return SizeOf(fields[0], fields[1]);
}

}  // namespace

std::optional<cv::Size> EncodedImageSize(Bytes data) {
  if (StartsWith(data, 0, "\x89PNG\r\n\x1a\n") && StartsWith(data, 12, "IHDR")) {
    return SizeOf(Read(data, 16, 4, true), Read(data, 20, 4, true));
  }
  if (data.size() >= 3 && data[0] == 0xFF && data[1] == 0xD8 && data[2] == 0xFF) return JpegSize(data);
  if (StartsWith(data, 0, "BM")) return BmpSize(data);
  if (StartsWith(data, 0, "RIFF") && StartsWith(data, 8, "WEBP")) return WebpSize(data);
  const bool little_tiff =
      data.size() >= 4 && data[0] == 'I' && data[1] == 'I' && data[2] == 42 && data[3] == 0;
  const bool big_tiff = data.size() >= 4 && data[0] == 'M' && data[1] == 'M' && data[2] == 0 && data[3] == 42;
  if (little_tiff || big_tiff) return TiffSize(data);
  if (data.size() >= 2 && data[0] == 'P' && data[1] >= '1' && data[1] <= '6') return PnmSize(data);
  return std::nullopt;
}

}  // namespace nuvesk::ocr
