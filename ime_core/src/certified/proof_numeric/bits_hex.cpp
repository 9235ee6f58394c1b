#include "certified/proof_numeric/bits_hex.h"

#include <bit>
#include <cstdint>
#include <cstdio>

namespace ime::proof_numeric {

std::string bits_hex(double value) {
  char digits[17];
  std::snprintf(digits, sizeof digits, "%016llx",
                static_cast<unsigned long long>(std::bit_cast<std::uint64_t>(value)));
  return digits;
}

}  // namespace ime::proof_numeric
