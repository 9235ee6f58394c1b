/*
 * Converts the phrase file between JSON text and phrases. decodeFile parses the bytes and picks
 * the layout by the root value: an array is read as the legacy layout, an object with "items" as
 * the current one. Both decoders pass entries through PhraseStore::normalize and the finished list
 * through sanitize. Input of the wrong shape yields nullopt for the whole file, while an entry
 * that only breaks the phrase rules is left out. encodeFile writes the current layout alone.
 */
#include "TolvCore/Phrases/phrase_store.h"

#include <algorithm>
#include <limits>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/text_trimming.h"

namespace tolv::core {
namespace {

using Json = nlohmann::json;

std::string stringOr(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_string() ? it->get<std::string>() : std::string();
}

// A JSON integer that fits 64 signed bits; anything else reads as 0.
std::int64_t integerOr(const Json& object, const char* key) {
  const auto it = object.find(key);
  if (it == object.end() || !it->is_number_integer()) return 0;
  // Json stores parsed non-negative integers as unsigned, so a value such as 9223372036854775808
  // passes the integer test. Converted without this check it would turn negative.
  if (it->is_number_unsigned() && it->get<std::uint64_t>() > std::numeric_limits<std::int64_t>::max())
    return 0;
  return it->get<std::int64_t>();
}

// Only a JSON true counts; a number 1 or a string "true" reads as false.
bool boolOr(const Json& object, const char* key) {
  const auto it = object.find(key);
  return it != object.end() && it->is_boolean() && it->get<bool>();
}

std::optional<PhraseStore::FileContents> decodeLegacy(const Json& array) {
  PhraseStore::FileContents contents;
  contents.migratedFromV1 = true;
  std::int64_t position = 0;
  for (const auto& element : array) {
    // The position advances for dropped entries too: if the second of three is dropped, the others
    // keep sort orders 0 and 2.
    const auto index = position++;
    const auto code =
        PhraseStore::normalizeShortcut(trimmingWhitespaceAndNewlines(stringOr(element, "code")));
    // A code that is no shortcut cannot name the phrase either.
    if (!code || code->empty()) continue;
    auto phrase = PhraseStore::normalize(std::string(PhraseStore::legacyIdPrefix) + *code,
                                         stringOr(element, "text"), *code, index);
    if (phrase) contents.items.push_back(std::move(*phrase));
  }
  contents.items = PhraseStore::sanitize(std::move(contents.items));
  return contents;
}

std::optional<PhraseStore::FileContents> decodeCurrent(const Json& items) {
  if (!items.is_array()) return std::nullopt;
  PhraseStore::FileContents contents;
  for (const auto& element : items) {
    if (!element.is_object()) return std::nullopt;
    const auto id = element.find("id");
    // An entry without a string id makes the file malformed, so nothing is decoded, unlike the
    // entry skipped below for failing normalize.
    if (id == element.end() || !id->is_string()) return std::nullopt;
    auto phrase = PhraseStore::normalize(id->get_ref<const std::string&>(), stringOr(element, "text"),
                                         stringOr(element, "shortcut"), integerOr(element, "sortOrder"));
    if (!phrase) continue;
    // normalize takes neither of these two values, so they are set on its result.
    phrase->pinned = boolOr(element, "pinned");
    phrase->lastUsedAt = integerOr(element, "lastUsedAt");
    contents.items.push_back(std::move(*phrase));
  }
  contents.items = PhraseStore::sanitize(std::move(contents.items));
  return contents;
}

}  // namespace

std::optional<PhraseStore::FileContents> PhraseStore::decodeFile(std::string_view bytes) {
  // With exceptions off, malformed text gives a discarded value, which is neither array nor object
  // and so reaches the final nullopt.
  const auto root = Json::parse(bytes, nullptr, /*allow_exceptions=*/false);
  if (root.is_array()) {
    // An empty array passes this test and decodes to an empty phrase list rather than a failure.
    if (!std::all_of(root.begin(), root.end(), [](const Json& e) { return e.is_object(); }))
      return std::nullopt;
    return decodeLegacy(root);
  }
  if (root.is_object()) {
    const auto items = root.find("items");
    if (items == root.end()) return std::nullopt;
    return decodeCurrent(*items);
  }
  return std::nullopt;
}

std::string PhraseStore::encodeFile(const std::vector<UserPhrase>& phrases) {
  auto items = Json::array();
  for (const auto& phrase : phrases) {
    items.push_back({{"id", phrase.id},
                     {"text", phrase.text},
                     {"shortcut", phrase.shortcut},
                     {"sortOrder", phrase.sortOrder},
                     {"pinned", phrase.pinned},
                     {"lastUsedAt", phrase.lastUsedAt}});
  }
  // Objects keep their members in key order, so the file lists them sorted.
  const Json file = {{"v", 2}, {"items", std::move(items)}};
  // Invalid UTF-8 in a phrase is written as the replacement character; the default handler would
  // throw and no file text would result.
  return file.dump(2, ' ', false, Json::error_handler_t::replace) + "\n";
}

}  // namespace tolv::core
