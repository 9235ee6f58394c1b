/*
 * Reads, edits and writes the manifest through one value in memory. Decoding parses the bytes,
 * then walks the members with small helpers that throw a private failure type, and decode turns
 * that throw into an error value in one place. Saving encodes the whole text before touching the
 * disk, so a manifest that cannot be encoded leaves the old file as it was. The editing methods
 * change only the value in memory; a caller has to save it for the change to last.
 */
#include "TolvCore/Offline/offline_manifest.h"

#include <limits>

#include <nlohmann/json.hpp>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "TolvCore/Base/internet_date_time.h"
#include "TolvCore/Base/json_integer.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

// Carries a reason from a nested helper straight out to decode, the one place that catches it, so
// the helpers must not be called from anywhere else without a catch.
struct DecodeFailure {
  std::string what;
};

const Json& member(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end()) throw DecodeFailure{std::string("missing \"") + key + "\""};
  return *found;
}

std::string text(const Json& value, const char* key) {
  if (!value.is_string()) throw DecodeFailure{std::string("\"") + key + "\" is not a text"};
  return value.get<std::string>();
}

std::int64_t integer(const Json& value, const char* key) {
  if (const auto number = exactInt64(value)) return *number;
  throw DecodeFailure{std::string("\"") + key + "\" is not a 64-bit integer"};
}

// One malformed entry rejects the whole manifest instead of being skipped, so a decoded value
// never stands for half of the installed models.
OfflineManifest::Installed installedModels(const Json& value) {
  if (!value.is_object()) throw DecodeFailure{"\"installed\" is not an object"};
  OfflineManifest::Installed installed;
  for (const auto& [feature, models] : value.items()) {
    if (!models.is_object()) throw DecodeFailure{"a feature of \"installed\" is not an object"};
    // Creates the feature's map even when it lists no models: {"ocr": {}} decodes to an empty map
    // and is encoded as an empty object again.
    auto& entries = installed[feature];
    for (const auto& [model, entry] : models.items()) {
      if (!entry.is_object()) throw DecodeFailure{"an installed model is not an object"};
      entries[model] = {text(member(entry, "sha256"), "sha256"), integer(member(entry, "bytes"), "bytes")};
    }
  }
  return installed;
}

std::vector<std::string> texts(const Json& value, const char* key) {
  if (!value.is_array()) throw DecodeFailure{std::string("\"") + key + "\" is not an array"};
  std::vector<std::string> result;
  for (const auto& element : value) result.push_back(text(element, key));
  return result;
}

}  // namespace

std::optional<OfflineManifest> OfflineManifest::load(const std::filesystem::path& file) {
  const auto bytes = platform::readFile(file);
  if (!bytes) return std::nullopt;
  auto decoded = decode(*bytes);
  // The reason for a failed decode is dropped here; a caller that needs it must read the bytes and
  // call decode itself.
  if (auto* manifest = std::get_if<OfflineManifest>(&decoded)) return std::move(*manifest);
  return std::nullopt;
}

std::optional<OfflineStoreError> OfflineManifest::save(const std::filesystem::path& file) const {
  auto encoded = encode();
  if (auto* error = std::get_if<OfflineStoreError>(&encoded)) return std::move(*error);
  std::error_code code;
  if (!platform::writeFileAtomically(file, std::get<std::string>(encoded), &code)) {
    return OfflineStoreError::fileSystem("cannot write", file, code);
  }
  return std::nullopt;
}

std::variant<OfflineManifest, OfflineStoreError> OfflineManifest::decode(std::string_view bytes) {
  // The last argument makes the parser return a discarded value on bad syntax instead of throwing,
  // so the try below only has to handle DecodeFailure.
  const auto document = Json::parse(bytes.begin(), bytes.end(), nullptr, false);
  if (document.is_discarded())
    return OfflineStoreError{OfflineStoreError::Kind::undecodable, "not JSON", {}, {}};
  OfflineManifest manifest;
  try {
    if (!document.is_object()) throw DecodeFailure{"not an object"};
    // Members are read in this order and the first failure supplies the error text.
    manifest.version = integer(member(document, "version"), "version");
    manifest.platform = text(member(document, "platform"), "platform");
    manifest.installed = installedModels(member(document, "installed"));
    manifest.langs = texts(member(document, "langs"), "langs");
    manifest.dialect = text(member(document, "dialect"), "dialect");
    // A missing member and a null both leave sdkVersion empty; any other type, such as a number,
    // is still an error.
    if (const auto sdk = document.find("sdkVersion"); sdk != document.end() && !sdk->is_null()) {
      manifest.sdkVersion = text(*sdk, "sdkVersion");
    }
    manifest.updatedAt = text(member(document, "updatedAt"), "updatedAt");
  } catch (const DecodeFailure& failure) {
    return OfflineStoreError{OfflineStoreError::Kind::undecodable, failure.what, {}, {}};
  }
  // Checked last, so a document with version 0 and a missing member reports undecodable, not
  // badManifest. A version above currentVersion is accepted.
  if (manifest.version <= 0) return OfflineStoreError{OfflineStoreError::Kind::badManifest, {}, {}, {}};
  return manifest;
}

std::variant<std::string, OfflineStoreError> OfflineManifest::encode() const {
  Json installedObject = Json::object();
  for (const auto& [feature, models] : installed) {
    Json modelsObject = Json::object();
    for (const auto& [model, entry] : models)
      modelsObject[model] = {{"sha256", entry.sha256}, {"bytes", entry.bytes}};
    installedObject[feature] = std::move(modelsObject);
  }
  // nlohmann's object keeps its keys sorted.
  Json document = {{"version", version}, {"platform", platform}, {"installed", std::move(installedObject)},
                   {"langs", langs},     {"dialect", dialect},   {"updatedAt", updatedAt}};
  if (sdkVersion) document["sdkVersion"] = *sdkVersion;
  try {
    // Throws type_error when a string is not valid UTF-8, which the plain byte strings of this
    // struct do not rule out.
    return document.dump(2);
  } catch (const Json::type_error&) {
    return OfflineStoreError{OfflineStoreError::Kind::unencodable, {}, {}, {}};
  }
}

std::optional<OfflineManifest::Entry> OfflineManifest::entry(OfflineFeature feature,
                                                             std::string_view model) const {
  // The outer map has a transparent comparator and is searched without building a string; the
  // inner map has none, hence the copy of the model name below.
  const auto models = installed.find(rawValue(feature));
  if (models == installed.end()) return std::nullopt;
  const auto found = models->second.find(std::string(model));
  if (found == models->second.end()) return std::nullopt;
  return found->second;
}

void OfflineManifest::set(OfflineFeature feature, const std::string& model, Entry entry) {
  installed[std::string(rawValue(feature))][model] = std::move(entry);
}

void OfflineManifest::remove(OfflineFeature feature, std::string_view model) {
  const auto models = installed.find(rawValue(feature));
  if (models == installed.end()) return;
  models->second.erase(std::string(model));
  // Erasing a model leaves the iterator to the outer map valid, so it can still serve to drop the
  // feature.
  if (models->second.empty()) installed.erase(models);
}

std::vector<std::pair<OfflineFeature, std::string>> OfflineManifest::allModels() const {
  std::vector<std::pair<OfflineFeature, std::string>> models;
  // Goes by the known features, not by the map, so models under an unknown feature name are left
  // out here although totalBytes counts them.
  for (const auto feature : allCases<OfflineFeature>()) {
    const auto found = installed.find(rawValue(feature));
    if (found == installed.end()) continue;
    for (const auto& entry : found->second) models.emplace_back(feature, entry.first);
  }
  return models;
}

std::int64_t OfflineManifest::totalBytes() const {
  std::int64_t total = 0;
  for (const auto& [feature, models] : installed) {
    for (const auto& [model, entry] : models) {
      // On overflow the builtin stores the wrapped sum, which is then replaced by a limit. Two
      // numbers overflow only when their signs agree, so the entry's sign tells which limit: a
      // total of max - 5 plus an entry of 10 gives max.
      if (__builtin_add_overflow(total, entry.bytes, &total)) {
        total = entry.bytes < 0 ? std::numeric_limits<std::int64_t>::min()
                                : std::numeric_limits<std::int64_t>::max();
      }
    }
  }
  return total;
}

std::string OfflineManifest::iso8601(std::time_t seconds) { return internetDateTime(seconds); }

}  // namespace tolv::core
