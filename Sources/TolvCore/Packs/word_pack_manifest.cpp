/*
 * Converts a language's manifest between JSON text and WordPackManifest. Decoding is all or
 * nothing: the strict `read` overloads fill one record at a time, and the first missing key, wrong
 * type or misfiled record makes the whole manifest none. Encoding writes the same keys that
 * decoding requires, so a key added on one side has to be added on the other, and a new required
 * key makes manifests already on disk undecodable.
 */
#include "TolvCore/Packs/word_pack_manifest.h"

#include <nlohmann/json.hpp>

#include "TolvCore/Base/json_integer.h"
#include "TolvCore/Packs/word_pack_meta.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

// Each reader takes a required key and fails on absence or a wrong type.
bool read(const Json& object, const char* key, std::string& out) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool read(const Json& object, const char* key, std::int64_t& out) {
  const auto it = object.find(key);
  if (it == object.end()) return false;
  // `out` is written only when the value converts, so a failed read leaves the field's default.
  const auto number = exactInt64(*it);
  if (number) out = *number;
  return number.has_value();
}

bool read(const Json& object, const char* key, double& out) {
  const auto it = object.find(key);
  // is_number() also accepts whole numbers, so a time stored as 1700000000 without a fraction
  // still reads.
  if (it == object.end() || !it->is_number()) return false;
  out = it->get<double>();
  return true;
}

bool read(const Json& object, const char* key, bool& out) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_boolean()) return false;
  out = it->get<bool>();
  return true;
}

std::optional<InstalledWordPack> decodePack(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  InstalledWordPack pack;
  // The type of each field selects the `read` overload, since a non-const reference allows no
  // conversion. The chain stops at the first failure and leaves later fields at their defaults,
  // which is why a partly filled pack is dropped below.
  const bool complete =
      read(object, "id", pack.id) && read(object, "name", pack.name) &&
      read(object, "category", pack.category) && read(object, "description", pack.description) &&
      read(object, "version", pack.version) && read(object, "sha256", pack.sha256) &&
      read(object, "entryCount", pack.entryCount) && read(object, "enabled", pack.enabled) &&
      read(object, "etag", pack.etag) && read(object, "downloadedAt", pack.downloadedAt);
  if (!complete) return std::nullopt;
  return pack;
}

std::optional<HotwordState> decodeHotwords(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  HotwordState state;
  if (!read(object, "etag", state.etag) || !read(object, "refreshedAt", state.refreshedAt) ||
      !read(object, "entryCount", state.entryCount)) {
    return std::nullopt;
  }
  return state;
}

}  // namespace

std::optional<WordPackManifest> WordPackManifest::decode(std::string_view bytes) {
  // With exceptions off, malformed text gives a discarded value; it is not an object, so the next
  // test covers it too.
  const auto json = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (!json.is_object()) return std::nullopt;
  const auto packs = json.find("packs");
  if (packs == json.end() || !packs->is_object()) return std::nullopt;
  WordPackManifest manifest;
  for (const auto& [id, object] : packs->items()) {
    auto pack = decodePack(object);
    // A record names a file in the overlays folder: it must be a pack id and
    // agree with the member it is filed under.
    if (!pack || pack->id != id || !WordPackMeta::isValidID(id)) return std::nullopt;
    manifest.packs.emplace(id, std::move(*pack));
  }
  // Absent and null both mean that no hotword state is recorded. A value that is present but
  // incomplete fails the whole manifest, packs included.
  if (const auto hotwords = json.find("hotwords"); hotwords != json.end() && !hotwords->is_null()) {
    manifest.hotwords = decodeHotwords(*hotwords);
    if (!manifest.hotwords) return std::nullopt;
  }
  return manifest;
}

std::optional<std::string> WordPackManifest::encode() const {
  // "packs" starts as an empty object so that a manifest without packs becomes {"packs":{}};
  // decode refuses text that lacks the key.
  Json json{{"packs", Json::object()}};
  for (const auto& [id, pack] : packs) {
    json["packs"][id] = Json{{"id", pack.id},
                             {"name", pack.name},
                             {"category", pack.category},
                             {"description", pack.description},
                             {"version", pack.version},
                             {"sha256", pack.sha256},
                             {"entryCount", pack.entryCount},
                             {"enabled", pack.enabled},
                             {"etag", pack.etag},
                             {"downloadedAt", pack.downloadedAt}};
  }
  if (hotwords) {
    json["hotwords"] = Json{{"etag", hotwords->etag},
                            {"refreshedAt", hotwords->refreshedAt},
                            {"entryCount", hotwords->entryCount}};
  }
  // Strings are checked for UTF-8 only while dumping, so a single bad text in one record yields no
  // output for the whole manifest.
  try {
    return json.dump();
  } catch (const Json::type_error&) {
    return std::nullopt;  // a text that is not UTF-8
  }
}

}  // namespace tolv::core
