/*
 * Checks how Folders derives its paths from the environment, how it guards the temporary folder
 * and how it gives one name to a folder reached in several ways. Tests that change variables use a
 * fixture that saves and restores them.
 */
#include "Platform/Files/folders.h"

#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

class FoldersTest : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const char* name :
         {"HOME", "XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_RUNTIME_DIR", "TMPDIR"}) {
      const char* value = getenv(name);
      // An unset variable is kept as nullopt, apart from one set to an empty string, so that
      // TearDown can unset it again.
      saved_.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
    }
  }
  // The environment is shared by the whole process, so a value left behind would reach the tests
  // that follow.
  void TearDown() override {
    for (const auto& [name, value] : saved_) {
      if (value) {
        setenv(name.c_str(), value->c_str(), 1);
      } else {
        unsetenv(name.c_str());
      }
    }
  }
  std::vector<std::pair<std::string, std::optional<std::string>>> saved_;
};

TEST_F(FoldersTest, MapsTheXdgFoldersAndIgnoresRelativeOrEmptyOnes) {
  setenv("HOME", "/home/someone", 1);
  setenv("XDG_CONFIG_HOME", "/cfg", 1);
  // A relative or empty value counts as unset, so data falls back to .local/share and caches to
  // .cache under HOME.
  setenv("XDG_DATA_HOME", "relative/data", 1);
  setenv("XDG_CACHE_HOME", "", 1);
  EXPECT_EQ(Folders::preferences(), "/cfg/TolvType");
  EXPECT_EQ(Folders::applicationSupport(), "/home/someone/.local/share/TolvType");
  EXPECT_EQ(Folders::inputMethods(), "/home/someone/.local/share/TolvType/InputMethods");
  EXPECT_EQ(Folders::userFonts(), "/home/someone/.local/share/fonts");
  EXPECT_EQ(Folders::caches(), "/home/someone/.cache");
  // The paths follow changes made between calls, so they cannot be remembered from the first one.
  unsetenv("XDG_CONFIG_HOME");
  EXPECT_EQ(Folders::preferences(), "/home/someone/.config/TolvType");
  setenv("XDG_DATA_HOME", "/data", 1);
  EXPECT_EQ(Folders::userFonts(), "/data/fonts");
}

TEST_F(FoldersTest, TemporaryFolderIsPrivateAndTightenedWhenLoose) {
  std::string error;
  const auto folder = Folders::temporary(&error);
  ASSERT_TRUE(folder) << error;
  struct stat info {};
  // lstat looks at the entry itself, so a link would not pass for the folder it leads to.
  ASSERT_EQ(lstat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
  // Loosened on purpose: the next call has to accept the existing folder and set it back to 0700.
  chmod(folder->c_str(), 0755);
  ASSERT_TRUE(Folders::temporary(&error)) << error;
  ASSERT_EQ(lstat(folder->c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0700u);
}

TEST_F(FoldersTest, TemporaryFolderRefusesASymbolicLink) {
  const auto base = std::filesystem::path(getenv("HOME")) / "tmp-base";
  std::filesystem::create_directories(base / "elsewhere");
  setenv("XDG_RUNTIME_DIR", base.c_str(), 1);
  // Takes the very name the temporary folder would have. The link leads to a folder of the same
  // user, so checking the owner of its target would not be enough to refuse it.
  std::filesystem::create_directory_symlink(base / "elsewhere",
                                            base / ("TolvType-" + std::to_string(getuid())));
  std::string error;
  EXPECT_FALSE(Folders::temporary(&error));
  EXPECT_NE(error.find("not a folder owned by this user"), std::string::npos) << error;
}

TEST(FoldersStandardised, GivesOneNameForEveryNameOfAFolder) {
  // The process id keeps test programs that run at once out of each other's folder.
  const auto root = std::filesystem::temp_directory_path() / ("standardised-" + std::to_string(getpid()));
  std::filesystem::create_directories(root / "real");
  std::filesystem::create_symlink(root / "real", root / "link");
  EXPECT_EQ(Folders::standardised(root / "link" / "."), root / "real");
  // The link is resolved, "missing/.." cancels out though that folder does not exist, and the
  // final slash goes.
  EXPECT_EQ(Folders::standardised(root / "link" / "missing" / ".." / "again/"), root / "real" / "again");
  EXPECT_EQ(Folders::standardised("/nowhere/a/../b/"), "/nowhere/b");
  std::filesystem::remove_all(root);
}

}  // namespace
}  // namespace tolv::platform
