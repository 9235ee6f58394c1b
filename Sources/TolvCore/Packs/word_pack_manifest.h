#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

namespace tolv::core {

// One installed word pack as its language's manifest records it.
struct InstalledWordPack {
  std::string id{};
  std::string name{};
  std::string category{};
  std::string description{};
  std::int64_t version = 0;
  std::string sha256{};  // of the stored file, 64 lower-case hex digits
  std::int64_t entryCount = 0;
  bool enabled = true;
  std::string etag{};       // "" when the service gave none
  double downloadedAt = 0;  // seconds since 1970-01-01 UTC

  bool operator==(const InstalledWordPack&) const = default;
};

// The hotword list of a language: its entity tag, the time of the last
// successful check with the service and its entry count.
struct HotwordState {
  std::string etag;
  double refreshedAt = 0;
  std::int64_t entryCount = 0;

  bool operator==(const HotwordState&) const = default;
};

// "manifest.json" of a language's overlays folder (see word_pack_manifest.md).
struct WordPackManifest {
  std::map<std::string, InstalledWordPack, std::less<>> packs;
  std::optional<HotwordState> hotwords;

  // None when the bytes fail to decode in any part: the caller takes the
  // empty manifest then.
  static std::optional<WordPackManifest> decode(std::string_view bytes);
  // Compact JSON; none when a text is not UTF-8.
  std::optional<std::string> encode() const;

  bool operator==(const WordPackManifest&) const = default;
};

}  // namespace tolv::core
