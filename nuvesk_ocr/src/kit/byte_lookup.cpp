#include "kit/byte_lookup.h"

#include <immintrin.h>

#include <cstddef>

namespace nuvesk::ocr::fastdeploy {
namespace {

#define NUVESK_BYTE_PERMUTES __attribute__((target("avx512f,avx512bw,avx512vbmi")))
#define NUVESK_BYTE_SHUFFLES __attribute__((target("avx2")))

void LookUpOneByOne(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ByteTable& table) {
  for (std::size_t i = 0; i < in.size(); ++i) out[i] = table[in[i]];
}

// 64 lookups at once: two permutes of 128 table bytes each, chosen between
// by the index's top bit.
NUVESK_BYTE_PERMUTES inline __m512i LookUp64(const __m512i (&quarters)[4], __m512i indices) {
  const __m512i low = _mm512_permutex2var_epi8(quarters[0], indices, quarters[1]);
  const __m512i high = _mm512_permutex2var_epi8(quarters[2], indices, quarters[3]);
  return _mm512_mask_blend_epi8(_mm512_movepi8_mask(indices), low, high);
}

// The tail goes through masked loads and stores.
NUVESK_BYTE_PERMUTES void LookUpPermutes64(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                           const ByteTable& table) {
  const __m512i quarters[4] = {_mm512_loadu_si512(table.data()), _mm512_loadu_si512(table.data() + 64),
                               _mm512_loadu_si512(table.data() + 128),
                               _mm512_loadu_si512(table.data() + 192)};
  std::size_t i = 0;
  for (; i + 64 <= in.size(); i += 64) {
    _mm512_storeu_si512(out.data() + i, LookUp64(quarters, _mm512_loadu_si512(in.data() + i)));
  }
  if (i < in.size()) {
    const __mmask64 tail = (1ULL << (in.size() - i)) - 1;
    _mm512_mask_storeu_epi8(out.data() + i, tail,
                            LookUp64(quarters, _mm512_maskz_loadu_epi8(tail, in.data() + i)));
  }
}

// 32 lookups at once, in sixteen shuffles of 16 table bytes each. A shuffle
// gives 0 where its index byte has the top bit set: an index whose high
// nibble is not the sixteenth's own keeps a non-zero high nibble after the
// exclusive or, and the saturating add of 0x70 then sets its top bit, while
// the sixteenth's own indices stay below 0x80 with their low nibble intact.
NUVESK_BYTE_SHUFFLES void LookUpShuffles32(std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                                           const ByteTable& table) {
  __m256i sixteenths[16];
  __m256i high_nibbles[16];
  for (int j = 0; j < 16; ++j) {
    sixteenths[j] =
        _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(table.data() + 16 * j)));
    high_nibbles[j] = _mm256_set1_epi8(static_cast<char>(j << 4));
  }
  const __m256i lift = _mm256_set1_epi8(0x70);
  std::size_t i = 0;
  for (; i + 32 <= in.size(); i += 32) {
    const __m256i indices = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(in.data() + i));
    __m256i looked_up = _mm256_setzero_si256();
#pragma GCC unroll 16
    for (int j = 0; j < 16; ++j) {
      const __m256i own = _mm256_adds_epu8(_mm256_xor_si256(indices, high_nibbles[j]), lift);
      looked_up = _mm256_or_si256(looked_up, _mm256_shuffle_epi8(sixteenths[j], own));
    }
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out.data() + i), looked_up);
  }
  LookUpOneByOne(in.subspan(i), out.subspan(i), table);
}

bool HasPermutes64() {
  static const bool has = __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
                          __builtin_cpu_supports("avx512vbmi");
  return has;
}

bool HasShuffles32() {
  static const bool has = __builtin_cpu_supports("avx2");
  return has;
}

}  // namespace

bool ByteLookupWayAvailable(ByteLookupWay way) {
  switch (way) {
    case ByteLookupWay::kPermutes64:
      return HasPermutes64();
    case ByteLookupWay::kShuffles32:
      return HasShuffles32();
    case ByteLookupWay::kOneByOne:
      return true;
  }
  return false;
}

void LookUpBytes(std::span<const std::uint8_t> in, std::span<std::uint8_t> out, const ByteTable& table) {
  if (HasPermutes64()) {
    LookUpPermutes64(in, out, table);
  } else if (HasShuffles32()) {
    LookUpShuffles32(in, out, table);
  } else {
    LookUpOneByOne(in, out, table);
  }
}

void LookUpBytesWay(ByteLookupWay way, std::span<const std::uint8_t> in, std::span<std::uint8_t> out,
                    const ByteTable& table) {
  switch (way) {
    case ByteLookupWay::kPermutes64:
      LookUpPermutes64(in, out, table);
      return;
    case ByteLookupWay::kShuffles32:
      LookUpShuffles32(in, out, table);
      return;
    case ByteLookupWay::kOneByOne:
      LookUpOneByOne(in, out, table);
      return;
  }
}

}  // namespace nuvesk::ocr::fastdeploy
