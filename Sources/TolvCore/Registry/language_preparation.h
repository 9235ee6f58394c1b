#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Engine/chinese_input_assets.h"

namespace tolv::core {

class EngineHandle;
class ImeSettings;

// What is done to one language's pack directory and to its freshly opened
// engine while the engine registry loads it, on the language's loader queue.
// openEngine, configureOverlays and openChineseInput are the registry's
// default collaborators; failures come back as their description, which the
// registry records for the language.
namespace LanguagePreparation {

// The engine of the pack directory, checksum verified, allowed to write its
// missing caches, blobs read at once; null when the engine library refused.
std::shared_ptr<EngineHandle> openEngine(Language language, const std::filesystem::path& packDirectory,
                                         std::shared_ptr<ChineseInputAssets> chineseInputAssets);

// Loads the enabled word packs and, when switched on, the hotwords into the
// engine, waiting for each; what cannot be read or is refused is skipped.
// Then refreshes the hotwords in the background.
void configureOverlays(EngineHandle& handle);

// A learned-word file the engine refused. It is moved aside, never deleted,
// so that the language opens with an empty model that its next save writes
// anew.
struct RefusedUserModel {
  std::filesystem::path file;
  std::string reason;
  // Where the file went; none when it could not be moved, and then the
  // language learns nothing until it next loads, leaving the file as it is.
  std::optional<std::filesystem::path> aside;
};

// "<code>_user.json" in `userModelRoot`.
std::filesystem::path userModelFile(const std::filesystem::path& userModelRoot, Language language);
// The language's learned-word files that loads moved aside, by name.
std::vector<std::filesystem::path> setAsideUserModels(const std::filesystem::path& userModelRoot,
                                                      Language language);

// Whether the language's user model file is so large that the language
// serves first and reads it after: reading it would hold up the first key.
bool readsUserModelLater(const std::filesystem::path& userModelRoot, Language language);

// Attaches no user model, only the pack's block list: the language serves
// and learns nothing while its model is read for a later engine.
Result<void, std::string> attachNoUserModel(EngineHandle& handle);

// Attaches the user model file in `userModelRoot` (created when missing) with
// the pack's block list "<code>_block.tsv" when there is one, then sends the
// incognito setting. A file the engine refuses is moved aside and told.
Result<std::optional<RefusedUserModel>, std::string> attachUserModel(EngineHandle& handle,
                                                                     const std::filesystem::path& userModelRoot,
                                                                     const ImeSettings& settings);

// Queues the settings' candidate policy on the engine.
void applyCandidatePolicy(EngineHandle& handle, const ImeSettings& settings);

// Builds the engine's inline-mix tables before the first keystroke needs them.
void warmUpInlineMix();

// Opens "zh_input_preview.bin" of the zh pack directory, which must still
// have the digest the installed manifest recorded for it, identified by
// that digest and the pack file the manifest names. A directory without a
// manifest, or one that does not list the file, has nothing to check the
// file against and is refused.
Result<std::shared_ptr<ChineseInputAssets>, std::string> openChineseInput(
    const std::filesystem::path& packDirectory, std::uint64_t directoryIdentity,
    const ChineseInputFunctions& functions = ChineseInputFunctions::engine());

}  // namespace LanguagePreparation

}  // namespace tolv::core
