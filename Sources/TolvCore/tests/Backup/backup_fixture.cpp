/*
 * Builds the backup syncer under test from fakes and wraps its callback calls as plain return
 * values. Snapshots and imports go through fixture members, so a test can change those members
 * after SetUp. The wrappers rely on the fake client completing before the call returns.
 */
#include "TolvCore/tests/Backup/backup_fixture.h"

#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core::testing {

void BackupTest::SetUp() {
  PhraseStoreTest::SetUp();
  installEdition("full");
  settings = std::make_shared<ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"), true,
                                           &settingsCenter);
  snapshots = [](Language language) {
    return std::optional<std::string>("MODEL " + std::string(languageCode(language)));
  };
  // The lambda looks up `snapshots` at each call instead of copying it, so a test that assigns a
  // new provider later is still heard.
  syncer = BackupSyncer::make(
      settings, *store, [this](Language language) { return snapshots(language); },
      [this](Language language, const std::string& snapshot,
             bool merge) -> Result<UserModelRestoreOutcome, std::string> {
        // Recorded before the failure check, so a failing import also appears in `imports`.
        imports.push_back(std::string(languageCode(language)) + (merge ? " merge " : " replace ") + snapshot);
        if (importFailure) return *importFailure;
        return importOutcome;
      });
}

std::optional<Result<BackupSyncer::UploadResult, AiError>> BackupTest::upload(Language language) {
  std::optional<Result<BackupSyncer::UploadResult, AiError>> outcome;
  // The callback writes to a local by reference, so it must run before this returns. An empty
  // result means it never ran.
  syncer->upload(language, client, [&](auto result) { outcome = std::move(result); });
  return outcome;
}

std::optional<Result<BackupSyncer::RestoreResult, AiError>> BackupTest::restore(Language language, bool merge,
                                                                                bool restoreSettings,
                                                                                bool restorePhrases) {
  std::optional<Result<BackupSyncer::RestoreResult, AiError>> outcome;
  syncer->restore(language, merge, restoreSettings, restorePhrases, client,
                  [&](auto result) { outcome = std::move(result); });
  return outcome;
}

}  // namespace tolv::core::testing
