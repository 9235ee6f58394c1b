/*
 * Asks the service for an offline package and reads its answer as either a wait or a package ready
 * to download. packageURL() posts what requestBody() builds, and its callback hands the JSON and
 * status code to fromReply(), which picks the case and leaves a ready package to readyPackage().
 * The small readers give none for a missing or mistyped member, so their callers decide whether
 * that refuses the reply or takes a default.
 */
#include "TolvCore/Offline/offline_api.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <utility>

#include <QString>
#include <QUrl>

#include "TolvCore/Base/ascii_case.h"
#include "TolvCore/Base/json_integer.h"
#include "TolvCore/Offline/path_component.h"
#include "TolvCore/Service/service_json_client.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

// The system the package is for; the service builds packages per platform.
constexpr std::string_view kPlatform = "linux";

// The result points into `object` and holds only as long as that object lives unchanged.
const Json* member(const Json& object, const char* key) {
  const auto found = object.find(key);
  return found == object.end() ? nullptr : &*found;
}

std::optional<std::string> text(const Json& object, const char* key) {
  const auto* value = member(object, key);
  if (value == nullptr || !value->is_string()) return std::nullopt;
  return value->get<std::string>();
}

std::optional<std::int64_t> integer(const Json& object, const char* key) {
  const auto* value = member(object, key);
  return value == nullptr ? std::nullopt : exactInt64(*value);
}

// Any number, a fraction cut off; none outside 64 bits.
std::optional<std::int64_t> truncatedNumber(const Json& object, const char* key) {
  const auto* value = member(object, key);
  if (value == nullptr || !value->is_number()) return std::nullopt;
  // Tried before the way through double, which holds whole numbers exactly only up to 2^53.
  if (const auto exact = exactInt64(*value)) return exact;
  if (!value->is_number_float()) return std::nullopt;
  const double number = std::trunc(value->get<double>());
  // The upper bound is excluded because 2^63 itself does not fit, and casting it would be
  // undefined. Written as a negation, the test refuses NaN too. 1536.9 passes as 1536.
  if (!(number >= -9223372036854775808.0 && number < 9223372036854775808.0)) return std::nullopt;
  return static_cast<std::int64_t>(number);
}

// One element that is not a text voids the whole list; an empty array is still a valid, empty
// list.
std::optional<std::vector<std::string>> texts(const Json& value) {
  if (!value.is_array()) return std::nullopt;
  std::vector<std::string> result;
  for (const auto& element : value) {
    if (!element.is_string()) return std::nullopt;
    result.push_back(element.get<std::string>());
  }
  return result;
}

std::vector<std::string> textsOrEmpty(const Json& object, const char* key) {
  const auto* value = member(object, key);
  if (value == nullptr) return {};
  return texts(*value).value_or(std::vector<std::string>{});
}

std::map<std::string, std::vector<std::string>> unsupportedOrEmpty(const Json& object) {
  const auto* value = member(object, "unsupported");
  if (value == nullptr || !value->is_object()) return {};
  std::map<std::string, std::vector<std::string>> result;
  for (const auto& [key, list] : value->items()) {
    auto codes = texts(list);
    // One malformed list discards the whole map, entries already read included.
    if (!codes) return {};
    result.emplace(key, std::move(*codes));
  }
  return result;
}

bool isURL(const std::string& address) {
  return !address.empty() && QUrl(QString::fromStdString(address), QUrl::StrictMode).isValid();
}

std::optional<OfflinePackageURLResult::Ready> readyPackage(const Json& object) {
  auto downloadUrl = text(object, "downloadUrl");
  const auto sha256 = text(object, "sha256");
  const auto sizeBytes = truncatedNumber(object, "sizeBytes");
  auto fileName = text(object, "fileName");
  // The file name becomes a file in the downloads folder: it must name one
  // entry of that folder and nothing else.
  if (!downloadUrl || !isURL(*downloadUrl) || !sha256 || !sizeBytes || !fileName ||
      !isPathComponent(*fileName)) {
    return std::nullopt;
  }
  OfflinePackageURLResult::Ready ready;
  ready.downloadUrl = std::move(*downloadUrl);
  // DownloadSidecar keeps its digest in lower-case hex, so both sides of a comparison have the
  // same case.
  ready.sha256 = asciiLowercased(*sha256);
  ready.sizeBytes = *sizeBytes;
  ready.fileName = std::move(*fileName);
  ready.version = text(object, "version").value_or("");
  ready.expiresAt = text(object, "expiresAt");
  ready.ttlSeconds = integer(object, "ttlSeconds").value_or(3600);
  ready.features = textsOrEmpty(object, "features");
  ready.languages = textsOrEmpty(object, "languages");
  ready.requestedLanguages = textsOrEmpty(object, "requestedLanguages");
  ready.unsupported = unsupportedOrEmpty(object);
  return ready;
}

}  // namespace

std::optional<OfflinePackageURLResult> OfflinePackageURLResult::fromReply(const Json& object,
                                                                          int statusCode) {
  if (!object.is_object()) return std::nullopt;
  // Without a "status" the HTTP code decides: 202 means building, any other code ready. A 202 also
  // overrides a "status" that says "ready". Any other text, with another code, goes on to be read
  // as a package and fails there if the required fields are absent.
  const auto status = text(object, "status").value_or(statusCode == 202 ? "building" : "ready");
  if (status == "building" || statusCode == 202) {
    // A missing delay becomes 10 seconds, and 0 or a negative one is raised to 2, so that a caller
    // waiting this long never polls without a pause.
    const auto retry = integer(object, "retryAfterSeconds").value_or(10);
    return OfflinePackageURLResult{Building{std::max<std::int64_t>(retry, 2)}};
  }
  const auto* package = member(object, "package");
  // The fields may sit in a "package" object or directly in the reply; the two places are never
  // mixed, so a "package" lacking a required field fails even if the outer object has it.
  auto ready = readyPackage(package != nullptr && package->is_object() ? *package : object);
  if (!ready) return std::nullopt;
  return OfflinePackageURLResult{std::move(*ready)};
}

OfflineApi::OfflineApi(std::shared_ptr<ServiceJsonClient> client) : client_(std::move(client)) {}

Json OfflineApi::requestBody(std::span<const std::string> languages, std::span<const OfflineFeature> features,
                             TibetanDialect dialect) {
  Json featureCodes = Json::array();
  for (const auto feature : features) featureCodes.push_back(rawValue(feature));
  // nlohmann reads a braced list of pairs that each start with a string as an object, not as an
  // array.
  return {{"platform", kPlatform},
          {"languages", std::vector<std::string>(languages.begin(), languages.end())},
          {"features", std::move(featureCodes)},
          {"tibetanDialect", rawValue(dialect)}};
}

void OfflineApi::packageURL(std::span<const std::string> languages, std::span<const OfflineFeature> features,
                            TibetanDialect dialect, Completion completion) const {
  // The body copies the languages and feature codes before the request starts, so the spans need
  // not outlive this call. Each path through the callback calls `completion` once.
  client_->postJSON(kPackagePath, requestBody(languages, features, dialect), true,
                    [completion = std::move(completion)](std::variant<ServiceJsonResponse, AiError> result) {
                      if (auto* error = std::get_if<AiError>(&result)) {
                        completion(std::move(*error));
                        return;
                      }
                      const auto& response = std::get<ServiceJsonResponse>(result);
                      auto answer = OfflinePackageURLResult::fromReply(response.json, response.statusCode);
                      if (!answer) {
                        completion(AiError::parse());
                        return;
                      }
                      completion(std::move(*answer));
                    });
}

}  // namespace tolv::core
