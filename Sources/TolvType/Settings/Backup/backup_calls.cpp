/*
 * Ties every cloud-backup call to the account it is made for. `over` fills the function members
 * with lambdas that wrap the given identity in a new client and forward to the syncer, so calls
 * for different accounts never share a session object.
 */
#include "TolvType/Settings/Backup/backup_calls.h"

#include <utility>

#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Backup/backend_backup_client.h"

namespace tolv::app {

BackupCalls BackupCalls::over(std::shared_ptr<Syncer> syncer, std::shared_ptr<core::BackendClient> backend) {
  // The lambdas copy this helper and the syncer pointer, which keeps syncer and backend alive as
  // long as any copy of the calls exists.
  const auto session = [backend](const Identity& identity) -> Syncer::Session {
    return std::make_shared<core::BackendBackupClient>(backend, identity);
  };
  BackupCalls calls;
  calls.list = [syncer, session](const Identity& identity, auto completion) {
    syncer->list(session(identity), std::move(completion));
  };
  calls.upload = [syncer, session](core::Language language, const Identity& identity, auto completion) {
    syncer->upload(language, session(identity), std::move(completion));
  };
  calls.restore = [syncer, session](core::Language language, RestoreOptions options, const Identity& identity,
                                    auto completion) {
    // Three booleans in a row: the order must match the syncer's parameters, since the compiler
    // would accept them swapped.
    syncer->restore(language, options.mergeUserModel, options.restoreSettings, options.restorePhrases,
                    session(identity), std::move(completion));
  };
  calls.history = [syncer, session](core::Language language, const Identity& identity, auto completion) {
    syncer->history(language, session(identity), std::move(completion));
  };
  calls.remove = [syncer, session](core::Language language, const Identity& identity, auto completion) {
    syncer->deleteBackup(language, session(identity), std::move(completion));
  };
  return calls;
}

BackupCalls BackupCalls::standard() { return over(Syncer::shared(), core::BackendClient::shared()); }

}  // namespace tolv::app
