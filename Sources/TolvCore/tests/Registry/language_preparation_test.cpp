// The preparation of a language: the user model's place on a folder the build
// makes, learned-word files the engine refuses, and the identity of a Chinese
// asset file, its digest checked by sha256sum.
#include "TolvCore/Registry/language_preparation.h"

#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <vector>

#include <QStringList>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include "Platform/Files/file_reading.h"
#include "Platform/Settings/user_defaults.h"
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

// What a full disk, a copy from another machine or another program leave in
// place of a learned-word file. The engine refuses each; the language opens
// all the same, with an empty model that the next save writes anew, and the
// refused file is kept beside it under the next free name.
TEST_F(LanguagePreparationTest, ALearnedFileTheEngineRefusesIsSetAsideAndTheNextSaveWritesAGoodOne) {
  const fs::path pack = linkPack("latin");
  if (pack.empty()) GTEST_SKIP() << "the latin folder was not built";
  ImeSettings settings(platform::UserDefaults::atFile(root / "defaults.json"), false);
  const fs::path userRoot = root / "user";
  const fs::path file = userRoot / "latin_user.json";
  const std::string good = R"({"v": 1, "lang": "latin", "n": 1, "uni": {"zyzzyva": 1}, "bi": {}})";
  struct Damage {
    const char* name;
    std::string bytes;
    const char* reason;
  };
  const Damage damages[] = {
      {"empty", "", "invalid model JSON"},
      {"not JSON", "not json", "invalid model JSON"},
      {"trailing garbage", good + "}garbage", "invalid model JSON"},
      {"another language's", R"({"v": 1, "lang": "zh", "n": 1, "uni": {"你好": 1}, "bi": {}})",
       "model language mismatch"},
      {"counts summing to infinity", R"({"v": 1, "lang": "latin", "n": 2, "uni": {"a": 1e308, "b": 1e308}, "bi": {}})",
       "model count total is not finite"},
  };
  std::vector<fs::path> asides;
  for (const Damage& damage : damages) {
    SCOPED_TRACE(damage.name);
    fs::create_directories(userRoot);
    std::ofstream(file, std::ios::binary) << damage.bytes;
    const auto handle = LanguagePreparation::openEngine(Language::latin, pack, nullptr);
    ASSERT_NE(handle, nullptr);
    const auto attached = LanguagePreparation::attachUserModel(*handle, userRoot, settings);
    ASSERT_TRUE(attached) << attached.error();
    ASSERT_TRUE(attached.value().has_value());
    const auto& refused = *attached.value();
    EXPECT_EQ(refused.file, file);
    EXPECT_NE(refused.reason.find(damage.reason), std::string::npos) << refused.reason;
    ASSERT_TRUE(refused.aside.has_value());
    asides.push_back(*refused.aside);
    EXPECT_EQ(platform::readFile(*refused.aside), damage.bytes);
    EXPECT_FALSE(fs::exists(file));

    const std::string words[] = {"zyzzyva"};
    handle->learn(words);
    EXPECT_TRUE(handle->saveUserModel());
    EXPECT_EQ(EngineHandle::userModelRefusal(Language::latin, file), std::nullopt);
    EXPECT_NE(platform::readFile(file).value_or("").find("zyzzyva"), std::string::npos);
    handle->close();
    fs::remove(file);
  }
  EXPECT_EQ(asides.front(), userRoot / "latin_user.json.corrupt");
  EXPECT_EQ(asides.back(), userRoot / "latin_user.json.corrupt.5");
  EXPECT_EQ(LanguagePreparation::setAsideUserModels(userRoot, Language::latin), asides);
  EXPECT_TRUE(LanguagePreparation::setAsideUserModels(userRoot, Language::mnCyrl).empty());

  // A file the engine reads stays where it is.
  std::ofstream(file, std::ios::binary) << good;
  const auto handle = LanguagePreparation::openEngine(Language::latin, pack, nullptr);
  ASSERT_NE(handle, nullptr);
  const auto attached = LanguagePreparation::attachUserModel(*handle, userRoot, settings);
  ASSERT_TRUE(attached);
  EXPECT_FALSE(attached.value().has_value());
  EXPECT_EQ(platform::readFile(file), good);
  handle->close();
}

TEST_F(LanguagePreparationTest, ChineseAssetsAreCheckedAgainstTheDigestTheInstallRecorded) {
  const fs::path pack = root / "packs" / "zh";
  fs::create_directories(pack);
  const fs::path assetFile = pack / ChineseInputAssets::kAssetFile;
  const auto& library = testing::fakeChineseInput();
  std::ofstream(assetFile) << "assets";
  const std::string digest = testing::sha256sum(assetFile);

  // Without the record of the install there is nothing to check the file
  // against: a digest taken from the file now would accept any file.
  const auto withoutManifest = LanguagePreparation::openChineseInput(pack, fileNumber(pack), library);
  ASSERT_FALSE(withoutManifest);
  EXPECT_EQ(withoutManifest.error(), "中文词包没有可读的安装清单，无法核对 zh_input_preview.bin");

  PackInstaller::Manifest manifest{.lang = "zh", .version = "1", .builtAt = 1,
                                   .files = {{"zh.imlx", 1, std::string(64, 'e')}},
                                   .bundledArchiveSha256 = std::string(64, 'b')};
  ASSERT_TRUE(PackInstaller::writeInstalledManifest(manifest, pack));
  const auto unlisted = LanguagePreparation::openChineseInput(pack, fileNumber(pack), library);
  ASSERT_FALSE(unlisted);
  EXPECT_EQ(unlisted.error(), "中文词包的安装清单没有记录 zh_input_preview.bin");

  // The digest is the recorded one, whatever the file holds now; the engine
  // library compares them.
  const std::string recorded(64, 'd');
  manifest.files.push_back({std::string(ChineseInputAssets::kAssetFile), 6, recorded});
  ASSERT_TRUE(PackInstaller::writeInstalledManifest(manifest, pack));
  const auto listed = LanguagePreparation::openChineseInput(pack, fileNumber(pack), library);
  ASSERT_TRUE(listed) << listed.error();
  EXPECT_EQ((*listed)->identity().installedSHA256, recorded);
  EXPECT_NE((*listed)->identity().installedSHA256, digest);
  EXPECT_EQ((*listed)->identity().archiveSHA256, std::string(64, 'b'));
  EXPECT_EQ((*listed)->identity().directoryIdentity, fileNumber(pack));
}

}  // namespace
}  // namespace tolv::core
