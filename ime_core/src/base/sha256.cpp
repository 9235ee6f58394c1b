/*
 * Computes SHA-256 digests and converts digests to and from hexadecimal text. Input passes through
 * update, which hands full 64-byte blocks to compress and keeps the remainder in buffer_, while
 * compress folds each block into chain_. finalize sends its padding through the same update, then
 * writes chain_ out as the digest. The one-shot functions run these steps on a fresh state.
 */
#include "base/sha256.h"

#include <algorithm>
#include <cstring>

namespace ime {
namespace {

constexpr std::array<std::uint32_t, 64> kRoundConstants = {
    0x428a2f98, 0x71374491, 0xb5c0fbcf, 0xe9b5dba5, 0x3956c25b, 0x59f111f1, 0x923f82a4, 0xab1c5ed5,
    0xd807aa98, 0x12835b01, 0x243185be, 0x550c7dc3, 0x72be5d74, 0x80deb1fe, 0x9bdc06a7, 0xc19bf174,
    0xe49b69c1, 0xefbe4786, 0x0fc19dc6, 0x240ca1cc, 0x2de92c6f, 0x4a7484aa, 0x5cb0a9dc, 0x76f988da,
    0x983e5152, 0xa831c66d, 0xb00327c8, 0xbf597fc7, 0xc6e00bf3, 0xd5a79147, 0x06ca6351, 0x14292967,
    0x27b70a85, 0x2e1b2138, 0x4d2c6dfc, 0x53380d13, 0x650a7354, 0x766a0abb, 0x81c2c92e, 0x92722c85,
    0xa2bfe8a1, 0xa81a664b, 0xc24b8b70, 0xc76c51a3, 0xd192e819, 0xd6990624, 0xf40e3585, 0x106aa070,
    0x19a4c116, 0x1e376c08, 0x2748774c, 0x34b0bcb5, 0x391c0cb3, 0x4ed8aa4a, 0x5b9cca4f, 0x682e6ff3,
    0x748f82ee, 0x78a5636f, 0x84c87814, 0x8cc70208, 0x90befffa, 0xa4506ceb, 0xbef9a3f7, 0xc67178f2};

constexpr std::array<std::uint32_t, 8> kInitialHash = {0x6a09e667, 0xbb67ae85, 0x3c6ef372, 0xa54ff53a,
                                                       0x510e527f, 0x9b05688c, 0x1f83d9ab, 0x5be0cd19};

// n must stay within 1 to 31, since a shift by 32 is undefined for a 32-bit value.
constexpr std::uint32_t rotr(std::uint32_t x, int n) { return (x >> n) | (x << (32 - n)); }

}  // namespace

Sha256::Sha256() : chain_(kInitialHash) {}

// Reads exactly 64 bytes, so callers pass a full buffer_ or input with at least that much left.
void Sha256::compress(const std::uint8_t* block) {
  std::array<std::uint32_t, 64> w;
  // Words are read high byte first whatever the host's order: 0x61 0x62 0x63 0x80 becomes
  // 0x61626380.
  for (int i = 0; i < 16; ++i) {
    w[i] = (std::uint32_t{block[4 * i]} << 24) | (std::uint32_t{block[4 * i + 1]} << 16) |
           (std::uint32_t{block[4 * i + 2]} << 8) | std::uint32_t{block[4 * i + 3]};
  }
  // Each new word needs four earlier ones, so the order is ascending: w[16] comes from w[0], w[1],
  // w[9] and w[14].
  for (int i = 16; i < 64; ++i) {
    const std::uint32_t s0 = rotr(w[i - 15], 7) ^ rotr(w[i - 15], 18) ^ (w[i - 15] >> 3);
    const std::uint32_t s1 = rotr(w[i - 2], 17) ^ rotr(w[i - 2], 19) ^ (w[i - 2] >> 10);
    w[i] = w[i - 16] + s0 + w[i - 7] + s1;
  }
  std::uint32_t a = chain_[0], b = chain_[1], c = chain_[2], d = chain_[3];
  std::uint32_t e = chain_[4], f = chain_[5], g = chain_[6], h = chain_[7];
  for (int i = 0; i < 64; ++i) {
    const std::uint32_t s1 = rotr(e, 6) ^ rotr(e, 11) ^ rotr(e, 25);
    const std::uint32_t ch = (e & f) ^ (~e & g);
    const std::uint32_t t1 = h + s1 + ch + kRoundConstants[i] + w[i];
    const std::uint32_t s0 = rotr(a, 2) ^ rotr(a, 13) ^ rotr(a, 22);
    const std::uint32_t maj = (a & b) ^ (a & c) ^ (b & c);
    const std::uint32_t t2 = s0 + maj;
    h = g;
    g = f;
    f = e;
    e = d + t1;
    d = c;
    c = b;
    b = a;
    a = t1 + t2;
  }
  // Adding to the old chain, modulo 2^32, makes the result depend on all earlier blocks too.
  chain_[0] += a;
  chain_[1] += b;
  chain_[2] += c;
  chain_[3] += d;
  chain_[4] += e;
  chain_[5] += f;
  chain_[6] += g;
  chain_[7] += h;
}

void Sha256::update(std::span<const std::uint8_t> bytes) {
  if (bytes.empty()) return;  // an empty span may carry a null pointer
  total_ += bytes.size();
  const std::uint8_t* in = bytes.data();
  std::size_t left = bytes.size();
  if (buffered_ > 0) {
    // Completes a partial block first: with 60 bytes buffered and 10 arriving, 4 are taken, the
    // block is compressed and 6 go on below.
    const std::size_t take = std::min<std::size_t>(left, 64 - buffered_);
    std::memcpy(buffer_.data() + buffered_, in, take);
    buffered_ += take;
    in += take;
    left -= take;
    if (buffered_ < 64) return;
    compress(buffer_.data());
    buffered_ = 0;
  }
  // Nothing is buffered at this point, so whole blocks need no copy.
  for (; left >= 64; in += 64, left -= 64) compress(in);
  if (left > 0) std::memcpy(buffer_.data(), in, left);
  buffered_ = left;
}

Sha256Digest Sha256::finalize() {
  // Taken before the padding, because the update calls below also add to total_.
  const std::uint64_t bit_length = total_ * 8;
  const std::uint8_t marker = 0x80;
  update({&marker, 1});
  // Zeros run until 8 bytes of a block are left. After a marker that makes 61 buffered bytes,
  // three zeros finish that block and 56 more begin another.
  const std::uint8_t zero = 0;
  while (buffered_ != 56) update({&zero, 1});
  // The bit length goes in high byte first: a 3-byte message has 24 bits, so buffer_[63] is 24 and
  // the other seven bytes are 0.
  for (int i = 0; i < 8; ++i) buffer_[56 + i] = static_cast<std::uint8_t>(bit_length >> (56 - 8 * i));
  compress(buffer_.data());
  Sha256Digest digest;
  for (int i = 0; i < 8; ++i) {
    digest[4 * i] = static_cast<std::uint8_t>(chain_[i] >> 24);
    digest[4 * i + 1] = static_cast<std::uint8_t>(chain_[i] >> 16);
    digest[4 * i + 2] = static_cast<std::uint8_t>(chain_[i] >> 8);
    digest[4 * i + 3] = static_cast<std::uint8_t>(chain_[i]);
  }
  return digest;
}

Sha256Digest sha256(std::span<const std::uint8_t> bytes) {
  Sha256 state;
  state.update(bytes);
  return state.finalize();
}

Sha256Digest sha256(std::string_view text) {
  Sha256 state;
  state.update(text);
  return state.finalize();
}

std::string to_hex(std::span<const std::uint8_t> bytes) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string out;
  out.reserve(bytes.size() * 2);
  // The high half of the byte comes first, so 0xaf gives "af".
  for (std::uint8_t b : bytes) {
    out.push_back(kDigits[b >> 4]);
    out.push_back(kDigits[b & 15]);
  }
  return out;
}

// Upper-case digits are refused, so a digest has just one accepted spelling.
std::optional<Sha256Digest> digest_from_hex(std::string_view text) {
  if (text.size() != 64) return std::nullopt;
  const auto digit = [](char c) -> int {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    return -1;
  };
  Sha256Digest bytes{};
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    const int high = digit(text[2 * i]);
    const int low = digit(text[2 * i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes[i] = static_cast<std::uint8_t>(high << 4 | low);
  }
  return bytes;
}

}  // namespace ime
