// The JSON form of the recents file, described in emoji_recents.md.
#include "TolvCore/Catalogs/emoji_recents.h"

#include <algorithm>

#include <nlohmann/json.hpp>

namespace tolv::core {

std::string EmojiRecents::encode(const std::vector<std::string>& items) {
  // With the replace handler, invalid UTF-8 is written as U+FFFD; the default handler would throw.
  return nlohmann::json(items).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::vector<std::string> EmojiRecents::decode(std::string_view json) {
  const auto document = nlohmann::json::parse(json, nullptr, /*allow_exceptions=*/false);
  // Malformed text parses to a discarded value, which is no array. A single element of another
  // type rejects the whole list: ["😀", 1] gives an empty one.
  if (!document.is_array() ||
      !std::ranges::all_of(document, [](const auto& item) { return item.is_string(); })) {
    return {};
  }
  std::vector<std::string> items;
  for (const auto& item : document) {
    if (items.size() == cap) break;
    items.push_back(item.get<std::string>());
  }
  return items;
}

}  // namespace tolv::core
