// The program's word-pack manager is defined with the engine registry whose
// resident engines it loads overlays into.
#include "TolvCore/Packs/word_pack_manager.h"

#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Engine/packs_root.h"
#include "TolvCore/Packs/word_pack_backend_transport.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {

std::shared_ptr<WordPackManager> WordPackManager::shared() {
  // The registry is looked up at each use: its own default preparation asks
  // for this manager while it loads a language.
  static const auto manager = make({
      // The user's own packs folder: the language packs are the bundle's.
      .store = std::make_shared<WordPackStore>(packsRoot()),
      .transport = std::make_shared<WordPackBackendTransport>(BackendClient::shared()),
      .engineLoad = [](Language language, std::string_view id,
                       std::string text) { EngineRegistry::shared()->overlay(language, id, text); },
      .engineUnload =
          [](Language language, std::string_view id) {
            EngineRegistry::shared()->overlay(language, id, std::nullopt);
          },
      .hotwordsEnabled = [] { return ImeSettings::shared()->get(SettingsKey::hotwordsEnabled); },
  });
  return manager;
}

}  // namespace tolv::core
