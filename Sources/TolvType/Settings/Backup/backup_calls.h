#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Backup/backup_syncer.h"
#include "TolvCore/Base/language.h"

namespace tolv::core {
class BackendClient;
}  // namespace tolv::core

namespace tolv::app {

// The cloud-backup calls of the backup section and of the weekly backup, each
// made on behalf of one signed-in session: the service client refuses a call,
// or discards its reply, once that session is no longer the current one.
// Completions may run on any thread, also at once inside the call.
struct BackupCalls {
  using Identity = core::AccountSessionIdentity;
  using Syncer = core::BackupSyncer;
  template <class T>
  using Completion = Syncer::Completion<T>;

  struct RestoreOptions {
    bool mergeUserModel = true;
    bool restoreSettings = true;
    bool restorePhrases = true;
  };

  std::function<void(const Identity&, Completion<std::vector<Syncer::CloudBackup>>)> list;
  std::function<void(core::Language, const Identity&, Completion<Syncer::UploadResult>)> upload;
  std::function<void(core::Language, RestoreOptions, const Identity&, Completion<Syncer::RestoreResult>)>
      restore;
  std::function<void(core::Language, const Identity&, Completion<std::vector<Syncer::HistoryItem>>)> history;
  std::function<void(core::Language, const Identity&, Completion<void>)> remove;

  // Through `syncer` over `backend`.
  static BackupCalls over(std::shared_ptr<Syncer> syncer, std::shared_ptr<core::BackendClient> backend);
  // Through the program's syncer and service client.
  static BackupCalls standard();
};

}  // namespace tolv::app
