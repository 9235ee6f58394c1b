#pragma once

#include <cstddef>
#include <cstdint>

namespace ime::zh_input_assets {

// The layout of a Chinese input asset file (tvinput.md). All integers are
// little-endian.
inline constexpr char kMagic[8] = {'T', 'V', 'I', 'N', 'P', 'U', 'T', '1'};
inline constexpr std::uint32_t kVersion = 1;
inline constexpr std::uint32_t kFixedField = 1;
inline constexpr std::size_t kHeaderSize = 184;
inline constexpr std::size_t kVersionAt = 8;
inline constexpr std::size_t kHeaderLengthAt = 12;
inline constexpr std::size_t kSyllableCountAt = 16;
inline constexpr std::size_t kFixedFieldAt = 20;
inline constexpr std::size_t kParentAt = 24;
inline constexpr std::size_t kMappingIdentityAt = 56;
inline constexpr std::size_t kSupportIdentityAt = 88;
inline constexpr std::size_t kAlgorithmIdentityAt = 120;
inline constexpr std::size_t kPayloadDigestAt = 152;
// One prior per syllable of the table (414 of them).
inline constexpr std::size_t kFileSize = kHeaderSize + 8 * 414;
// The loader reads no more than this: anything that long is too long.
inline constexpr std::size_t kReadLimit = 3521;

}  // namespace ime::zh_input_assets
