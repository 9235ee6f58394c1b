#include "data/zh_input_assets/input_algorithm_identity.h"

#include <string_view>

namespace ime::zh_input_assets {
namespace {

// SHA-256 of "Tolv/ChineseInputComposition/1". Change it with any change to
// how priors, completions or costs compose keys.
constexpr std::string_view kIdentityHex = "0904a563c7d193c8bba4622fc7be53bab430ec4798b1e087d75b7459aea221e2";

constexpr std::uint8_t nibble(char digit) {
  return static_cast<std::uint8_t>(digit <= '9' ? digit - '0' : digit - 'a' + 10);
}

}  // namespace

Sha256Digest input_algorithm_identity() {
  Sha256Digest identity{};
  for (std::size_t i = 0; i < identity.size(); ++i)
    identity[i] =
        static_cast<std::uint8_t>(nibble(kIdentityHex[2 * i]) << 4 | nibble(kIdentityHex[2 * i + 1]));
  return identity;
}

}  // namespace ime::zh_input_assets
