#include "TolvCore/Registry/language_preparation.h"

#include <algorithm>

#include "Platform/Files/file_writing.h"
#include "TolvCore/Engine/chinese_input_assets.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Engine/zh_inline_mix.h"
#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/Packs/word_pack_manager.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core::LanguagePreparation {
namespace {

// What a set-aside learned-word file's name adds: "zh_user.json.corrupt",
// then ".corrupt.2" and on.
constexpr std::string_view kSetAsideSuffix = "corrupt";
// A learned-word file above this takes a few hundred milliseconds to read on
// a busy machine, twice over (the model and its owner's check of the file).
constexpr std::uintmax_t kReadAtOnceBytes = std::uintmax_t{1} << 20;

std::optional<std::filesystem::path> blockListOf(const EngineHandle& handle) {
  std::error_code error;
  auto blockList = handle.directory() / (std::string(languageCode(handle.language())) + "_block.tsv");
  if (!std::filesystem::exists(blockList, error)) return std::nullopt;
  return blockList;
}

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

std::filesystem::path userModelFile(const std::filesystem::path& userModelRoot, Language language) {
  return userModelRoot / (std::string(languageCode(language)) + "_user.json");
}

std::vector<std::filesystem::path> setAsideUserModels(const std::filesystem::path& userModelRoot,
                                                      Language language) {
  const std::string prefix = userModelFile(userModelRoot, language).filename().string() + "." +
                             std::string(kSetAsideSuffix);
  std::vector<std::filesystem::path> found;
  std::error_code error;
  for (std::filesystem::directory_iterator entry(userModelRoot, error), end; !error && entry != end;
       entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name == prefix || name.starts_with(prefix + ".")) found.push_back(entry->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

bool readsUserModelLater(const std::filesystem::path& userModelRoot, Language language) {
  std::error_code error;
  const auto size = std::filesystem::file_size(userModelFile(userModelRoot, language), error);
  return !error && size > kReadAtOnceBytes;
}

Result<void, std::string> attachNoUserModel(EngineHandle& handle) {
  if (auto attached = handle.attachUserModel(std::nullopt, blockListOf(handle)); !attached)
    return std::visit(Describe{}, attached.error());
  return {};
}

Result<std::optional<RefusedUserModel>, std::string> attachUserModel(EngineHandle& handle,
                                                                     const std::filesystem::path& userModelRoot,
                                                                     const ImeSettings& settings) {
  std::error_code error;
  std::filesystem::create_directories(userModelRoot, error);
  if (error) return error.message();
  const auto blockList = blockListOf(handle);
  const auto file = userModelFile(userModelRoot, handle.language());
  auto attached = handle.attachUserModel(file, blockList);
  std::optional<RefusedUserModel> refused;
  if (!attached) {
    // Only the file itself can be set aside: without it the engine starts an
    // empty model, where every later load would fail the same way.
    const auto* model = std::get_if<EngineHandle::UserModelAttachError>(&attached.error());
    if (model == nullptr || !std::filesystem::exists(std::filesystem::symlink_status(file, error)))
      return std::visit(Describe{}, attached.error());
    refused = RefusedUserModel{file, model->description, platform::moveAside(file, kSetAsideSuffix)};
    // Where the file could not be moved, the model has no file: nothing is
    // written over it.
    attached = handle.attachUserModel(refused->aside ? std::optional(file) : std::nullopt, blockList);
    if (!attached) return std::visit(Describe{}, attached.error());
  }
  handle.setIncognito(settings.get(SettingsKey::incognito));
  return refused;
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
