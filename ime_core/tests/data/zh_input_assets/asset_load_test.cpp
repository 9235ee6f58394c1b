/*
 * Loads an asset file from disk beside a lexicon and checks what must agree before it is accepted.
 * The fixture writes a matching pair, and its load helpers replace the asset file before calling
 * the loader. The tests then alter the bytes, the installed digest, the lexicon or the paths one
 * by one, and the error message tells which check refused.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "chinese/zh_input_preview/chinese_input_assets.h"
#include "chinese/zh_input_preview/input_assets_fixture.h"
#include "data/zh_input_assets/chinese_lexicon_fixture.h"
#include "lexicon_writer.h"
#include "temp_dir.h"

namespace ime::zh_input_preview {
namespace {

using Bytes = std::vector<std::uint8_t>;
using testing::fixture_parent;

class ChineseInputAssetLoad : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(testing::write_chinese_lexicon(lexicon_, fixture_parent()).ok());
    file_ = testing::assets_of(testing::syllable_priors({{"xian", -1}})).encode().value();
    ::ime::testing::write_bytes(assets_, file_);
  }

  // Overwrites the asset file on each call, while `file_` keeps the good bytes to start from.
  // `installed` is the digest the whole file must have, header included.
  Result<std::shared_ptr<const ChineseInputAssets>> load(const Bytes& bytes, const Sha256Digest& installed,
                                                         const ImeQueryToken* token = nullptr) {
    ::ime::testing::write_bytes(assets_, bytes);
    return ChineseInputAssets::load(lexicon_.string(), assets_.string(), installed, token);
  }
  // Passes the digest of these very bytes, so the whole-file check succeeds and the checks behind
  // it are reached.
  Result<std::shared_ptr<const ChineseInputAssets>> load(const Bytes& bytes) {
    return load(bytes, sha256(bytes));
  }

  ::ime::testing::TempDir dir_;
  // Both paths are built from `dir_`, which must therefore be declared first: members are
  // initialised in order of declaration.
  std::filesystem::path lexicon_ = dir_ / "zh.imlx";
  std::filesystem::path assets_ = dir_ / "zh_input_preview.bin";
  Bytes file_;
};

TEST_F(ChineseInputAssetLoad, LoadsTheInstalledFileOfItsLexicon) {
  const auto loaded = load(file_);
  ASSERT_TRUE(loaded.ok()) << loaded.error().message;
  EXPECT_EQ((*loaded)->parent(), fixture_parent());
  EXPECT_EQ((*loaded)->prior().syllable_priors, testing::syllable_priors({{"xian", -1}}));
  const auto json = (*loaded)->compose_json("xian", {}, nullptr);
  ASSERT_TRUE(json.ok());
  // The letters could also be read as xi and an; one syllable covering 0 up to 4 is expected.
  EXPECT_EQ(*json, R"({"keys":"xian","spans":[{"start":0,"end":4,"kind":"syllable","text":"xian"}]})");
}

TEST_F(ChineseInputAssetLoad, RefusesFilesThatAreNotTheInstalledOne) {
  Bytes flipped = file_;
  // Offset 2000 lies in the payload, behind the 184 header bytes, so once the file digest matches,
  // the payload digest still catches the flip.
  flipped[2000] ^= 0x01;
  auto refused = load(flipped, sha256(file_));
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Chinese input asset file SHA mismatch");
  refused = load(flipped);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "Chinese input asset payload mismatch")
      << "installed as it is, still broken";

  const Sha256Digest other_sha = sha256(std::string("another file"));
  EXPECT_EQ(load(file_, other_sha).error().message, "Chinese input asset file SHA mismatch")
      << "valid content";
}

TEST_F(ChineseInputAssetLoad, ReadsNoMoreThanItCanUse) {
  // A valid file has 3496 bytes. Up to 3520 the size gets the length message, and from 3521 on the
  // oversized one, so this pair of sizes pins the limit from both sides.
  for (const std::size_t size : {3497u, 3520u}) {
    Bytes longer = file_;
    longer.resize(size, 0);
    EXPECT_EQ(load(longer).error().message, "invalid Chinese input asset length") << size;
  }
  for (const std::size_t size : {3521u, 100000u}) {
    Bytes oversized = file_;
    oversized.resize(size, 0);
    EXPECT_EQ(load(oversized).error().message, "oversized Chinese input asset") << size;
  }
  EXPECT_EQ(load(Bytes(file_.begin(), file_.begin() + 100)).error().message,
            "invalid Chinese input asset length");
}

TEST_F(ChineseInputAssetLoad, TakesTheParentFromTheLexiconHeader) {
  Sha256Digest other = fixture_parent();
  other[0] ^= 0xFF;
  ASSERT_TRUE(testing::write_chinese_lexicon(lexicon_, other).ok());
  EXPECT_EQ(load(file_).error().message, "Chinese input asset parent mismatch");

  tolv::tools::LexiconSource v3;
  v3.version = 3;
  v3.lang = "zh";
  v3.words = {{"西安", 5}};
  ASSERT_TRUE(tolv::tools::write_lexicon_file(lexicon_, v3).ok());
  // With the asset file gone, a loader that opened it before reading the lexicon header would
  // report a file error instead.
  std::filesystem::remove(assets_);
  const auto refused = ChineseInputAssets::load(lexicon_.string(), assets_.string(), sha256(file_), nullptr);
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error().message, "词库模型无效: v5 header") << "the asset file is never reached";
}

TEST_F(ChineseInputAssetLoad, PassesOnFileSystemErrorsAndCancellation) {
  const Sha256Digest sha = sha256(file_);
  EXPECT_EQ(ChineseInputAssets::load((dir_ / "absent.imlx").string(), assets_.string(), sha, nullptr)
                .error()
                .message,
            "No such file or directory");
  EXPECT_EQ(ChineseInputAssets::load(lexicon_.string(), (dir_ / "absent.bin").string(), sha, nullptr)
                .error()
                .message,
            "No such file or directory");
  // A directory can be opened for reading on Linux but not read, so this error arises later than
  // that of an absent file.
  EXPECT_EQ(ChineseInputAssets::load(lexicon_.string(), dir_.path().string(), sha, nullptr).error().message,
            "Is a directory");
  ImeQueryToken token;
  token.cancel();
  EXPECT_EQ(load(file_, sha, &token).error().message, "cancelled");
}

}  // namespace
}  // namespace ime::zh_input_preview
