#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace ime {

using Sha256Digest = std::array<std::uint8_t, 32>;

// Streaming SHA-256 (FIPS 180-4). A plain value: no heap storage, whole blocks
// are compressed straight from the caller's bytes.
class Sha256 {
 public:
  Sha256();

  void update(std::span<const std::uint8_t> bytes);
  void update(std::string_view text) {
    update({reinterpret_cast<const std::uint8_t*>(text.data()), text.size()});
  }
  // Pads and returns the digest; the state is spent afterwards.
  Sha256Digest finalize();

 private:
  void compress(const std::uint8_t* block);

  std::array<std::uint8_t, 64> buffer_{};
  std::array<std::uint32_t, 8> chain_{};
  std::uint64_t buffered_ = 0;
  std::uint64_t total_ = 0;
};

Sha256Digest sha256(std::span<const std::uint8_t> bytes);
Sha256Digest sha256(std::string_view text);

// Lower-case hexadecimal, two digits a byte.
std::string to_hex(std::span<const std::uint8_t> bytes);

// The digest written as 64 lower-case hexadecimal digits; none for any other
// text.
std::optional<Sha256Digest> digest_from_hex(std::string_view text);

}  // namespace ime
