#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "TolvCore/Backup/backup_client.h"

namespace tolv::core::testing {

// Answers every request at once, on the caller's thread, with the reply the
// test scripts, and records what was sent. `current` says whether the bound
// session is still the signed-in one.
class FakeBackupClient : public BackupClient {
 public:
  struct Sent {
    std::string path;
    std::string method;
    std::optional<std::string> body;
    Headers headers;
  };

  void get(std::string path, JsonCompletion completion) override;
  void sendRaw(std::string path, std::string method, std::optional<std::string> body, Headers headers,
               RawCompletion completion) override;
  std::optional<AiError> whileCurrent(const std::function<void()>& operation) override;

  std::vector<Sent> sent;
  bool current = true;
  // Runs after a request is sent and before its reply arrives.
  std::function<void()> beforeReply;
  std::function<Result<nlohmann::json, AiError>(const Sent&)> jsonReply = [](const Sent&) {
    return Result<nlohmann::json, AiError>(nlohmann::json::object());
  };
  std::function<Result<RawResponse, AiError>(const Sent&)> rawReply = [](const Sent&) {
    return Result<RawResponse, AiError>(RawResponse{200, "{}", {}});
  };
};

}  // namespace tolv::core::testing
