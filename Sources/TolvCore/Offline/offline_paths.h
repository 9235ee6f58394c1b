#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string_view>

#include "TolvCore/Offline/offline_feature.h"
#include "TolvCore/Offline/offline_store_error.h"

namespace tolv::core {

// Where the offline model store keeps its files: a persistent root with the
// manifest, the partial package downloads and the migration marker, and a
// cache root with one plain folder per model, from which the on-device OCR
// reads the model's files. The two roots may be the same folder. Paths are
// derived on every use; nothing is kept in memory.
//
// Callers must not run removeRetiredModels() or a manifest write while another
// writer of the same store runs.
class OfflinePaths {
 public:
  // Features whose data earlier versions kept; removeRetiredModels() deletes it.
  static constexpr std::array<std::string_view, 2> kRetiredFeatures{"asr", "nmt"};

  explicit OfflinePaths(std::filesystem::path root,
                        std::optional<std::filesystem::path> cacheRoot = std::nullopt);

  // The process's store: "tolv" beside the engine's packs folder in the
  // program's data folder, with its cache root "TolvType/tolv" in the user's
  // caches.
  static OfflinePaths defaultPaths();
  static std::filesystem::path defaultCacheRoot();

  const std::filesystem::path& root() const { return root_; }
  const std::filesystem::path& cacheRoot() const { return cacheRoot_; }

  std::filesystem::path manifestFile() const;
  // The folder the package downloader keeps partial packages in.
  std::filesystem::path downloadsDir() const;
  std::filesystem::path plainDir() const;
  std::filesystem::path plainFeatureDir(OfflineFeature feature) const;
  // None when `model` is not a plain folder name (empty, ".", "..", or with a
  // "/" or a NUL), so a model folder never lies outside its feature's folder.
  std::optional<std::filesystem::path> plainModelDir(OfflineFeature feature, std::string_view model) const;
  // The earlier place of the plain folder, in the root; none when both roots
  // are the same folder.
  std::optional<std::filesystem::path> legacyPlainDir() const;
  // Written once the downloads of before it were discarded.
  std::filesystem::path migrationMarker() const;

  // True when the model's plain folder can be listed and holds an entry whose
  // name does not begin with ".". Never fails.
  bool isPlainReady(OfflineFeature feature, std::string_view model) const;

  // Creates the root, the downloads folder, the cache root and the plain
  // folder; stops at the first failure.
  [[nodiscard]] std::optional<OfflineStoreError> ensureDirectories() const;
  // Creates the cache root, and the plain folder with mode 0700; an existing
  // plain folder is set to 0700 too, as far as that is allowed.
  [[nodiscard]] std::optional<OfflineStoreError> ensurePlainDirectory() const;
  // Deletes the data of retired features and their manifest entries, keeps in
  // the manifest only the languages the edition lets the user download,
  // discards the partial downloads once (until the marker exists), then
  // writes the marker. An unreadable manifest is left alone.
  [[nodiscard]] std::optional<OfflineStoreError> removeRetiredModels() const;

 private:
  std::filesystem::path root_;
  std::filesystem::path cacheRoot_;
};

}  // namespace tolv::core
