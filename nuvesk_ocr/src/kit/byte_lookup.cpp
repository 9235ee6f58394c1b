#include "kit/byte_lookup.h"

#include <immintrin.h>

#include <cstddef>

namespace nuvesk::ocr::fastdeploy {
namespace {

#define NUVESK_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))

// 64 lookups at once: two permutes of 128 table bytes each, chosen between
// by the index's top bit.
NUVESK_BYTE_PERMUTES inline __m512i LookUp64(const __m512i (&quarters)[4], __m512i indices) {
  const __m512i low = _mm512_permutex2var_epi8(quarters[0], indices, quarters[1]);
  const __m512i high = _mm512_permutex2var_epi8(quarters[2], indices, quarters[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(indices), low, high);
}

// The tail goes through masked loads and stores.
NUVESK_BYTE_PERMUTES void LookUpBytesVbmi(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                          const ByteTable& table) {
  const __m512i quarters[4] = {_mm512_loadu_si512(table.data()), _mm512_loadu_si512(table.data() + 64),
                               _mm512_loadu_si512(table.data() + 128), _mm512_loadu_si512(table.data() + 192)};
  std::size_t i = 0;
  for (; i + 64 <= in.size(); i += 64) {
    _mm512_storeu_si512(out.data() + i, LookUp64(quarters, _mm512_loadu_si512(in.data() + i)));
  }
  if (i < in.size()) {
    const __mmask64 tail = (1ULL << (in.size() - i)) - 1;
    _mm512_mask_storeu_epi8(out.data() + i, tail, LookUp64(quarters, _mm512_maskz_loadu_epi8(tail, in.data() + i)));
  }
}

bool HasBytePermutes() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

}  // namespace

void LookUpBytes(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ByteTable& table) {
  if (HasBytePermutes()) {
    LookUpBytesVbmi(in, out, table);
  } else {
    LookUpBytesOneByOne(in, out, table);
  }
}

void LookUpBytesOneByOne(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ByteTable& table) {
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = table[in[i]];
}

}  // namespace nuvesk::ocr::fastdeploy
