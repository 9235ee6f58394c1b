// Staging a language folder and finding built folders by language code.

#include <stdlib.h>

#include <fstream>

#include <gtest/gtest.h>

#include "language_path.h"
#include "staged_folder.h"
#include "temp_dir.h"

namespace tolv::langdata {
namespace {

using ime::testing::read_text;
using ime::testing::TempDir;

TEST(StagedFolder, CommitReplacesTheWholeFolder) {
  TempDir dir;
  const auto target = dir / "latin";
  std::filesystem::create_directories(target);
  // The temporary stream closes at the end of the statement, so the file is complete on disk
  // before the next step.
  std::ofstream(target / "stale.tsv") << "old";
  {
    auto folder = StagedFolder::create(target);
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder->write_text("latin.imlx", "new").ok());
    EXPECT_FALSE(std::filesystem::exists(target / "latin.imlx"));  // nothing shows before the commit
    ASSERT_TRUE(folder->commit().ok());
  }
  EXPECT_EQ(read_text(target / "latin.imlx"), "new");
  EXPECT_FALSE(std::filesystem::exists(target / "stale.tsv"));
  EXPECT_FALSE(std::filesystem::exists(dir / "latin.staging"));
  EXPECT_FALSE(std::filesystem::exists(dir / "latin.old"));
}

TEST(StagedFolder, AnUncommittedBuildLeavesTheOldFolder) {
  TempDir dir;
  const auto target = dir / "bo";
  std::filesystem::create_directories(target);
  std::ofstream(target / "bo.imlx") << "old";
  {
    auto folder = StagedFolder::create(target);
    ASSERT_TRUE(folder.ok());
    ASSERT_TRUE(folder->write_text("bo.imlx", "half").ok());
  }
  EXPECT_EQ(read_text(target / "bo.imlx"), "old");
  EXPECT_FALSE(std::filesystem::exists(dir / "bo.staging"));
}

class LexiconArgument : public ::testing::Test {
 protected:
  // The variable is set over whatever value the caller's environment had, so codes resolve inside
  // this test's own directory. TearDown removes it, as the environment belongs to the whole
  // process and would carry over into later tests.
  void SetUp() override { ::setenv("TOLV_LANGDATA", dir_.path().c_str(), 1); }
  void TearDown() override { ::unsetenv("TOLV_LANGDATA"); }
  TempDir dir_;
};

TEST_F(LexiconArgument, NamesTheBuiltFolderOfALanguageCode) {
  for (const std::string code : {"latin", "kk_arab"}) {
    std::filesystem::create_directories(dir_ / code);
    std::ofstream(dir_ / code / (code + ".imlx")) << "x";
    auto lexicon = lexicon_argument(code);
    ASSERT_TRUE(lexicon.ok()) << lexicon.error().message;
    EXPECT_EQ(*lexicon, dir_ / code / (code + ".imlx"));
  }

  // "bo" has the form of a language code but no folder here. It must end in an error and not fall
  // back to being a relative path.
  auto missing = lexicon_argument("bo");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().message.find("not built"), std::string::npos);
}

TEST_F(LexiconArgument, TakesAnythingElseAsAPath) {
  // A capital, a dot or a slash keeps an argument from being a language code, even "./zh". The
  // fixture creates none of these files, and the argument comes back unchanged.
  for (const char* argument : {"words/latin.imlx", "Latin", "latin.imlx", "./zh"}) {
    auto path = lexicon_argument(argument);
    ASSERT_TRUE(path.ok());
    EXPECT_EQ(*path, std::filesystem::path(argument));
  }
}

TEST_F(LexiconArgument, NamesTheLexiconOfALanguageFolder) {
  std::filesystem::create_directories(dir_ / "out" / "zh");
  std::ofstream(dir_ / "out" / "zh" / "zh.imlx") << "x";
  // Appending "" gives the path a trailing slash, which makes its filename() empty. The lexicon's
  // name must still come from "zh".
  for (const std::filesystem::path& folder : {dir_ / "out" / "zh", dir_ / "out" / "zh" / ""}) {
    auto lexicon = lexicon_argument(folder.string());
    ASSERT_TRUE(lexicon.ok()) << lexicon.error().message;
    EXPECT_EQ(*lexicon, dir_ / "out" / "zh" / "zh.imlx");
  }
  // This folder exists but has only a subfolder, so the error names the file expected from the
  // folder's own name.
  auto empty = lexicon_argument((dir_ / "out").string());
  ASSERT_FALSE(empty.ok());
  EXPECT_NE(empty.error().message.find("holds no out.imlx"), std::string::npos);
}

}  // namespace
}  // namespace tolv::langdata
