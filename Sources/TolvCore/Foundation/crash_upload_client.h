#pragma once

#include <functional>
#include <optional>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolv::core {

// What the crash upload needs of the service client: one JSON POST. The
// service client implements it.
class CrashUploadClient {
 public:
  // The reply's JSON object for a 2xx reply whose body is one; none for every
  // failure (refused at once, transport, status, unreadable body).
  using Completion = std::function<void(std::optional<nlohmann::json> reply)>;

  virtual ~CrashUploadClient() = default;

  // Posts `body` to `path` under the service's base address, with the
  // signed-in account's token when `authorized`. Returns at once; calls
  // `completion` exactly once, on any thread.
  virtual void post(std::string_view path, nlohmann::json body, bool authorized, Completion completion) = 0;
};

}  // namespace tolv::core
