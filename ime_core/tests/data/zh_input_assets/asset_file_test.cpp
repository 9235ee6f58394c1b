/*
 * Checks how an input asset is laid out in bytes and which message decoding gives for each kind of
 * damage. The helpers build priors, encode them and renew the stored payload digest after a
 * change. The encoding test reads fields at literal offsets and has the sha256sum program compute
 * the payload digest independently. The refusal test starts each case from a new encoding, changes
 * the bytes or the expected parent, and compares the error.
 */
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "chinese/zh_input_preview/input_assets_fixture.h"
#include "data/zh_input_assets/asset_file.h"
#include "data/zh_input_assets/input_algorithm_identity.h"
#include "temp_dir.h"

namespace ime::zh_input_preview {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::fixture_parent;
using testing::shared_table;
using testing::syllable_priors;

// Distinct priors, so that a misplaced one shows.
std::vector<double> varied_priors() {
  // One prior per syllable, 414 in this table. Index i gives -1 - i/7, from -1 at 0 down to -60 at
  // 413, so none is positive, which decoding would refuse.
  std::vector<double> priors(shared_table()->syllables().size());
  for (std::size_t i = 0; i < priors.size(); ++i) priors[i] = -1.0 - static_cast<double>(i) / 7.0;
  // Negative zero equals 0.0 under ==, so only a look at the bits shows whether its sign was kept.
  priors[3] = -0.0;
  return priors;
}

Bytes encoded() { return testing::assets_of(varied_priors()).encode().value(); }

// The digest `sha256sum` prints for the bytes.
std::string sha256sum(const Bytes& bytes) {
  const ::ime::testing::TempDir dir;
  ::ime::testing::write_bytes(dir / "payload", bytes);
  const std::string command = "sha256sum " + (dir / "payload").string();
  FILE* pipe = ::popen(command.c_str(), "r");
  char hex[65] = {};
  if (pipe != nullptr) {
    // A short read, as when the program cannot run, yields an empty string, which matches no
    // 64-digit digest, so the comparison fails.
    if (std::fread(hex, 1, 64, pipe) != 64) hex[0] = '\0';
    ::pclose(pipe);
  }
  return hex;
}

void put_digest(Bytes& file, std::size_t at, const Sha256Digest& digest) {
  std::memcpy(file.data() + at, digest.data(), digest.size());
}

// Hashes all bytes after the header and stores the result in the header, so that a changed payload
// gets past the digest check and reaches the check of the values. It must run after the change,
// because it hashes the bytes as they stand.
void reseal(Bytes& file) {
  put_digest(file, zh_input_assets::kPayloadDigestAt,
             sha256(std::span<const std::uint8_t>(file).subspan(zh_input_assets::kHeaderSize)));
}

TEST(ChineseInputAssetFile, EncodesTheHeaderFieldsAndThePayloadDigest) {
  const ChineseInputAssets assets = testing::assets_of(varied_priors());
  const Bytes file = assets.encode().value();
  // 184 header bytes and 414 doubles of 8 bytes: 184 + 3312 = 3496.
  ASSERT_EQ(file.size(), 3496u);
  EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "TVINPUT1");
  EXPECT_EQ(load_le<std::uint32_t>(&file[8]), 1u);
  EXPECT_EQ(load_le<std::uint32_t>(&file[12]), 184u);
  EXPECT_EQ(load_le<std::uint32_t>(&file[16]), 414u);
  EXPECT_EQ(load_le<std::uint32_t>(&file[20]), 1u);
  // The 32-byte digests follow each other without gaps: parent at 24, mapping at 56, support at
  // 88, algorithm at 120 and payload at 152, which ends at 184 where the payload starts.
  const Sha256Digest parent = fixture_parent();
  EXPECT_TRUE(std::equal(parent.begin(), parent.end(), &file[24]));
  const auto mapping = shared_table()->lexical_mapping_identity();
  EXPECT_TRUE(std::equal(mapping.begin(), mapping.end(), &file[56]));
  const auto support = shared_table()->input_events().support_identity();
  EXPECT_TRUE(std::equal(support.begin(), support.end(), &file[88]));
  const auto algorithm = zh_input_assets::input_algorithm_identity();
  // The literal pins the identity. The comparison with the file below would still pass if the
  // function and the encoder changed together.
  EXPECT_EQ(to_hex(algorithm), "0904a563c7d193c8bba4622fc7be53bab430ec4798b1e087d75b7459aea221e2");
  EXPECT_TRUE(std::equal(algorithm.begin(), algorithm.end(), &file[120]));

  const Bytes payload(file.begin() + 184, file.end());
  EXPECT_EQ(payload, assets.prior_f64_le());
  EXPECT_EQ(to_hex(std::span(file).subspan(152, 32)), sha256sum(payload)) << "the digest is sha256sum's";
  EXPECT_EQ(std::bit_cast<std::uint64_t>(load_le<double>(&payload[8 * 3])), 0x8000000000000000u)
      << "-0.0 kept";
  EXPECT_EQ(load_le<double>(&payload[8 * 413]), varied_priors()[413]);
}

TEST(ChineseInputAssetFile, ExportNeedsASourceIdentity) {
  EXPECT_EQ(testing::assets_of(varied_priors(), std::nullopt).encode().error().message,
            "input asset export requires a v5 source identity");
  EXPECT_EQ(testing::assets_of(varied_priors(), Sha256Digest{}).encode().error().message,
            "input asset export requires a v5 source identity");
}

TEST(ChineseInputAssetFile, DecodesWhatItEncodedBitForBit) {
  const ChineseInputAssets original = testing::assets_of(varied_priors());
  const auto decoded = ChineseInputAssets::decode_with_table(original.encode().value(), fixture_parent(),
                                                             shared_table(), nullptr);
  ASSERT_TRUE(decoded.ok()) << decoded.error().message;
  // Compared as bytes, since comparing doubles would take -0.0 and 0.0 for the same value.
  EXPECT_EQ(decoded->prior_f64_le(), original.prior_f64_le());
  // The payload holds nothing but the priors, so decoding has to rebuild the completions from them
  // and the table.
  EXPECT_EQ(decoded->prior().completions, original.prior().completions);
  EXPECT_EQ(decoded->parent(), fixture_parent());
  EXPECT_EQ(decoded->table(), shared_table());
}

TEST(ChineseInputAssetFile, RefusesEachBrokenFieldWithItsMessage) {
  struct Case {
    const char* name;
    void (*change)(Bytes&, Sha256Digest&);
    const char* error;
  };
  // Some cases also fix the order of the checks: with both the field at 20 and the parent wrong,
  // the format message wins. A zero parent is refused even though both sides agree on it. The
  // count case turns 414 (0x19e) into 413 by changing its low byte alone.
  const Case cases[] = {
      {"one byte short", [](Bytes& f, Sha256Digest&) { f.pop_back(); }, "invalid Chinese input asset length"},
      {"one byte long", [](Bytes& f, Sha256Digest&) { f.push_back(0); },
       "invalid Chinese input asset length"},
      {"magic", [](Bytes& f, Sha256Digest&) { f[7] = '2'; }, "unsupported Chinese input asset format"},
      {"version", [](Bytes& f, Sha256Digest&) { f[8] = 2; }, "unsupported Chinese input asset format"},
      {"header length", [](Bytes& f, Sha256Digest&) { f[12] = 183; },
       "unsupported Chinese input asset format"},
      {"syllable count", [](Bytes& f, Sha256Digest&) { f[16] = 0x9d; },
       "unsupported Chinese input asset format"},
      {"fixed field", [](Bytes& f, Sha256Digest&) { f[20] = 0; }, "unsupported Chinese input asset format"},
      {"format before parent", [](Bytes& f, Sha256Digest& p) { f[20] = 2, p[0] ^= 1; },
       "unsupported Chinese input asset format"},
      {"other parent", [](Bytes&, Sha256Digest& p) { p[31] ^= 1; }, "Chinese input asset parent mismatch"},
      {"zero parent on both sides",
       [](Bytes& f, Sha256Digest& p) { p = {}, std::fill(f.begin() + 24, f.begin() + 56, 0); },
       "Chinese input asset parent mismatch"},
      {"mapping identity", [](Bytes& f, Sha256Digest&) { f[56] ^= 1; },
       "Chinese input asset table/support mismatch"},
      {"support identity", [](Bytes& f, Sha256Digest&) { f[119] ^= 1; },
       "Chinese input asset table/support mismatch"},
      {"algorithm identity", [](Bytes& f, Sha256Digest&) { f[120] ^= 1; },
       "Chinese input asset algorithm mismatch"},
      {"payload digest", [](Bytes& f, Sha256Digest&) { f[183] ^= 1; },
       "Chinese input asset payload mismatch"},
      {"one payload byte", [](Bytes& f, Sha256Digest&) { f[3000] ^= 0x10; },
       "Chinese input asset payload mismatch"},
      {"positive prior, digest renewed",
       [](Bytes& f, Sha256Digest&) {
         const double positive = 0.5;
         std::memcpy(&f[184 + 8 * 20], &positive, 8);
         reseal(f);
       },
       "invalid input syllable prior"},
      {"not-a-number prior, digest renewed",
       [](Bytes& f, Sha256Digest&) {
         // NaN compares false with every number, so a check that only asked whether a prior is
         // above zero would let it through.
         const double nan = std::nan("");
         std::memcpy(&f[184], &nan, 8);
         reseal(f);
       },
       "invalid input syllable prior"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Bytes file = encoded();
    Sha256Digest parent = fixture_parent();
    c.change(file, parent);
    const auto decoded = ChineseInputAssets::decode_with_table(file, parent, shared_table(), nullptr);
    ASSERT_FALSE(decoded.ok());
    EXPECT_EQ(decoded.error().message, c.error);
  }
  // Empty input would also fail the length check, so the message shows which of the two comes
  // first.
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(ChineseInputAssets::decode_with_table(Bytes{}, fixture_parent(), shared_table(), &token)
                .error()
                .message,
            "cancelled")
      << "the token before the length";
}

}  // namespace
}  // namespace ime::zh_input_preview
