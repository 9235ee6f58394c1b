#include "TolvCore/Registry/language_preparation.h"

#include <algorithm>

#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Engine/zh_inline_mix.h"
#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/Packs/word_pack_manager.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core::LanguagePreparation {
namespace {

struct Describe {
  std::string operator()(const EngineHandle::UserModelAttachError& error) const { return error.description; }
  std::string operator()(const std::filesystem::filesystem_error& error) const { return error.what(); }
  std::string operator()(const NativeEngineOwner::Failure& failure) const { return failure.detail; }
  std::string operator()(ChineseQueryFailure failure) const { return std::string(rawValue(failure)); }
  std::string operator()(const ChineseInputLoadFailure& failure) const { return failure.detail; }
};

}  // namespace

std::shared_ptr<EngineHandle> openEngine(Language language, const std::filesystem::path& packDirectory,
                                         std::shared_ptr<ChineseInputAssets> chineseInputAssets) {
  return EngineHandle::open(language, packDirectory, /*skipChecksum=*/false, /*allowAuxWrite=*/true,
                            /*lazyBlobs=*/false, std::move(chineseInputAssets));
}

void configureOverlays(EngineHandle& handle) {
  const auto manager = WordPackManager::shared();
  (void)manager->apply(handle, handle.language());
  // Runs in the background. Hotwords it fetches reach the engine through the
  // registry once the language is resident, or from their file at its next
  // load.
  manager->refreshHotwords(handle.language(), false);
}

Result<void, std::string> attachUserModel(EngineHandle& handle, const std::filesystem::path& userModelRoot,
                                          const ImeSettings& settings) {
  std::error_code error;
  std::filesystem::create_directories(userModelRoot, error);
  if (error) return error.message();
  const std::string code(languageCode(handle.language()));
  std::optional<std::filesystem::path> blockList = handle.directory() / (code + "_block.tsv");
  if (!std::filesystem::exists(*blockList, error)) blockList.reset();
  if (auto attached = handle.attachUserModel(userModelRoot / (code + "_user.json"), blockList); !attached) {
    return std::visit(Describe{}, attached.error());
  }
  handle.setIncognito(settings.get(SettingsKey::incognito));
  return {};
}

void applyCandidatePolicy(EngineHandle& handle, const ImeSettings& settings) {
  settings.candidatePolicy(handle.language()).apply(handle);
}

void warmUpInlineMix() { ZhInlineMix::warmUp(); }

Result<std::shared_ptr<ChineseInputAssets>, std::string> openChineseInput(
    const std::filesystem::path& packDirectory, std::uint64_t directoryIdentity,
    const ChineseInputFunctions& functions) {
  // The file must still have the digest it was installed with, which only
  // the installed manifest knows: a digest taken from the file now would
  // accept any file.
  const std::string file(ChineseInputAssets::kAssetFile);
  const auto manifest = PackInstaller::readInstalledManifest(packDirectory);
  if (!manifest) return "中文词包没有可读的安装清单，无法核对 " + file;
  const auto installed = std::find_if(manifest->files.begin(), manifest->files.end(),
                                      [&](const PackInstaller::Manifest::File& entry) { return entry.name == file; });
  if (installed == manifest->files.end()) return "中文词包的安装清单没有记录 " + file;
  auto assets = ChineseInputAssets::open(packDirectory, directoryIdentity, installed->sha256,
                                         manifest->bundledArchiveSha256, functions);
  if (!assets) return std::visit(Describe{}, assets.error());
  return std::move(assets).value();
}

}  // namespace tolv::core::LanguagePreparation
