#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Backup/backup_syncer.h"
#include "TolvCore/tests/Backup/fake_backup_client.h"
#include "TolvCore/tests/Phrases/phrase_fixture.h"

namespace tolv::core::testing {

// A syncer over a phrase store and settings of its own, a fake service
// client, a snapshot source answering "MODEL <code>" and an importer that
// records what it is given.
class BackupTest : public PhraseStoreTest {
 protected:
  void SetUp() override;

  std::optional<Result<BackupSyncer::UploadResult, AiError>> upload(Language language = Language::zh);
  std::optional<Result<BackupSyncer::RestoreResult, AiError>> restore(Language language, bool merge,
                                                                      bool restoreSettings,
                                                                      bool restorePhrases);

  platform::NotificationCenter settingsCenter;
  std::shared_ptr<ImeSettings> settings;
  std::shared_ptr<FakeBackupClient> client = std::make_shared<FakeBackupClient>();
  std::shared_ptr<BackupSyncer> syncer;
  BackupSyncer::SnapshotProvider snapshots;
  // "<code> merge|replace <snapshot>" per import.
  std::vector<std::string> imports;
  UserModelRestoreOutcome importOutcome =
      UserModelRestoreOutcome::restoredWith(ModelCommitDurability::durable);
  // When set, the importer fails with this description.
  std::optional<std::string> importFailure;
};

}  // namespace tolv::core::testing
