#pragma once

#include <memory>

#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Backup/backup_client.h"

namespace tolv::core {

class BackendClient;

// The backup's calls over the service client on behalf of one signed-in
// session: its token goes along, replies that come after the session changed
// are discarded as cancelled, and follow-up work runs only while it is still
// the current session.
class BackendBackupClient final : public BackupClient {
 public:
  BackendBackupClient(std::shared_ptr<BackendClient> client, AccountSessionIdentity identity);

  void get(std::string path, JsonCompletion completion) override;
  void sendRaw(std::string path, std::string method, std::optional<std::string> body, Headers headers,
               RawCompletion completion) override;
  std::optional<AiError> whileCurrent(const std::function<void()>& operation) override;

 private:
  std::shared_ptr<BackendClient> client_;
  AccountSessionIdentity identity_;
};

}  // namespace tolv::core
