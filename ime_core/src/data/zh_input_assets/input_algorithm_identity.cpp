#include "data/zh_input_assets/input_algorithm_identity.h"

#include <string_view>

namespace ime::zh_input_assets {
namespace {

// SHA-256 of "Tolv/ChineseInputComposition/1". Change it with any change to
// how priors, completions or costs compose keys.
constexpr std::string_view kIdentityHex = "0904a563c7d193c8bba4622fc7be53bab430ec4798b1e087d75b7459aea221e2";

}  // namespace

Sha256Digest input_algorithm_identity() { return digest_from_hex(kIdentityHex).value(); }

}  // namespace ime::zh_input_assets
