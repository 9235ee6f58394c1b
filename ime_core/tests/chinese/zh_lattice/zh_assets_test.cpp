/*
 * Checks how the readings and the conversion table are loaded from files, and what stays in place
 * when a load brings nothing. Each test writes its files to a directory of its own, then looks at
 * the returned report and at the tables. The two loaders differ on a readable file without a valid
 * line: the readings are emptied, but the conversion table in use is kept.
 */
#include "chinese/zh_lattice/zh_assets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>

namespace ime::zh_lattice {
namespace {

class ZhAssetsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The test name keeps the directories of the fixture's tests apart, and anything left there by
    // an earlier run is removed first.
    dir_ = std::filesystem::temp_directory_path() /
           ("zh_assets_test_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
    std::filesystem::remove_all(dir_);
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::filesystem::path write(const std::string& name, const std::string& bytes) {
    const auto path = dir_ / name;
    // The stream is a temporary that closes at the end of this statement, so the file is complete
    // before its path is returned. Binary mode keeps the line ends as given.
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }

  // Knows two words, with ids 0 and 1; a line with any other word cannot be accepted.
  static WordLookup lexicon() {
    return [](std::string_view text) -> std::optional<std::uint32_t> {
      if (text == "中国") return 0;
      if (text == "行") return 1;
      return std::nullopt;
    };
  }

  std::filesystem::path dir_;
};

TEST_F(ZhAssetsTest, LoadsReadingsAndReportsCounts) {
  ZhAssets assets;
  const auto load =
      assets.load_readings(write("zh_reading.tsv", "行\txing\t1\n行\thang\t3\nbad\n"), lexicon());
  EXPECT_TRUE(load.read);
  EXPECT_EQ(load.accepted, 2u);
  EXPECT_EQ(load.skipped, 1u);
  EXPECT_TRUE(load.problem.empty());
  // The weights 1 and 3 add up to 4, so hang has a share of 3/4.
  EXPECT_EQ(assets.readings.reading_ln(1, "hang"), std::log(0.75));
}

TEST_F(ZhAssetsTest, ReadableFileWithoutValidLineEmptiesReadingsAndIsReported) {
  ZhAssets assets;
  ASSERT_TRUE(assets.load_readings(write("good.tsv", "行\txing\t1\n"), lexicon()).problem.empty());
  // The value of the digest does not matter: the slot only has to be set, so that the next load
  // can be seen to clear it.
  assets.input_parent_identity = Sha256Digest{};
  const auto load = assets.load_readings(write("empty.tsv", "行\txing\t0\n"), lexicon());
  EXPECT_TRUE(load.read);
  EXPECT_EQ(load.accepted, 0u);
  EXPECT_EQ(load.skipped, 1u);
  EXPECT_NE(load.problem.find("no valid line (1 skipped)"), std::string::npos) << load.problem;
  EXPECT_TRUE(assets.readings.empty());
  EXPECT_FALSE(assets.input_parent_identity) << "the input slot is derived from the readings";
}

TEST_F(ZhAssetsTest, UnreadableOrNonUtf8FilesKeepTheTablesAndAreReported) {
  ZhAssets assets;
  ASSERT_TRUE(
      assets.load_readings(write("good.tsv", "行\txing\t1\n行\thang\t1\n"), lexicon()).problem.empty());
  ASSERT_TRUE(assets.load_s2t(write("s2t.tsv", "国\t國\n")).problem.empty());
  assets.input_parent_identity = Sha256Digest{};
  struct Case {
    const char* name;
    std::filesystem::path path;
    const char* problem;
  };
  // The directory exists but cannot be read as a file. In the last case 0xD0 opens a two-byte
  // sequence and the next 0xD0 is no continuation byte, so the text is not UTF-8.
  const Case cases[] = {
      {"missing", dir_ / "missing.tsv", "cannot read"},
      {"directory", dir_, "cannot read"},
      {"not utf-8", write("latin1.tsv", "\xd0\xd0\t\xb9\xfa\n"), "is not UTF-8 text"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto readings = assets.load_readings(c.path, lexicon());
    EXPECT_FALSE(readings.read);
    EXPECT_NE(readings.problem.find(c.problem), std::string::npos) << readings.problem;
    const auto s2t = assets.load_s2t(c.path);
    EXPECT_FALSE(s2t.read);
    EXPECT_NE(s2t.problem.find(c.problem), std::string::npos) << s2t.problem;
  }
  // Still the 1/2 from the weights 1 and 1 of the good file. As the readings did not change, the
  // slot derived from them stays set.
  EXPECT_EQ(assets.readings.reading_ln(1, "hang"), std::log(0.5));
  EXPECT_TRUE(assets.input_parent_identity);
  ASSERT_TRUE(assets.s2t);
  EXPECT_EQ(assets.s2t->convert("国"), "國");
}

TEST_F(ZhAssetsTest, EmptyConversionTableKeepsTheCurrentOne) {
  ZhAssets assets;
  EXPECT_FALSE(assets.s2t);
  const auto none = assets.load_s2t(write("none.tsv", "no tab here\n"));
  EXPECT_FALSE(assets.s2t);
  EXPECT_NE(none.problem.find("no valid line"), std::string::npos);
  ASSERT_TRUE(assets.load_s2t(write("one.tsv", "国\t國\n")).problem.empty());
  (void)assets.load_s2t(write("none.tsv", "\n"));
  // The file with nothing but an empty line has not displaced the table loaded before it.
  ASSERT_TRUE(assets.s2t);
  EXPECT_EQ(assets.s2t->convert("国"), "國");
  ASSERT_TRUE(assets.load_s2t(write("two.tsv", "中\t中\n")).problem.empty());
  // Tables are replaced whole and not merged: the new one has no entry for this character, so it
  // now passes unchanged.
  EXPECT_EQ(assets.s2t->convert("国"), "国") << "a non-empty table replaces the old one";
}

}  // namespace
}  // namespace ime::zh_lattice
