#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "TolvCore/Offline/offline_feature.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::core {

class ServiceJsonClient;

// The service's answer to a package request: the package can be downloaded
// now, or it is still being built.
struct OfflinePackageURLResult {
  struct Ready {
    std::string downloadUrl;
    std::string sha256;  // lower case; checked by the downloader
    std::int64_t sizeBytes = 0;
    std::string fileName;  // one plain file name, never a path
    std::string version;
    std::optional<std::string> expiresAt;
    std::int64_t ttlSeconds = 3600;
    std::vector<std::string> features;
    std::vector<std::string> languages;
    std::vector<std::string> requestedLanguages;
    std::map<std::string, std::vector<std::string>> unsupported;

    bool operator==(const Ready&) const = default;
  };
  struct Building {
    std::int64_t retryAfterSeconds = 10;  // never below 2

    bool operator==(const Building&) const = default;
  };

  std::variant<Ready, Building> value;

  // Reads a 2xx reply: "building" (or HTTP 202) gives Building; any other
  // status gives Ready, read from the member "package" when it is an object,
  // else from the top level. None when the download address, digest, size or
  // file name is missing or unusable.
  static std::optional<OfflinePackageURLResult> fromReply(const nlohmann::json& object, int statusCode);

  bool operator==(const OfflinePackageURLResult&) const = default;
};

// The request for the address of an offline model package, made for one
// account session through that session's service client.
class OfflineApi {
 public:
  static constexpr std::string_view kPackagePath = "/api/v1/offline/package/url";

  using Completion = std::function<void(std::variant<OfflinePackageURLResult, AiError> result)>;

  explicit OfflineApi(std::shared_ptr<ServiceJsonClient> client);

  // Asks for a package of `features` for `languages` (codes sent unchanged)
  // and the Tibetan dialect. Returns at once; `completion` runs once, on the
  // client's delivery thread, or at once when the client refuses the call.
  // A 2xx reply without a usable package gives "ai.err.parse"; every failure
  // of the client comes unchanged.
  void packageURL(std::span<const std::string> languages, std::span<const OfflineFeature> features,
                  TibetanDialect dialect, Completion completion) const;

  // The request body: the platform, the languages, the features' codes and
  // the dialect's code.
  static nlohmann::json requestBody(std::span<const std::string> languages,
                                    std::span<const OfflineFeature> features, TibetanDialect dialect);

 private:
  std::shared_ptr<ServiceJsonClient> client_;
};

}  // namespace tolv::core
