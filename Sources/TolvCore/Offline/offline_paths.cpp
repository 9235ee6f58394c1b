/*
 * Derives the store's locations from its two roots and creates, checks or clears the folders
 * there. The path methods build on one another, from the roots through the plain folder down to a
 * single model, so a change to one reaches those below it. Folder work stops at the first failing
 * step and hands it back as an OfflineStoreError. ensureDirectories() ends in
 * ensurePlainDirectory(), and removeRetiredModels() depends on its order: data first, then the
 * manifest, then the marker.
 */
#include "TolvCore/Offline/offline_paths.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <string>
#include <utility>

#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "TolvCore/Offline/offline_manifest.h"
#include "TolvCore/Offline/path_component.h"
#include "TolvCore/Offline/sdk_lang_map.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

std::optional<OfflineStoreError> createFolders(const fs::path& folder) {
  std::error_code code;
  fs::create_directories(folder, code);
  // create_directories() returns false for a folder that was already there too, so the code alone
  // tells a failure.
  if (code) return OfflineStoreError::fileSystem("cannot create", folder, code);
  return std::nullopt;
}

// Removes `path` with its contents when it exists.
std::optional<OfflineStoreError> removeTree(const fs::path& path) {
  std::error_code code;
  // symlink_status() does not follow links, so a link whose target is gone still counts as
  // existing and gets removed.
  if (!fs::exists(fs::symlink_status(path, code))) return std::nullopt;
  fs::remove_all(path, code);
  if (code) return OfflineStoreError::fileSystem("cannot remove", path, code);
  return std::nullopt;
}

}  // namespace

// root_ is declared before cacheRoot_ and so initialised first; the fallback copies the member,
// because the parameter `root` has been moved from by then.
OfflinePaths::OfflinePaths(fs::path root, std::optional<fs::path> cacheRoot)
    : root_(std::move(root)), cacheRoot_(cacheRoot ? std::move(*cacheRoot) : root_) {}

OfflinePaths OfflinePaths::defaultPaths() {
  // The application-support folder is the parent of the engine's packs folder.
  return OfflinePaths(platform::Folders::applicationSupport() / "tolv", defaultCacheRoot());
}

fs::path OfflinePaths::defaultCacheRoot() { return platform::Folders::caches() / "TolvType" / "tolv"; }

fs::path OfflinePaths::manifestFile() const { return root_ / "manifest.json"; }

fs::path OfflinePaths::downloadsDir() const { return root_ / "downloads"; }

fs::path OfflinePaths::plainDir() const { return cacheRoot_ / "plain"; }

fs::path OfflinePaths::plainFeatureDir(OfflineFeature feature) const {
  return plainDir() / rawValue(feature);
}

std::optional<fs::path> OfflinePaths::plainModelDir(OfflineFeature feature, std::string_view model) const {
  // Must come before the join: joining an absolute name drops the left side, so a model "/x" would
  // give "/x" itself, and ".." would lead back to the plain folder.
  if (!isPathComponent(model)) return std::nullopt;
  return plainFeatureDir(feature) / model;
}

std::optional<fs::path> OfflinePaths::legacyPlainDir() const {
  // Compares the paths as written: "/a/b" and "/a/./b" count as different roots.
  if (cacheRoot_ == root_) return std::nullopt;
  return root_ / "plain";
}

fs::path OfflinePaths::migrationMarker() const { return root_ / "ocr-only-v1"; }

// One visible entry is enough; whether the model's files are complete is not looked at. A missing
// folder reads as not ready.
bool OfflinePaths::isPlainReady(OfflineFeature feature, std::string_view model) const {
  const auto folder = plainModelDir(feature, model);
  if (!folder) return false;
  std::error_code code;
  fs::directory_iterator entries(*folder, code);
  if (code) return false;
  for (const auto& entry : entries) {
    if (!entry.path().filename().string().starts_with('.')) return true;
  }
  return false;
}

std::optional<OfflineStoreError> OfflinePaths::ensureDirectories() const {
  if (auto error = createFolders(root_)) return error;
  if (auto error = createFolders(downloadsDir())) return error;
  return ensurePlainDirectory();
}

std::optional<OfflineStoreError> OfflinePaths::ensurePlainDirectory() const {
  if (auto error = createFolders(cacheRoot_)) return error;
  const auto plain = plainDir();
  std::error_code code;
  // mkdir() sets the mode at creation, so a new folder is never open to others, not even briefly.
  // It makes a single level, which is why the cache root is created first.
  if (::mkdir(plain.c_str(), 0700) != 0) {
    const int reason = errno;
    // EEXIST is also reported when a plain file has the name, hence the second test; `reason` was
    // saved because later calls may change errno.
    if (reason != EEXIST || !fs::is_directory(plain, code)) {
      return OfflineStoreError::fileSystem("cannot create", plain,
                                           std::error_code(reason, std::generic_category()));
    }
  }
  // Also tightens a folder made earlier; where that is not allowed the folder
  // still serves.
  fs::permissions(plain, fs::perms::owner_all, fs::perm_options::replace, code);
  return std::nullopt;
}

std::optional<OfflineStoreError> OfflinePaths::removeRetiredModels() const {
  auto manifest = OfflineManifest::load(manifestFile());
  for (const auto feature : kRetiredFeatures) {
    // For "asr" this removes "pkg/data/asr-data" under the root, and the next step "plain/asr"
    // under the cache root.
    if (auto error = removeTree(root_ / "pkg" / "data" / (std::string(feature) + "-data"))) return error;
    if (auto error = removeTree(plainDir() / feature)) return error;
    if (manifest) manifest->installed.erase(std::string(feature));
  }
  std::error_code code;
  // Just the downloads depend on the marker; the other steps run on each call.
  if (!fs::exists(migrationMarker(), code)) {
    if (auto error = removeTree(downloadsDir())) return error;
    if (auto error = createFolders(downloadsDir())) return error;
  }
  if (manifest) {
    const auto downloadable = SdkLangMap::downloadableLanguages();
    std::erase_if(manifest->langs, [&](const std::string& code) {
      return std::find(downloadable.begin(), downloadable.end(), code) == downloadable.end();
    });
    if (auto error = manifest->save(manifestFile())) return error;
  }
  if (auto error = createFolders(root_)) return error;
  // Written last: a failure above returns without a marker, so the next call discards the
  // downloads again. What counts later is that the file exists.
  if (!platform::writeFileAtomically(migrationMarker(), {}, &code)) {
    return OfflineStoreError::fileSystem("cannot write", migrationMarker(), code);
  }
  return std::nullopt;
}

}  // namespace tolv::core
