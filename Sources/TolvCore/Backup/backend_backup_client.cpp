/*
 * Forwards backup requests to the shared service client, adding the token and identity of the
 * session given at construction. That identity goes with each request and each whileCurrent call,
 * so the client can compare it with the session then in force.
 */
#include "TolvCore/Backup/backend_backup_client.h"

#include <iterator>
#include <utility>

#include "TolvCore/Backend/backend_client.h"

namespace tolv::core {

BackendBackupClient::BackendBackupClient(std::shared_ptr<BackendClient> client, AccountSessionIdentity identity)
    : client_(std::move(client)), identity_(std::move(identity)) {}

void BackendBackupClient::get(std::string path, JsonCompletion completion) {
  client_->get(path, true, identity_.token(), identity_, std::move(completion));
}

void BackendBackupClient::sendRaw(std::string path, std::string method, std::optional<std::string> body,
                                  Headers headers, RawCompletion completion) {
  // The two header containers differ in type, so the entries are moved across; map keys are const
  // and are therefore copied, while the values really move.
  BackendClient::Headers fields(std::make_move_iterator(headers.begin()), std::make_move_iterator(headers.end()));
  client_->sendRaw(path, std::move(method), std::move(body), std::move(fields), identity_.token(), identity_, {},
                   std::move(completion));
}

// The wrapped operation reports success whenever it returns, so an error here comes from the
// client's session check.
std::optional<AiError> BackendBackupClient::whileCurrent(const std::function<void()>& operation) {
  auto outcome = client_->withCurrentAuthorization(identity_, [&]() -> Result<void, AiError> {
    operation();
    return {};
  });
  if (!outcome) return outcome.takeError();
  return std::nullopt;
}

}  // namespace tolv::core
