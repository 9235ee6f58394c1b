/*
 * Wraps bytes in a gzip container and unwraps them again. Both directions run through one zlib
 * loop, transform(), which handles just the raw DEFLATE part; the header and the trailer are
 * written and read by hand around it. Packing appends a CRC-32 of the plain bytes, and unpacking
 * computes it again over the inflated result before handing that out. No state is kept between
 * calls.
 */
#include "TolvCore/Backup/backup_codec.h"

#include <zlib.h>

#include <array>
#include <limits>
#include <memory>

#include "TolvCore/Foundation/sha256_hasher.h"

namespace tolv::core {
namespace {

using Error = BackupCodec::Error;

constexpr std::size_t kBufferSize = 65'536;
// Raw DEFLATE: no zlib header or trailer around the data.
constexpr int kRawWindowBits = -15;
// Byte 3, the flags, is zero, so ungzip() finds no optional fields here and starts the data at
// offset 10.
constexpr std::array<unsigned char, 10> kHeader{0x1F, 0x8B, 0x08, 0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0xFF};
constexpr std::size_t kTrailerSize = 8;

// Lowest byte first: 0x12345678 is appended as 78 56 34 12.
void appendLittleEndian(std::string& out, std::uint32_t value) {
  for (int shift = 0; shift < 32; shift += 8) out += static_cast<char>((value >> shift) & 0xFF);
}

// The caller guarantees four bytes from `at` on. Going through unsigned char keeps a byte such as
// 0xFF from being sign-extended over the higher bits.
std::uint32_t readLittleEndian32(std::string_view bytes, std::size_t at) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < 4; ++i)
    value |= std::uint32_t{static_cast<unsigned char>(bytes[at + i])} << (8 * i);
  return value;
}

unsigned char byteAt(std::string_view bytes, std::size_t at) { return static_cast<unsigned char>(bytes[at]); }

// Ends the zlib stream on every way out of transform(). The zeroed z_stream selects zlib's default
// allocators and lets the end call cope with a failed initialisation. It can't be copied, since
// zlib's internal state belongs to this one z_stream.
struct DeflateStream {
  z_stream stream{};
  bool encode;
  explicit DeflateStream(bool encoding) : encode(encoding) {}
  ~DeflateStream() { encode ? deflateEnd(&stream) : inflateEnd(&stream); }
  DeflateStream(const DeflateStream&) = delete;
  DeflateStream& operator=(const DeflateStream&) = delete;
};

// Runs one stream over the whole input into a growing result, one 64 KiB
// buffer at a time.
Result<std::string, Error> transform(std::string_view input, bool encode, std::size_t limit) {
  DeflateStream holder(encode);
  z_stream& stream = holder.stream;
  const int initialised =
      encode ? deflateInit2(&stream, Z_DEFAULT_COMPRESSION, Z_DEFLATED, kRawWindowBits, 8, Z_DEFAULT_STRATEGY)
             : inflateInit2(&stream, kRawWindowBits);
  if (initialised != Z_OK) return Error::deflateFailed;
  auto buffer = std::make_unique<unsigned char[]>(kBufferSize);
  std::string result;
  // zlib's input pointer is not const by default, though the input is only read.
  stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(input.data()));
  // Inputs are whole in-memory buffers; zlib counts in 32 bits.
  if (input.size() > std::numeric_limits<uInt>::max()) return Error::deflateFailed;
  stream.avail_in = static_cast<uInt>(input.size());
  while (true) {
    stream.next_out = buffer.get();
    stream.avail_out = kBufferSize;
    const int status = encode ? deflate(&stream, Z_FINISH) : inflate(&stream, Z_NO_FLUSH);
    const std::size_t produced = kBufferSize - stream.avail_out;
    // Appended before the status is looked at, because the last round usually brings a partly
    // filled buffer: 150,000 bytes of output arrive as 65,536, 65,536 and 18,928.
    result.append(reinterpret_cast<const char*>(buffer.get()), produced);
    // Checked after each round, so the result passes `limit` by at most one buffer before it is
    // refused.
    if (result.size() > limit) return Error::deflateFailed;
    if (status == Z_STREAM_END) return result;
    // A full buffer asks for another round; anything else that makes no
    // progress is a broken or truncated stream.
    const bool goesOn = (status == Z_OK || status == Z_BUF_ERROR) && (produced > 0 || stream.avail_out == 0);
    if (!goesOn) return Error::deflateFailed;
  }
}

}  // namespace

std::string_view BackupCodec::description(Error error) {
  switch (error) {
    case Error::notGzip:
      return "备份包不是 gzip 格式";
    case Error::truncated:
      return "备份包被截断";
    case Error::checksumMismatch:
      return "备份包校验失败";
    case Error::deflateFailed:
      return "备份包解压失败";
  }
  return {};
}

Result<std::string, BackupCodec::Error> BackupCodec::gzip(std::string_view bytes) {
  std::string container(kHeader.begin(), kHeader.end());
  // Empty input bypasses zlib and gives 10 + 2 + 8 = 20 bytes. The explicit length 2 is needed
  // because the second byte is NUL.
  if (bytes.empty()) {
    // An empty final block with fixed codes.
    container += std::string("\x03\x00", 2);
  } else {
    TOLV_TRY_ASSIGN(deflated, transform(bytes, /*encode=*/true, std::numeric_limits<std::size_t>::max()));
    container += deflated;
  }
  appendLittleEndian(container, crc32(bytes));
  appendLittleEndian(container, static_cast<std::uint32_t>(bytes.size()));
  return container;
}

Result<std::string, BackupCodec::Error> BackupCodec::ungzip(std::string_view container, std::size_t limit) {
  const std::size_t n = container.size();
  // Ten header bytes, at least one of data and eight of trailer make 19. The check also keeps `n -
  // kTrailerSize` below from wrapping around, and it comes first, so short input of any kind reads
  // as truncated.
  if (n < 19) return Error::truncated;
  if (byteAt(container, 0) != 0x1F || byteAt(container, 1) != 0x8B) return Error::notGzip;
  if (byteAt(container, 2) != 8) return Error::deflateFailed;
  const unsigned char flags = byteAt(container, 3);
  std::size_t p = 10;
  // The extra field has a two-byte little-endian length at offset 10: bytes 02 01 mean 258, so the
  // next field starts at 270. The result may lie past the end, which the checks below catch before
  // `p` is used.
  if (flags & 0x04) p = 12 + (std::size_t{byteAt(container, 10)} | std::size_t{byteAt(container, 11)} << 8);
  // File name first, then comment, the order in which gzip stores them; each ends at its NUL.
  for (const unsigned char zeroTerminated : {0x08, 0x10}) {
    if (!(flags & zeroTerminated)) continue;
    if (p >= n) return Error::truncated;
    const auto zero = container.find('\0', p);
    if (zero == std::string_view::npos) return Error::truncated;
    p = zero + 1;
  }
  // The header CRC is skipped unchecked.
  if (flags & 0x02) p += 2;
  if (p >= n - kTrailerSize) return Error::truncated;
  TOLV_TRY_ASSIGN(decoded, transform(container.substr(p, n - kTrailerSize - p), /*encode=*/false, limit));
  if (readLittleEndian32(container, n - kTrailerSize) != crc32(decoded)) return Error::checksumMismatch;
  return decoded;
}

// Works bit by bit without a table. Inside this class the name hides zlib's function of the same
// name.
std::uint32_t BackupCodec::crc32(std::string_view bytes) {
  std::uint32_t crc = 0xFFFFFFFF;
  for (const char c : bytes) {
    crc ^= static_cast<unsigned char>(c);
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) ? (crc >> 1) ^ 0xEDB88320 : crc >> 1;
  }
  return ~crc;
}

std::string BackupCodec::sha256Hex(std::string_view bytes) {
  Sha256Hasher hasher;
  hasher.update(bytes);
  return hasher.finishHex();
}

}  // namespace tolv::core
