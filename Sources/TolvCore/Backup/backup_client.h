#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Service/service_raw_response.h"

namespace tolv::core {

// What the cloud backup needs of the service client, for the calls made on
// behalf of one signed-in account session: the service client binds the
// session's identity into each object it hands out, so the backup never
// sees the token.
//
// Every request returns at once and calls its completion exactly once, on
// the caller's thread for failures decided before sending (offline mode, a
// bad address) and on a background thread otherwise.
class BackupClient {
 public:
  using RawResponse = ServiceRawResponse;
  using Headers = std::map<std::string, std::string>;
  using JsonCompletion = std::function<void(Result<nlohmann::json, AiError>)>;
  using RawCompletion = std::function<void(Result<RawResponse, AiError>)>;

  virtual ~BackupClient() = default;

  // GET `path` with the session's token; a 2xx reply's JSON object (empty
  // when the body is not one).
  virtual void get(std::string path, JsonCompletion completion) = 0;
  // `method` on `path` with `body` and `headers`, with the session's token,
  // which is required. 2xx replies succeed.
  virtual void sendRaw(std::string path, std::string method, std::optional<std::string> body, Headers headers,
                       RawCompletion completion) = 0;
  // Runs `operation` synchronously only while the session is still the
  // current one, holding it current until `operation` returns; otherwise
  // the error ("common.cancelled" when the account changed) and
  // `operation` does not run.
  virtual std::optional<AiError> whileCurrent(const std::function<void()>& operation) = 0;
};

}  // namespace tolv::core
