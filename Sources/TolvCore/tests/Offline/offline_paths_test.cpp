/*
 * Checks where the offline store keeps its folders and how it cleans them, using real files on
 * disk. The fixture gives the running test a folder named after it; the tests build an
 * OfflinePaths below it, plant files, call an operation, then look at the returned error and at
 * what is left. A second root moves only the plain data, while manifest, downloads and marker stay
 * under the first. Cleaning depends on the installed edition and on the marker an earlier call
 * left behind, so the order of calls matters.
 */
#include "TolvCore/Offline/offline_paths.h"

#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"
#include "TolvCore/Offline/offline_manifest.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

// The mask keeps the set-id and sticky bits too, so comparing with owner_all demands exactly 0700.
// A missing path has unknown permissions, which come out as 07777 and match nothing expected here.
fs::perms mode(const fs::path& path) { return fs::status(path).permissions() & fs::perms::mask; }

void touch(const fs::path& file) {
  fs::create_directories(file.parent_path());
  std::ofstream(file) << "x";
}

class OfflinePathsTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::installEdition("full");
    base = platform::Folders::applicationSupport() /
           ::testing::UnitTest::GetInstance()->current_test_info()->name();
    // A run that was killed never reached TearDown, so its leftovers are cleared before the test
    // starts.
    fs::remove_all(base);
  }
  void TearDown() override {
    fs::remove_all(base);
    testing::installEdition("full");
  }

  OfflineManifest manifestWith(std::vector<std::string> features, std::vector<std::string> langs) {
    OfflineManifest manifest;
    manifest.platform = "linux";
    manifest.dialect = "wz";
    manifest.updatedAt = "2025-03-01T08:30:00Z";
    manifest.langs = std::move(langs);
    for (const auto& feature : features) manifest.installed[feature]["m"] = {"00", 1};
    return manifest;
  }

  fs::path base;
};

TEST_F(OfflinePathsTest, LayoutWithOneAndWithTwoRoots) {
  const OfflinePaths same(base / "root");
  EXPECT_EQ(same.cacheRoot(), same.root());
  EXPECT_EQ(same.plainDir(), base / "root" / "plain");
  // With a single root the current and the old plain folder would be the same place, so no legacy
  // folder is reported.
  EXPECT_EQ(same.legacyPlainDir(), std::nullopt);

  const OfflinePaths two(base / "root", base / "cache");
  EXPECT_EQ(two.manifestFile(), base / "root" / "manifest.json");
  EXPECT_EQ(two.downloadsDir(), base / "root" / "downloads");
  EXPECT_EQ(two.plainDir(), base / "cache" / "plain");
  EXPECT_EQ(two.plainFeatureDir(OfflineFeature::ocr), base / "cache" / "plain" / "ocr");
  EXPECT_EQ(two.plainModelDir(OfflineFeature::ocr, "mon_i"), base / "cache" / "plain" / "ocr" / "mon_i");
  EXPECT_EQ(two.legacyPlainDir(), base / "root" / "plain");
  EXPECT_EQ(two.migrationMarker(), base / "root" / "ocr-only-v1");
  // A model name must be one plain path component. An empty name or "." would give the ocr folder
  // itself and ".." the plain folder above it, so these give no path at all.
  for (const char* name : {"", ".", "..", "../tib", "a/b"}) {
    EXPECT_EQ(two.plainModelDir(OfflineFeature::ocr, name), std::nullopt) << name;
  }
}

TEST_F(OfflinePathsTest, DefaultStoreLiesBesideThePacksAndInTheCaches) {
  const auto paths = OfflinePaths::defaultPaths();
  EXPECT_EQ(paths.root(), platform::Folders::applicationSupport() / "tolv");
  EXPECT_EQ(paths.cacheRoot(), platform::Folders::caches() / "TolvType" / "tolv");
  EXPECT_EQ(OfflinePaths::defaultCacheRoot(), paths.cacheRoot());
}

TEST_F(OfflinePathsTest, ModelIsReadyOnlyWithAVisibleEntry) {
  const OfflinePaths paths(base / "root", base / "cache");
  // The dereference needs a name that plainModelDir accepts, which is why ".." below goes to
  // isPlainReady directly.
  const auto folder = [&](const char* model) { return *paths.plainModelDir(OfflineFeature::ocr, model); };
  touch(folder("mon_i") / "model.bin");
  // A hidden file alone does not count, nor does an empty folder or a regular file in the folder's
  // place.
  touch(folder("mon_o") / ".DS_Store");
  fs::create_directories(folder("tib"));
  touch(folder("file"));
  EXPECT_TRUE(paths.isPlainReady(OfflineFeature::ocr, "mon_i"));
  EXPECT_FALSE(paths.isPlainReady(OfflineFeature::ocr, "mon_o"));
  EXPECT_FALSE(paths.isPlainReady(OfflineFeature::ocr, "tib"));
  EXPECT_FALSE(paths.isPlainReady(OfflineFeature::ocr, "missing"));
  EXPECT_FALSE(paths.isPlainReady(OfflineFeature::ocr, "file"));
  EXPECT_FALSE(paths.isPlainReady(OfflineFeature::ocr, ".."));
}

TEST_F(OfflinePathsTest, EnsureDirectoriesMakesThePlainFolderPrivate) {
  const OfflinePaths paths(base / "root", base / "cache");
  fs::create_directories(paths.plainDir());
  // The folder exists with 0755 beforehand, so creating it privately is not enough:
  // ensureDirectories must also tighten one that is already there.
  fs::permissions(paths.plainDir(), fs::perms(0755));
  ASSERT_EQ(paths.ensureDirectories(), std::nullopt);
  EXPECT_TRUE(fs::is_directory(paths.downloadsDir()));
  EXPECT_EQ(mode(paths.plainDir()), fs::perms::owner_all);

  const OfflinePaths fresh(base / "root2", base / "cache2");
  ASSERT_EQ(fresh.ensurePlainDirectory(), std::nullopt);
  EXPECT_EQ(mode(fresh.plainDir()), fs::perms::owner_all);
}

TEST_F(OfflinePathsTest, EnsureDirectoriesReportsTheFolderItCannotMake) {
  touch(base / "file");
  // The parent of this root is a regular file, so creation fails at the root itself, and the error
  // names that path.
  const OfflinePaths paths(base / "file" / "root");
  const auto error = paths.ensureDirectories();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, OfflineStoreError::Kind::fileSystem);
  EXPECT_EQ(error->path, base / "file" / "root");

  const OfflinePaths plainIsAFile(base / "root", base / "cache");
  touch(plainIsAFile.plainDir());
  ASSERT_TRUE(plainIsAFile.ensurePlainDirectory());
}

TEST_F(OfflinePathsTest, RemoveRetiredModelsCleansFoldersAndManifest) {
  struct Case {
    const char* edition;
    std::vector<std::string> langs;
  };
  // The manifest starts with bo, ug and mvf. The full edition drops ug; the mongolian one drops bo
  // as well and leaves mvf alone. The remaining order is kept.
  const Case cases[] = {{"full", {"bo", "mvf"}}, {"mongolian", {"mvf"}}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    testing::installEdition(c.edition);
    fs::remove_all(base);
    const OfflinePaths paths(base / "root", base / "cache");
    touch(base / "root" / "pkg" / "data" / "asr-data" / "model.bin");
    touch(paths.plainDir() / "nmt" / "model.bin");
    touch(paths.plainDir() / "ocr" / "mon_i" / "model.bin");
    ASSERT_EQ(manifestWith({"ocr", "asr", "nmt"}, {"bo", "ug", "mvf"}).save(paths.manifestFile()),
              std::nullopt);

    ASSERT_EQ(paths.removeRetiredModels(), std::nullopt);
    EXPECT_FALSE(fs::exists(base / "root" / "pkg" / "data" / "asr-data"));
    EXPECT_FALSE(fs::exists(paths.plainDir() / "nmt"));
    EXPECT_TRUE(paths.isPlainReady(OfflineFeature::ocr, "mon_i"));
    const auto manifest = OfflineManifest::load(paths.manifestFile());
    ASSERT_TRUE(manifest);
    EXPECT_EQ(manifest->installed.size(), 1U);
    EXPECT_TRUE(manifest->installed.contains("ocr"));
    EXPECT_EQ(manifest->langs, c.langs);
  }
}

TEST_F(OfflinePathsTest, DownloadsAreDiscardedOnlyBeforeTheMarker) {
  const OfflinePaths paths(base / "root", base / "cache");
  touch(paths.downloadsDir() / "pkg.zip.part");
  ASSERT_EQ(paths.removeRetiredModels(), std::nullopt);
  EXPECT_TRUE(fs::is_directory(paths.downloadsDir()));
  EXPECT_TRUE(fs::is_empty(paths.downloadsDir()));
  EXPECT_TRUE(fs::exists(paths.migrationMarker()));
  EXPECT_EQ(fs::file_size(paths.migrationMarker()), 0U);

  // The marker from the first call now exists, so the same partial file survives the second.
  touch(paths.downloadsDir() / "pkg.zip.part");
  ASSERT_EQ(paths.removeRetiredModels(), std::nullopt);
  EXPECT_TRUE(fs::exists(paths.downloadsDir() / "pkg.zip.part"));
}

TEST_F(OfflinePathsTest, RemoveRetiredModelsWithoutOrWithABrokenManifest) {
  const OfflinePaths paths(base / "root", base / "cache");
  ASSERT_EQ(paths.removeRetiredModels(), std::nullopt);
  EXPECT_TRUE(fs::exists(paths.migrationMarker()));
  EXPECT_FALSE(fs::exists(paths.manifestFile()));

  // A broken manifest stops neither the folder cleanup nor the success of the call, and it is kept
  // byte for byte rather than rewritten.
  std::ofstream(paths.manifestFile()) << R"({"version": 0})";
  touch(paths.plainDir() / "asr" / "x");
  ASSERT_EQ(paths.removeRetiredModels(), std::nullopt);
  EXPECT_FALSE(fs::exists(paths.plainDir() / "asr"));
  std::ifstream stream(paths.manifestFile());
  EXPECT_EQ(std::string(std::istreambuf_iterator<char>(stream), {}), R"({"version": 0})");
}

TEST_F(OfflinePathsTest, RemoveRetiredModelsReportsAFolderItCannotMake) {
  // A regular file takes the root's place, so the downloads folder cannot be created below it, and
  // the error names that folder, not the root.
  touch(base / "root");
  const OfflinePaths paths(base / "root", base / "cache");
  const auto error = paths.removeRetiredModels();
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, OfflineStoreError::Kind::fileSystem);
  EXPECT_EQ(error->path, paths.downloadsDir());
}

}  // namespace
}  // namespace tolv::core
