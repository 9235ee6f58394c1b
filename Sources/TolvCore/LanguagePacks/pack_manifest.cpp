/*
 * Converts between JSON text and the Metadata and Manifest records. Both decoders parse through
 * object and read their shared keys through identityOf; the small helpers each check one thing,
 * and the first failure ends the decode, so a caller gets a complete record or an error, never a
 * partly filled one. encode writes the keys that Manifest::decode reads. Decoding checks types,
 * not the form of a digest, for which isSHA256 is there.
 */
#include "TolvCore/LanguagePacks/pack_manifest.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/bounded_json.h"
#include "TolvCore/Base/json_integer.h"

namespace tolv::core::PackInstaller {
namespace {

using Json = nlohmann::json;

DecodeError failure(std::string_view key, std::string_view what) {
  return {"\"" + std::string(key) + "\" " + std::string(what)};
}

Result<Json, DecodeError> object(std::string_view json) {
  const auto document = parseBoundedJson(json);
  if (document.is_discarded()) return DecodeError{"not JSON, or nested too deep"};
  if (!document.is_object()) return DecodeError{"not a JSON object"};
  return document;
}

// The pointer leads into `object` and is valid only while that document lives and is unchanged, so
// callers copy the value out or keep the document in scope.
Result<const Json*, DecodeError> member(const Json& object, std::string_view key) {
  const auto found = object.find(key);
  if (found == object.end()) return failure(key, "is missing");
  return &*found;
}

Result<std::string, DecodeError> text(const Json& object, std::string_view key) {
  TOLV_TRY_ASSIGN(value, member(object, key));
  if (!value->is_string()) return failure(key, "is not a text");
  return value->get<std::string>();
}

Result<std::int64_t, DecodeError> integer(const Json& object, std::string_view key) {
  TOLV_TRY_ASSIGN(value, member(object, key));
  const auto number = exactInt64(*value);
  if (!number) return failure(key, "is not a 64-bit integer");
  return *number;
}

// Keys are read in a fixed order and the first problem is the one reported: an empty object fails
// with "lang" is missing, whatever else it lacks.
Result<Metadata, DecodeError> identityOf(const Json& document) {
  TOLV_TRY_ASSIGN(lang, text(document, "lang"));
  TOLV_TRY_ASSIGN(version, text(document, "version"));
  TOLV_TRY_ASSIGN(builtAt, integer(document, "built_at"));
  return Metadata{std::move(lang), std::move(version), builtAt};
}

// An error names the key inside the entry but not which entry it was, so a missing size reads the
// same for the first file as for the last.
Result<Manifest::File, DecodeError> file(const Json& entry) {
  if (!entry.is_object()) return failure("files", "holds an entry that is not an object");
  TOLV_TRY_ASSIGN(name, text(entry, "name"));
  TOLV_TRY_ASSIGN(size, integer(entry, "size"));
  TOLV_TRY_ASSIGN(sha256, text(entry, "sha256"));
  return Manifest::File{std::move(name), size, std::move(sha256)};
}

}  // namespace

Result<Metadata, DecodeError> Metadata::decode(std::string_view json) {
  TOLV_TRY_ASSIGN(document, object(json));
  return identityOf(document);
}

Result<Manifest, DecodeError> Manifest::decode(std::string_view json) {
  TOLV_TRY_ASSIGN(document, object(json));
  TOLV_TRY_ASSIGN(identity, identityOf(document));
  TOLV_TRY_ASSIGN(entries, member(document, "files"));
  if (!entries->is_array()) return failure("files", "is not an array");
  // The two empty braces are files and bundledArchiveSha256, filled in below; this relies on the
  // field order of Manifest.
  Manifest manifest{std::move(identity.lang), std::move(identity.version), identity.builtAt, {}, {}};
  for (const auto& entry : *entries) {
    TOLV_TRY_ASSIGN(decoded, file(entry));
    manifest.files.push_back(std::move(decoded));
  }
  // Absent and null both mean a record made without the installer.
  if (const auto archive = document.find("bundled_archive_sha256");
      archive != document.end() && !archive->is_null()) {
    // A present value of another type, such as 5, fails the whole decode instead of counting as
    // absent. A text of the wrong form passes here, so the installer tests it with isSHA256 before
    // relying on it.
    TOLV_TRY_ASSIGN(digest, text(document, "bundled_archive_sha256"));
    manifest.bundledArchiveSha256 = std::move(digest);
  }
  return manifest;
}

std::optional<std::string> Manifest::encode() const {
  // Keeps the keys in the order they are set: the file reads in field order.
  using OrderedJson = nlohmann::ordered_json;
  OrderedJson entries = OrderedJson::array();
  for (const File& entry : files) {
    // A list made up of key and value pairs becomes one JSON object, so each file adds a single
    // object to the array.
    entries.push_back({{"name", entry.name}, {"size", entry.size}, {"sha256", entry.sha256}});
  }
  OrderedJson document = {
      {"lang", lang}, {"version", version}, {"built_at", builtAt}, {"files", std::move(entries)}};
  // Left out rather than written as null when unset; decode reads both as none.
  if (bundledArchiveSha256) document["bundled_archive_sha256"] = *bundledArchiveSha256;
  try {
    // The texts were stored above unchecked; dump in its default strict mode is what throws on
    // bytes that are not UTF-8.
    return document.dump();
  } catch (const OrderedJson::type_error&) {
    return std::nullopt;  // a text that is not UTF-8
  }
}

bool isSHA256(std::string_view text) {
  // The size test also refuses an empty text, for which all_of alone would answer true.
  return text.size() == 64 &&
         std::ranges::all_of(text, [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
}

}  // namespace tolv::core::PackInstaller
