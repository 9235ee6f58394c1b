// The program's backup syncer reads and writes the user models of the engine
// registry's engines.
#include "TolvCore/Backup/backup_syncer.h"

#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

std::optional<std::string> registrySnapshot(Language language) {
  auto snapshot = EngineRegistry::shared()->withModelEngine(
      language, [](EngineHandle& handle) { return handle.userSnapshot(); });
  return snapshot ? std::move(*snapshot) : std::nullopt;
}

Result<UserModelRestoreOutcome, std::string> registryImport(Language language, const std::string& snapshot,
                                                            bool merge) {
  const auto registry = EngineRegistry::shared();
  const auto outcome = registry->withModelEngine(
      language, [&](EngineHandle& handle) { return handle.importUserSnapshotOutcome(snapshot, merge); });
  if (outcome) return *outcome;
  // The language could not be loaded: say why when the registry knows.
  const auto failure = registry->lastFailure(language);
  return failure ? failure->reason : std::string();
}

}  // namespace

const std::shared_ptr<BackupSyncer>& BackupSyncer::shared() {
  static const auto syncer =
      make(ImeSettings::shared(), PhraseStore::shared(), registrySnapshot, registryImport);
  return syncer;
}

}  // namespace tolv::core
