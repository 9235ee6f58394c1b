#pragma once

#include <array>
#include <cstdint>
#include <span>

namespace nuvesk::ocr::fastdeploy {

using ByteTable = std::array<std::uint8_t, 256>;

// out[i] = table[in[i]]; `out` is as long as `in`. Uses 64-byte permutes on
// processors that have them.
void LookUpBytes(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ByteTable& table);

// The same, one byte at a time: what the fast path must agree with.
void LookUpBytesOneByOne(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ByteTable& table);

}  // namespace nuvesk::ocr::fastdeploy
