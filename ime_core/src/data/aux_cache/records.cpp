/*
 * Turns arrays of cache records into little-endian bytes, with one template that loops over the
 * records and a small callable per type that appends the fields. The order of the append calls
 * fixes the file layout.
 */
#include "data/aux_cache/records.h"

#include "base/little_endian.h"

namespace ime::aux_cache {
namespace {

// The callable must append sizeof(T) bytes per record for the reservation to fit: three Triples
// take 36 bytes. An empty span gives an empty vector.
template <class T, class Append>
std::vector<std::uint8_t> encode(std::span<const T> records, Append append) {
  std::vector<std::uint8_t> out;
  out.reserve(records.size() * sizeof(T));
  for (const T& record : records) append(out, record);
  return out;
}

}  // namespace

std::vector<std::uint8_t> pairs_bytes(std::span<const Pair> pairs) {
  return encode(pairs, [](auto& out, const Pair& p) {
    append_le(out, p.first);
    append_le(out, p.second);
  });
}

std::vector<std::uint8_t> u32s_bytes(std::span<const std::uint32_t> values) {
  return encode(values, [](auto& out, std::uint32_t v) { append_le(out, v); });
}

std::vector<std::uint8_t> u64s_bytes(std::span<const std::uint64_t> values) {
  return encode(values, [](auto& out, std::uint64_t v) { append_le(out, v); });
}

std::vector<std::uint8_t> triples_bytes(std::span<const Triple> triples) {
  return encode(triples, [](auto& out, const Triple& t) {
    append_le(out, t.offset);
    append_le(out, t.length);
    append_le(out, t.value);
  });
}

// Offset lands at byte 0, length at 4 and the 64-bit value at 8.
std::vector<std::uint8_t> triple16_bytes(std::span<const Triple16> triples) {
  return encode(triples, [](auto& out, const Triple16& t) {
    append_le(out, t.offset);
    append_le(out, t.length);
    append_le(out, t.value);
  });
}

}  // namespace ime::aux_cache
