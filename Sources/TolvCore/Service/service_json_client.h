#pragma once

#include <functional>
#include <string_view>
#include <variant>

#include <nlohmann/json.hpp>

#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

// The answer of a JSON request with a 2xx status.
struct ServiceJsonResponse {
  int statusCode = 0;
  // The reply body when it is a JSON object; an empty object otherwise.
  nlohmann::json json = nlohmann::json::object();
};

// What a service call needs of the service client for one account session:
// one JSON POST, authorised with that session's token when asked. The backend
// client implements it, bound to the session it is made for.
class ServiceJsonClient {
 public:
  using Completion = std::function<void(std::variant<ServiceJsonResponse, AiError> result)>;

  virtual ~ServiceJsonClient() = default;

  // Posts `body` to `path` under the service's base address. Returns at once;
  // calls `completion` exactly once: at once on the calling thread when the
  // call is refused before sending (offline mode "offline.blocked", no valid
  // address "ai.err.server"), otherwise later on the client's delivery thread,
  // with the response of a 2xx reply or the client's error.
  virtual void postJSON(std::string_view path, nlohmann::json body, bool authorized,
                        Completion completion) = 0;
};

}  // namespace tolv::core
