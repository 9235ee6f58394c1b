/*
 * Records each request, runs the optional hook, then completes with the scripted reply before
 * returning. The hook can therefore inspect the request or change `current` before the syncer sees
 * the answer.
 */
#include "TolvCore/tests/Backup/fake_backup_client.h"

namespace tolv::core::testing {

void FakeBackupClient::get(std::string path, JsonCompletion completion) {
  sent.push_back({std::move(path), "GET", std::nullopt, {}});
  if (beforeReply) beforeReply();
  completion(jsonReply(sent.back()));
}

void FakeBackupClient::sendRaw(std::string path, std::string method, std::optional<std::string> body,
                               Headers headers, RawCompletion completion) {
  sent.push_back({std::move(path), std::move(method), std::move(body), std::move(headers)});
  if (beforeReply) beforeReply();
  completion(rawReply(sent.back()));
}

// The operation runs only while `current` is true; otherwise it is skipped and cancellation is
// returned.
std::optional<AiError> FakeBackupClient::whileCurrent(const std::function<void()>& operation) {
  if (!current) return AiError::cancelled();
  operation();
  return std::nullopt;
}

}  // namespace tolv::core::testing
