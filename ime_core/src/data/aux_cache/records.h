#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "text/utf8.h"

namespace ime::aux_cache {

// Fixed records of cache sections, little-endian in the file and read in
// place (every section starts at a multiple of 8).
struct Pair {
  std::uint32_t first;
  std::uint32_t second;
  friend bool operator==(const Pair&, const Pair&) = default;
};

// (offset, length) of a text in a string section, with a value.
struct Triple {
  std::uint32_t offset;
  std::uint32_t length;
  std::uint32_t value;
  friend bool operator==(const Triple&, const Triple&) = default;
};

struct Triple16 {
  std::uint32_t offset;
  std::uint32_t length;
  std::uint64_t value;
  friend bool operator==(const Triple16&, const Triple16&) = default;
};

static_assert(sizeof(Pair) == 8 && sizeof(Triple) == 12 && sizeof(Triple16) == 16);

std::vector<std::uint8_t> pairs_bytes(std::span<const Pair> pairs);
std::vector<std::uint8_t> u32s_bytes(std::span<const std::uint32_t> values);
std::vector<std::uint8_t> u64s_bytes(std::span<const std::uint64_t> values);
std::vector<std::uint8_t> triples_bytes(std::span<const Triple> triples);
std::vector<std::uint8_t> triple16_bytes(std::span<const Triple16> triples);

inline std::span<const std::uint8_t> text_bytes(std::string_view text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

using utf8::is_char_boundary;

// A keyed group with u32 values: key texts concatenated, one (key start,
// value start) pair per key, and the values. Views of the owner's arrays.
struct KeyedU32Group {
  std::string_view keys;
  std::span<const Pair> pairs;
  std::span<const std::uint32_t> values;
};

}  // namespace ime::aux_cache
