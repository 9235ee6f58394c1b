#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "TolvCore/Base/result.h"

namespace tolv::core {

// The gzip container (RFC 1952) of backups and learned-lexicon snapshots,
// written and read here around raw DEFLATE from zlib, with its CRC-32 and
// the SHA-256 that travels beside it. Stateless; safe on any thread.
class BackupCodec {
 public:
  enum class Error { notGzip, truncated, checksumMismatch, deflateFailed };

  // The most `ungzip` inflates: a larger payload is refused as broken
  // rather than filling memory.
  static constexpr std::size_t maxUncompressedBytes = std::size_t{256} << 20;

  // The fixed text shown for an error.
  static std::string_view description(Error error);

  // The ten-byte header 1F 8B 08 00 00 00 00 00 00 FF, the raw DEFLATE of
  // `bytes`, their CRC-32 and their length modulo 2^32, both little-endian.
  static Result<std::string, Error> gzip(std::string_view bytes);
  // The bytes of one gzip member: optional header fields are skipped, the
  // CRC-32 in the last eight bytes is checked, ISIZE is not. Output beyond
  // `limit` bytes fails as `deflateFailed`.
  static Result<std::string, Error> ungzip(std::string_view container,
                                           std::size_t limit = maxUncompressedBytes);
  // The CRC-32 of gzip and zlib; 0 for no bytes.
  static std::uint32_t crc32(std::string_view bytes);
  // 64 lower-case hexadecimal digits.
  static std::string sha256Hex(std::string_view bytes);
};

}  // namespace tolv::core
