#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace nuvesk::ocr::fastdeploy {

using ByteTable = std::array<std::uint8_t, 256>;

// How a table look-up runs, fastest first: 64-byte permutes, 32-byte
// shuffles, one byte at a time. Every way gives the same bytes.
enum class ByteLookupWay { kPermutes64, kShuffles32, kOneByOne };

// Whether this processor has the instructions `way` needs.
bool ByteLookupWayAvailable(ByteLookupWay way);

// out[i] = table[in[i]]; `out` is as long as `in`. Takes the fastest way the
// processor has.
void LookUpBytes(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ByteTable& table);

// The same in the given way, which must be available.
void LookUpBytesWay(ByteLookupWay way, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                    const ByteTable& table);

}  // namespace nuvesk::ocr::fastdeploy
