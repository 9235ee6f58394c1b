// The JSON form of the history file, described in clipboard_history.md.
#include "TolvCore/Catalogs/clipboard_history.h"

#include <cmath>

#include <nlohmann/json.hpp>

#include "TolvCore/Base/json_integer.h"

namespace tolv::core {

std::string ClipboardHistory::encode(const std::vector<Entry>& entries) {
  auto array = nlohmann::ordered_json::array();
  for (const auto& entry : entries) {
    nlohmann::ordered_json object{{"text", entry.text}, {"at", entry.at}};
    if (entry.source) object["source"] = *entry.source;
    if (entry.remoteID) object["remoteID"] = *entry.remoteID;
    array.push_back(std::move(object));
  }
  return array.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<std::vector<ClipboardEntry>> ClipboardHistory::decode(std::string_view json) {
  const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  if (!document.is_array()) return std::nullopt;
  std::vector<Entry> entries;
  // One damaged entry costs that entry, not the history.
  for (const auto& object : document) {
    if (!object.is_object()) continue;
    const auto text = object.find("text");
    const auto at = object.find("at");
    if (text == object.end() || !text->is_string() || at == object.end() || !at->is_number()) continue;
    Entry entry{text->get<std::string>(), at->get<double>(), std::nullopt, std::nullopt};
    if (!std::isfinite(entry.at)) continue;
    if (const auto source = object.find("source"); source != object.end() && source->is_string()) {
      entry.source = source->get<std::string>();
    }
    if (const auto remoteID = object.find("remoteID"); remoteID != object.end())
      entry.remoteID = exactInt64(*remoteID);
    entries.push_back(std::move(entry));
  }
  return entries;
}

}  // namespace tolv::core
