#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/tolv_edition.h"

// The version manifest the service publishes at "/ime/version.json": one
// JSON object with a member per edition, and how the running build compares
// with the build it names.
namespace tolv::core {

// The published build of the running edition, from the service's version
// manifest.
struct MacUpdateInfo {
  std::string versionName;
  std::int64_t versionCode = 0;
  // Builds below this one must update.
  std::int64_t minSupportedCode = 0;
  std::string downloadURL;
  std::string notes;
  bool operator==(const MacUpdateInfo&) const = default;
};

// How the running build compares with the published one.
struct UpdateVerdict {
  enum class Kind {
    available,  // a newer build exists; the running one may stay
    required,   // a newer build exists and the running one is below the minimum
    upToDate,
  };

  static UpdateVerdict available(MacUpdateInfo info) { return {Kind::available, std::move(info)}; }
  static UpdateVerdict required(MacUpdateInfo info) { return {Kind::required, std::move(info)}; }
  static UpdateVerdict upToDate() { return {Kind::upToDate, std::nullopt}; }

  Kind kind = Kind::upToDate;
  // Present exactly for available and required.
  std::optional<MacUpdateInfo> info;

  bool operator==(const UpdateVerdict&) const = default;
};

namespace UpdateChecker {

// `text` as an optional sign and at least one decimal digit, nothing else, in
// 64 bits.
std::optional<std::int64_t> parseDecimalInteger(std::string_view text);

// The segment of `edition` ("macos", or "macos_mongolian" with no fallback)
// of a decoded manifest; none when it is missing, is no object, or lacks a
// version name or a readable version code.
std::optional<MacUpdateInfo> parseMacSegment(const nlohmann::json& manifest, TolvEdition edition);

UpdateVerdict verdict(std::int64_t local, const MacUpdateInfo& remote);

// The running edition's segment of a manifest body, as parseMacSegment;
// none for a body that is no JSON object.
std::optional<MacUpdateInfo> readManifest(std::string_view body, TolvEdition edition);

}  // namespace UpdateChecker

}  // namespace tolv::core
