/*
 * Turns the service's pack list into WordPackMeta values and back, and decides which pack ids may
 * name a file. decodeList hands each array element to fromJson, which lays the optional keys over
 * preset defaults; one bad element refuses the whole list. Decoding does not apply isValidID: an
 * id is checked separately, before a path or a manifest record is made from it.
 */
#include "TolvCore/Packs/word_pack_meta.h"

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/json_integer.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Offline/path_component.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

// Reads an optional key: absent and null leave `out` as it is; a value of
// another type fails.
bool readText(const Json& object, const char* key, std::string& out) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  if (!it->is_string()) return false;
  out = it->get<std::string>();
  return true;
}

bool readInteger(const Json& object, const char* key, std::int64_t& out) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) return true;
  const auto number = exactInt64(*it);
  // A refused number leaves `out` untouched and is reported as a failure, unlike an absent key.
  if (number) out = *number;
  return number.has_value();
}

}  // namespace

std::optional<WordPackMeta> WordPackMeta::fromJson(const Json& item) {
  if (!item.is_object()) return std::nullopt;
  const auto id = item.find("id");
  if (id == item.end() || !id->is_string()) return std::nullopt;
  WordPackMeta meta;
  meta.id = id->get<std::string>();
  // The id stands in as the name until a "name" key replaces it: {"id":"med"} gives the name
  // "med", version 0 and an empty language. An explicit "" does replace it.
  meta.name = meta.id;
  const bool read =
      readText(item, "lang", meta.lang) && readText(item, "name", meta.name) &&
      readText(item, "category", meta.category) && readText(item, "description", meta.description) &&
      readInteger(item, "version", meta.version) && readInteger(item, "entry_count", meta.entryCount) &&
      readText(item, "sha256", meta.sha256) && readInteger(item, "size", meta.size);
  if (!read) return std::nullopt;
  return meta;
}

Json WordPackMeta::toJson() const {
  return Json{{"id", id},
              {"lang", lang},
              {"name", name},
              {"category", category},
              {"description", description},
              {"version", version},
              {"entry_count", entryCount},
              {"sha256", sha256},
              {"size", size}};
}

std::optional<WordPackMeta::ListResponse> WordPackMeta::decodeList(std::string_view body) {
  const auto json = parseBoundedJson(body);
  if (!json.is_object()) return std::nullopt;
  ListResponse response;
  // An absent or null "lang" stays none, which keeps it distinct from an empty string.
  if (const auto it = json.find("lang"); it != json.end() && !it->is_null()) {
    if (!it->is_string()) return std::nullopt;
    response.lang = it->get<std::string>();
  }
  const auto items = json.find("items");
  if (items == json.end() || !items->is_array()) return std::nullopt;
  response.items.reserve(items->size());
  for (const auto& item : *items) {
    auto meta = fromJson(item);
    // If the second of three items has no id, the caller gets no list rather than a list of two.
    if (!meta) return std::nullopt;
    response.items.push_back(std::move(*meta));
  }
  return response;
}

// The limit counts bytes, not characters: 80 characters of three UTF-8 bytes each reach 240.
// Adding ".tsv" makes 244, which leaves 11 bytes of a 255-byte file name for the temporary name.
bool WordPackMeta::isValidID(std::string_view id) {
  // The manifest can only record UTF-8 ids; "hotwords" is the hotword list's
  // own file and overlay.
  return isPathComponent(id) && id.size() <= kMaxIDBytes && isValidUtf8(id) && id != "hotwords";
}

}  // namespace tolv::core
