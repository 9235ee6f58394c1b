// The preparation of a language: the user model's place on a folder the build
// makes, and the identity of a Chinese asset file, its digest checked by
// sha256sum.
#include "TolvCore/Registry/language_preparation.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Platform/user_defaults.h"
#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/LanguagePacks/pack_fixture.h"
#include "TolvCore/tests/Registry/fake_chinese_input.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

const fs::path kLangdata = TOLV_TEST_LANGDATA;

std::uint64_t fileNumber(const fs::path& folder) {
  struct stat status {};
  return ::stat(folder.c_str(), &status) == 0 ? status.st_ino : 0;
}

class LanguagePreparationTest : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_TRUE(scratch.isValid());
    root = fs::path(scratch.path().toStdString());
  }

  // A pack directory whose files link to the built folder's.
  fs::path linkPack(std::string_view code) {
    if (!fs::exists(kLangdata / code)) return {};
    const fs::path directory = root / "packs" / code;
    fs::create_directories(directory);
    for (const auto& entry : fs::directory_iterator(kLangdata / code)) {
      fs::create_symlink(entry.path(), directory / entry.path().filename());
    }
    return directory;
  }

  QTemporaryDir scratch;
  fs::path root;
};

TEST_F(LanguagePreparationTest, TheUserModelLivesInItsRootWhichIsMadeOnFirstUse) {
  const fs::path pack = linkPack("latin");
  if (pack.empty()) GTEST_SKIP() << "the latin folder was not built";
  ImeSettings settings(platform::UserDefaults::atFile(root / "defaults.json"), false);
  const auto handle = LanguagePreparation::openEngine(Language::latin, pack, nullptr);
  ASSERT_NE(handle, nullptr) << EngineHandle::lastError().value_or("");
  EXPECT_EQ(handle->loadFlags(), EngineHandle::kAllowAuxWrite);

  const fs::path userRoot = root / "state" / "user";
  ASSERT_TRUE(LanguagePreparation::attachUserModel(*handle, userRoot, settings));
  const std::string words[] = {"zyzzyva"};
  handle->learn(words);
  EXPECT_TRUE(handle->saveUserModel());
  EXPECT_TRUE(fs::is_regular_file(userRoot / "latin_user.json"));

  // Once the engine has its owner, a second attach is refused with the
  // handle's reason.
  const auto again = LanguagePreparation::attachUserModel(*handle, userRoot, settings);
  ASSERT_FALSE(again);
  EXPECT_EQ(again.error(), "用户模型只能在引擎加载期挂载");
  handle->close();
}

TEST_F(LanguagePreparationTest, ChineseAssetsAreIdentifiedByTheirFileAndTheInstalledPack) {
  const fs::path pack = root / "packs" / "zh";
  fs::create_directories(pack);
  const fs::path assetFile = pack / ChineseInputAssets::kAssetFile;
  const auto& library = testing::fakeChineseInput();

  const auto missing = LanguagePreparation::openChineseInput(pack, fileNumber(pack), library);
  ASSERT_FALSE(missing) << "no asset file";
  EXPECT_EQ(missing.error(), std::make_error_code(std::errc::no_such_file_or_directory).message());

  std::ofstream(assetFile) << "assets";
  const std::string digest = testing::sha256sum(assetFile);
  const auto withoutManifest = LanguagePreparation::openChineseInput(pack, fileNumber(pack), library);
  ASSERT_TRUE(withoutManifest) << withoutManifest.error();
  EXPECT_EQ((*withoutManifest)->identity().installedSHA256, digest);
  EXPECT_EQ((*withoutManifest)->identity().archiveSHA256, std::nullopt);
  EXPECT_EQ((*withoutManifest)->identity().directoryIdentity, fileNumber(pack));

  const PackInstaller::Manifest manifest{
      .lang = "zh", .version = "1", .builtAt = 1, .files = {}, .bundledArchiveSha256 = std::string(64, 'b')};
  ASSERT_TRUE(PackInstaller::writeInstalledManifest(manifest, pack));
  const auto withManifest = LanguagePreparation::openChineseInput(pack, fileNumber(pack), library);
  ASSERT_TRUE(withManifest) << withManifest.error();
  EXPECT_EQ((*withManifest)->identity().installedSHA256, digest);
  EXPECT_EQ((*withManifest)->identity().archiveSHA256, std::string(64, 'b'));
}

}  // namespace
}  // namespace tolv::core
