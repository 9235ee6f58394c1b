/*
 * Checks the SHA-256 code against published digests, against itself with the input fed in pieces,
 * and against the system's sha256sum tool. Random inputs come from fixed seeds, so a failing size
 * can be reproduced. The last test covers reading a digest back from hex.
 */
#include "base/sha256.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <vector>

namespace ime {
namespace {

struct Vector {
  const char* name;
  std::string input;
  const char* digest;
};

TEST(Sha256, MatchesFipsVectors) {
  const std::vector<Vector> cases = {
      {"empty", "", "e3b0c44298fc1c149afbf4c8996fb92427ae41e4649b934ca495991b7852b855"},
      {"abc", "abc", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"},
      {"two_blocks", "abcdbcdecdefdefgefghfghighijhijkijkljklmklmnlmnomnopnopq",
       "248d6a61d20638b8e5c026930c3e6039a33ce45964ff2167f6ecedd419db06c1"},
      {"four_blocks",
       "abcdefghbcdefghicdefghijdefghijkefghijklfghijklmghijklmnhijklmnoijklmnopjklmnopqklmnopqrlmnopq"
       "rsmnopqrstnopqrstu",
       "cf5b16a778af8380036ce59e7b0492370b249b11e8f07a51afac45037afee9d1"},
      {"million_a", std::string(1000000, 'a'),
       "cdc76e5c9914fb9281a1c7e284d73e67f1809a48a497200e046d39ccc7112cd0"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(to_hex(sha256(c.input)), c.digest);
  }
}

// The same n and seed give the same bytes on each run.
std::vector<std::uint8_t> random_bytes(std::size_t n, unsigned seed) {
  std::mt19937 rng(seed);
  std::vector<std::uint8_t> bytes(n);
  for (auto& b : bytes) b = static_cast<std::uint8_t>(rng());
  return bytes;
}

// Splitting the input over update calls, empty ones included, never changes the digest.
TEST(Sha256, AnySplitGivesTheOneShotDigest) {
  std::mt19937 rng(7);
  // Padding adds one byte and an 8-byte length: 55 bytes just fill a 64-byte block, while 56 need
  // a second one. The other sizes sit around whole blocks.
  for (std::size_t n : {0u, 1u, 55u, 56u, 63u, 64u, 65u, 127u, 128u, 1000u, 4099u}) {
    const auto bytes = random_bytes(n, static_cast<unsigned>(n));
    const Sha256Digest whole = sha256(bytes);
    for (int trial = 0; trial < 20; ++trial) {
      Sha256 state;
      std::size_t at = 0;
      while (at < n) {
        // Takes 0 to 79 bytes. A take of 0 is an empty update and the loop goes round again; a
        // take above 64 spans more than one block.
        const std::size_t take = std::min<std::size_t>(n - at, rng() % 80);
        state.update(std::span(bytes).subspan(at, take));
        at += take;
      }
      state.update(std::span<const std::uint8_t>{});
      ASSERT_EQ(state.finalize(), whole) << "size " << n << " trial " << trial;
    }
  }
}

// The tool prints the 64 hex digits first, so only those are read. The path stands in single
// quotes and must not contain one. If the pipe cannot be opened, the empty result makes the
// comparison fail.
std::string sha256sum_of(const std::string& path) {
  const std::string command = "sha256sum '" + path + "'";
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return {};
  char buffer[65] = {};
  const std::size_t got = fread(buffer, 1, 64, pipe);
  pclose(pipe);
  return std::string(buffer, got);
}

// The sizes around the padding boundary and a few MiB, against coreutils.
TEST(Sha256, AgreesWithSha256sum) {
  const std::string dir = ::testing::TempDir();
  for (std::size_t n : {0u, 55u, 56u, 63u, 64u, 65u, 3u * 1024 * 1024 + 17}) {
    const auto bytes = random_bytes(n, 99 + static_cast<unsigned>(n));
    const std::string path = dir + "/sha256_input_" + std::to_string(n);
    // The temporary stream is destroyed at the end of this statement, which flushes and closes the
    // file before sha256sum reads it.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(n));
    EXPECT_EQ(to_hex(sha256(bytes)), sha256sum_of(path)) << "size " << n;
    std::remove(path.c_str());
  }
}

TEST(Sha256, DigestFromHexTakesExactlySixtyFourLowerCaseDigits) {
  const std::string digits = "00112233445566778899aabbccddeeff00112233445566778899aabbccddeeff";
  const auto bytes = digest_from_hex(digits);
  ASSERT_TRUE(bytes);
  EXPECT_EQ((*bytes)[0], 0x00);
  // Two digits make a byte, the high half first: digits 10 and 11 are "55".
  EXPECT_EQ((*bytes)[5], 0x55);
  EXPECT_EQ((*bytes)[15], 0xff);
  EXPECT_EQ(to_hex(*bytes), digits);
  // One digit short, one too many, upper case, a letter past f, a trailing space, and nothing at
  // all.
  for (const std::string& bad : {digits.substr(1), digits + "0", std::string(64, 'A'),
                                 std::string(63, '0') + "g", std::string(63, '0') + " ", std::string()}) {
    SCOPED_TRACE(bad);
    EXPECT_FALSE(digest_from_hex(bad));
  }
}

}  // namespace
}  // namespace ime
