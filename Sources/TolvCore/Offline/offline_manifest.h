#pragma once

#include <cstdint>
#include <ctime>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include "TolvCore/Offline/offline_feature.h"
#include "TolvCore/Offline/offline_store_error.h"

namespace tolv::core {

// The record of the installed on-device models, "manifest.json" in the root of
// the offline model store. Its format is described in offline_manifest.md.
struct OfflineManifest {
  struct Entry {
    std::string sha256;  // digest recorded for the installed model
    std::int64_t bytes = 0;

    bool operator==(const Entry&) const = default;
  };
  // Feature raw value, then model name. Kept as texts: a manifest written by
  // an older program may name features this one no longer knows.
  using Installed = std::map<std::string, std::map<std::string, Entry>, std::less<>>;

  static constexpr std::int64_t currentVersion = 1;

  std::int64_t version = currentVersion;
  std::string platform;
  Installed installed;
  std::vector<std::string> langs;
  std::string dialect;
  std::optional<std::string> sdkVersion;
  std::string updatedAt;  // internet date-time in UTC

  bool operator==(const OfflineManifest&) const = default;

  // The manifest in `file`; none when the file is missing or unreadable or
  // does not decode.
  static std::optional<OfflineManifest> load(const std::filesystem::path& file);
  // Replaces `file` whole through a temporary file, so a reader never sees a
  // part of it.
  [[nodiscard]] std::optional<OfflineStoreError> save(const std::filesystem::path& file) const;

  // Every member but "sdkVersion" is required, other members are ignored, and
  // a version of 0 or less is refused (badManifest).
  static std::variant<OfflineManifest, OfflineStoreError> decode(std::string_view json);
  // Pretty-printed with sorted keys; "sdkVersion" only when present.
  std::variant<std::string, OfflineStoreError> encode() const;

  std::optional<Entry> entry(OfflineFeature feature, std::string_view model) const;
  void set(OfflineFeature feature, const std::string& model, Entry entry);
  // Drops the model, and the feature's object once it is empty.
  void remove(OfflineFeature feature, std::string_view model);
  // Per known feature in declaration order, its models in ascending order.
  std::vector<std::pair<OfflineFeature, std::string>> allModels() const;
  // The sum of every entry's bytes, held at the 64-bit limits.
  std::int64_t totalBytes() const;

  // The form of `updatedAt`: "2025-03-01T08:30:00Z".
  static std::string iso8601(std::time_t seconds);
};

}  // namespace tolv::core
