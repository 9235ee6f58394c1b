/*
 * Writes history entries as a JSON array and reads them back, and supplies the id and time for new
 * ones. Writing copes with broken text, while reading is strict: one unusable element makes the
 * whole result empty of value, which differs from the empty list that [] gives. Ids read are
 * brought to the same upper-case form that new ones have, so they can be compared as plain
 * strings.
 */
#include "TolvType/Translate/translate_history_item.h"

#include <chrono>

#include <QUuid>
#include <nlohmann/json.hpp>

#include "TolvCore/Base/bounded_json.h"

namespace tolv::app {
namespace {

using Json = nlohmann::json;

// 2001-01-01 00:00:00 UTC in seconds since 1970.
constexpr double kReferenceDate = 978307200;
constexpr std::size_t kUuidLength = 36;

// The standard text form: 8-4-4-4-12 hexadecimal digits in either case.
std::optional<std::string> canonicalID(const Json& value) {
  if (!value.is_string()) return std::nullopt;
  std::string text = value.get<std::string>();
  if (text.size() != kUuidLength) return std::nullopt;
  for (std::size_t i = 0; i < text.size(); ++i) {
    char& c = text[i];
    // The hyphens follow from the group lengths: 8, then 8+1+4 = 13, 18 and 23, for 36 characters
    // in all.
    if (i == 8 || i == 13 || i == 18 || i == 23) {
      if (c != '-') return std::nullopt;
    } else if (c >= 'a' && c <= 'f') {
      // Moves a lower-case digit to upper case: c is 2 after a and becomes C.
      c = static_cast<char>(c - 'a' + 'A');
    } else if (!((c >= '0' && c <= '9') || (c >= 'A' && c <= 'F'))) {
      return std::nullopt;
    }
  }
  return text;
}

std::optional<std::string> stringField(const Json& object, const char* key) {
  const auto found = object.find(key);
  if (found == object.end() || !found->is_string()) return std::nullopt;
  return found->get<std::string>();
}

std::optional<TranslateHistoryItem> decodeItem(const Json& object) {
  if (!object.is_object()) return std::nullopt;
  const auto id = object.find("id");
  const auto at = object.find("at");
  // The time may be a whole number or a fraction; text is refused.
  if (id == object.end() || at == object.end() || !at->is_number()) return std::nullopt;
  auto canonical = canonicalID(*id);
  auto from = stringField(object, "from");
  auto to = stringField(object, "to");
  auto input = stringField(object, "input");
  auto output = stringField(object, "output");
  auto source = stringField(object, "source");
  // Only a missing field or one of the wrong type is refused; empty strings pass, and further keys
  // are ignored.
  if (!canonical || !from || !to || !input || !output || !source) return std::nullopt;
  // The values are assigned by position. The last five are all strings, so a changed order of the
  // struct's members would still compile and mix them up.
  return TranslateHistoryItem{std::move(*canonical), at->get<double>(),  std::move(*from),  std::move(*to),
                              std::move(*input),     std::move(*output), std::move(*source)};
}

}  // namespace

// Qt writes the digits in lower case, hence toUpper(); without braces the text has the 36
// characters that canonicalID expects.
std::string TranslateHistoryItem::newID() {
  return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString();
}

double TranslateHistoryItem::now() {
  const std::chrono::duration<double> sinceEpoch = std::chrono::system_clock::now().time_since_epoch();
  // Moves the start of counting from 1970 to 2001: 1000000000 seconds since 1970 become 21692800.
  return sinceEpoch.count() - kReferenceDate;
}

std::string TranslateHistoryItem::encode(const std::vector<TranslateHistoryItem>& items) {
  Json array = Json::array();
  for (const auto& item : items) {
    array.push_back({{"id", item.id},
                     {"at", item.at},
                     {"from", item.from},
                     {"to", item.to},
                     {"input", item.input},
                     {"output", item.output},
                     {"source", item.source}});
  }
  // Texts that are not UTF-8 are written with U+FFFD rather than failing.
  return array.dump(-1, ' ', false, Json::error_handler_t::replace);
}

std::optional<std::vector<TranslateHistoryItem>> TranslateHistoryItem::decode(std::string_view json) {
  const auto array = core::parseBoundedJson(json);
  // Valid JSON of another kind, such as an object, is refused as well.
  if (!array.is_array()) return std::nullopt;
  std::vector<TranslateHistoryItem> items;
  items.reserve(array.size());
  for (const auto& element : array) {
    auto item = decodeItem(element);
    if (!item) return std::nullopt;
    items.push_back(std::move(*item));
  }
  return items;
}

}  // namespace tolv::app
