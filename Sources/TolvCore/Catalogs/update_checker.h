#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Base/result.h"
#include "TolvCore/Catalogs/version_manifest.h"
#include "TolvCore/Service/ai_error.h"

class QNetworkAccessManager;

namespace tolv::platform {
class Bundle;
}  // namespace tolv::platform

namespace tolv::core {

class ImeSettings;

// Asks the service which build is current. Installing is the updater's work.
namespace UpdateChecker {

inline constexpr std::string_view kManifestPath = "/ime/version.json";
inline constexpr std::string_view kBadAddressMessage = "版本接口地址无效";
inline constexpr std::string_view kNoSegmentMessage = "版本清单里没有 macos 段";

using Completion = std::function<void(Result<UpdateVerdict, AiError>)>;

// The bundle's "CFBundleShortVersionString" when it is a text, else "0".
std::string localVersionName(const platform::Bundle& bundle);
// The bundle's "CFBundleVersion" as a decimal integer; 0 when it is missing,
// no text, not a plain integer or past 64 bits.
std::int64_t localVersionCode(const platform::Bundle& bundle);

// GETs "<baseURL without trailing slashes>/ime/version.json" through
// `session` and compares the running edition's segment with `localCode`.
// With offline mode on, or an address that is not https (http only to a
// loopback host), `completion` runs before this returns and nothing is sent;
// otherwise it runs once on `session`'s thread. Sends no account token.
void check(const ImeSettings& settings, std::string_view baseURL, std::int64_t localCode,
           QNetworkAccessManager& session, Completion completion);

}  // namespace UpdateChecker

}  // namespace tolv::core
