#pragma once

#include <cstddef>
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

  // The longest pack id: "<id>.tsv" and the temporary name it is written
  // through must fit in one file name of 255 bytes.
  static constexpr std::size_t kMaxIDBytes = 240;

  // A pack id that may name a file and an engine overlay: UTF-8 that stands
  // as one entry of a folder (not empty, not "." or "..", no "/" and no NUL),
  // at most kMaxIDBytes long, and not "hotwords", the hotword list's own file
  // and overlay.
  static bool isValidID(std::string_view id);

  bool operator==(const WordPackMeta&) const = default;
};

}  // namespace tolv::core
