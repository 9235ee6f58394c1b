#pragma once

#include <cstdint>
#include <span>

namespace ime {

// 64-bit FNV-1a: the lexicon checksum and the cache fingerprints.
inline constexpr std::uint64_t kFnv1aOffset = 0xcbf29ce484222325ULL;
inline constexpr std::uint64_t kFnv1aPrime = 0x100000001b3ULL;

// Continues the hash `state` over `bytes`.
inline std::uint64_t fnv1a64(std::span<const std::uint8_t> bytes, std::uint64_t state = kFnv1aOffset) {
  for (const std::uint8_t b : bytes) state = (state ^ b) * kFnv1aPrime;
  return state;
}

}  // namespace ime
