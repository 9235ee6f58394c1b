#pragma once

#include <array>
#include <concepts>
#include <cstdint>

#include "base/sha256.h"

namespace ime {

// Feeds an unsigned integer to the hash as little-endian bytes of its own
// width: the field encoding of every identity digest.
template <std::unsigned_integral T>
void hash_le(Sha256& hash, T value) {
  std::array<std::uint8_t, sizeof(T)> bytes{};
  for (std::size_t i = 0; i < sizeof(T); ++i) bytes[i] = static_cast<std::uint8_t>(value >> (8 * i));
  hash.update(bytes);
}

}  // namespace ime
