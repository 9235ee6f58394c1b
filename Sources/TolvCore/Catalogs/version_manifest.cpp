/*
 * Reads one edition's segment out of a manifest body and ranks the local build against it.
 * readManifest decodes the bytes and passes an object on to parseMacSegment, which insists on a
 * version name and code and fills in defaults for the rest. verdict compares the integer codes
 * alone.
 */
#include "TolvCore/Catalogs/version_manifest.h"

#include <charconv>

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/json_integer.h"
#include "TolvCore/Base/text_trimming.h"

namespace tolv::core::UpdateChecker {
namespace {

// "versionCode" and "minSupportedCode": an integer, a number truncated
// toward zero, or a text holding a decimal integer; none for anything else
// and for values past 64 bits.
std::optional<std::int64_t> integerMember(const nlohmann::json& segment, std::string_view key) {
  const auto it = segment.find(key);
  if (it == segment.end()) return std::nullopt;
  const auto& value = *it;
  // The number 12.9 gives 12, but the text "12.9" gives none; the text " 12 " gives 12 after
  // trimming.
  if (value.is_number()) return truncatedInt64(value);
  if (value.is_string())
    return parseDecimalInteger(trimmingSpacesAndTabs(value.get_ref<const std::string&>()));
  return std::nullopt;
}

// A missing member and one that is no text both read as empty, so the caller cannot tell them from
// an empty text.
std::string stringMember(const nlohmann::json& segment, std::string_view key) {
  const auto it = segment.find(key);
  return it != segment.end() && it->is_string() ? it->get<std::string>() : std::string();
}

}  // namespace

std::optional<std::int64_t> parseDecimalInteger(std::string_view text) {
  // std::from_chars takes a minus sign but no plus, so the plus is removed here. The digit test
  // then refuses "+-5", which would otherwise read as −5.
  if (text.starts_with('+')) {
    text.remove_prefix(1);
    if (text.empty() || text.front() < '0' || text.front() > '9') return std::nullopt;
  }
  std::int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // The end test refuses trailing characters as in "12a"; the error covers empty text and values
  // past 64 bits.
  if (error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<MacUpdateInfo> parseMacSegment(const nlohmann::json& manifest, TolvEdition edition) {
  const auto member = manifest.find(edition == TolvEdition::mongolian ? "macos_mongolian" : "macos");
  if (member == manifest.end() || !member->is_object()) return std::nullopt;
  const auto& segment = *member;
  MacUpdateInfo info;
  info.versionName = stringMember(segment, "versionName");
  const auto versionCode = integerMember(segment, "versionCode");
  if (!versionCode || info.versionName.empty()) return std::nullopt;
  info.versionCode = *versionCode;
  // A minimum of 0 forces no update on a local code of 0 or more.
  info.minSupportedCode = integerMember(segment, "minSupportedCode").value_or(0);
  info.downloadURL = stringMember(segment, "downloadUrl");
  info.notes = stringMember(segment, "notes");
  return info;
}

UpdateVerdict verdict(std::int64_t local, const MacUpdateInfo& remote) {
  // Tested before the minimum, so a local 55 against version 50 is up to date even with a minimum
  // of 60. Against version 50 with minimum 45, local 44 is required to update and local 45 may
  // stay.
  if (local >= remote.versionCode) return UpdateVerdict::upToDate();
  if (local < remote.minSupportedCode) return UpdateVerdict::required(remote);
  return UpdateVerdict::available(remote);
}

std::optional<MacUpdateInfo> readManifest(std::string_view body, TolvEdition edition) {
  const auto manifest = parseBoundedJson(body);
  return manifest.is_object() ? parseMacSegment(manifest, edition) : std::nullopt;
}

}  // namespace tolv::core::UpdateChecker
