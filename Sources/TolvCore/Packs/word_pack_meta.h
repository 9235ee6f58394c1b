#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

namespace tolv::core {

// One word pack the service offers for download, as its list reply gives it.
struct WordPackMeta {
  std::string id{};
  std::string lang{};
  std::string name{};
  std::string category{};
  std::string description{};
  std::int64_t version = 0;
  std::int64_t entryCount = 0;
  std::string sha256{};  // hex SHA-256 of the pack body
  std::int64_t size = 0;

  // The list reply: `lang` and the items.
  struct ListResponse {
    std::optional<std::string> lang;
    std::vector<WordPackMeta> items;
  };

  // One list item: "id" is required; every other key may be absent or null.
  // None when a key holds a value of the wrong type.
  static std::optional<WordPackMeta> fromJson(const nlohmann::json& item);
  // All nine keys, service spelling ("entry_count").
  nlohmann::json toJson() const;
  // The list reply: an object with an "items" array. None when the body is
  // not JSON, "items" is missing, or any item fails to decode.
  static std::optional<ListResponse> decodeList(std::string_view body);

  // A pack id that may name a file and an engine overlay: 1 to 64 of
  // A-Z, a-z, 0-9, "_" and "-", and none of the reserved names "hotwords"
  // (the hotword list's own file and overlay) and "manifest".
  static bool isValidID(std::string_view id);

  bool operator==(const WordPackMeta&) const = default;
};

}  // namespace tolv::core
