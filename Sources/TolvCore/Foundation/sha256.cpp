/*
 * Hashes a whole buffer in one call and spells each digest byte as two hex digits.
 */
#include "TolvCore/Foundation/sha256.h"

#include <array>

#include <openssl/sha.h>

namespace tolv::core {

std::string sha256Hex(std::string_view bytes) {
  std::array<unsigned char, SHA256_DIGEST_LENGTH> digest{};
  SHA256(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), digest.data());
  static constexpr char kHex[] = "0123456789abcdef";
  std::string hex;
  hex.reserve(digest.size() * 2);
  for (const unsigned char byte : digest) {
    // The high half goes first: 0xAF gives "a", then "f".
    hex += kHex[byte >> 4];
    hex += kHex[byte & 0xF];
  }
  return hex;
}

}  // namespace tolv::core
