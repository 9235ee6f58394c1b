#include "TolvCore/LanguagePacks/pack_installer.h"

#include <fcntl.h>
#include <stdio.h>
#include <sys/stat.h>

#include <cerrno>
#include <string>
#include <vector>

#include <QUuid>

#include "TolvCore/Engine/engine_handle.h"
#include "TolvCore/LanguagePacks/installed_pack.h"
#include "TolvCore/LanguagePacks/pack_extraction.h"
#include "TolvCore/LanguagePacks/pack_lock.h"
#include "TolvCore/LanguagePacks/pack_metadata.h"
#include "TolvCore/Packs/word_pack_store.h"

namespace tolv::core::PackInstaller {
namespace {

namespace fs = std::filesystem;

std::error_code lastError() { return {errno, std::generic_category()}; }

InstallError verifyFailed(std::string detail) {
  return {InstallError::Case::verifyFailed, std::move(detail)};
}

// Whether the installed pack is to be kept rather than replaced by the
// offered one: it is this pack file, intact, or an intact newer one.
bool installedIsCurrent(const Metadata& offered, std::string_view archiveSha256, Language language,
                        const fs::path& packDirectory) {
  if (matches(offered, archiveSha256, language, packDirectory)) return true;
  const auto installed = readInstalledManifest(packDirectory);
  if (!installed || offered.builtAt >= installed->builtAt) return false;
  const auto& installedArchive = installed->bundledArchiveSha256;
  return installedArchive && isSHA256(*installedArchive) &&
         matches(installed->metadata(), *installedArchive, language, packDirectory);
}

// The start of the name of every staging directory of the language; a
// UUID follows.
std::string stagingPrefix(Language language) {
  return "." + std::string(languageCode(language)) + ".install-";
}

// Removes the staging directories that earlier installs of the language left
// in `root` when they were killed. Only an installer holding the language's
// exclusive lock stages, so while it is held every one found is a leftover.
void removeStagingLeftovers(Language language, const fs::path& root) {
  const std::string prefix = stagingPrefix(language);
  std::vector<fs::path> leftovers;
  std::error_code error;
  for (fs::directory_iterator entry(root, error), end; !error && entry != end; entry.increment(error)) {
    const std::string name = entry->path().filename().string();
    if (name.starts_with(prefix) &&
        !QUuid::fromString(QString::fromStdString(name.substr(prefix.size()))).isNull())
      leftovers.push_back(entry->path());
  }
  for (const fs::path& leftover : leftovers) {
    std::error_code ignored;  // one that stays is removed by the next install
    fs::remove_all(leftover, ignored);
  }
}

// A directory that is removed with everything in it when this goes, whatever
// the install's outcome; a failure to remove it is of no consequence to the
// install.
class StagingDirectory {
 public:
  static Result<StagingDirectory, std::error_code> create(Language language, const fs::path& root) {
    const std::string uuid = QUuid::createUuid().toString(QUuid::WithoutBraces).toStdString();
    fs::path path = root / (stagingPrefix(language) + uuid);
    if (::mkdir(path.c_str(), 0755) != 0) return lastError();
    return StagingDirectory(std::move(path));
  }
  StagingDirectory(StagingDirectory&& other) noexcept : path_(std::exchange(other.path_, {})) {}
  StagingDirectory& operator=(StagingDirectory&&) = delete;
  ~StagingDirectory() {
    if (path_.empty()) return;
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }
  const fs::path& path() const { return path_; }

 private:
  explicit StagingDirectory(fs::path path) : path_(std::move(path)) {}
  fs::path path_;
};

// Opens the new lexicon as an engine would, without checking its checksum,
// without writing caches beside it and loading its blocks lazily: a pack
// whose lexicon the engine refuses is never swapped in.
Result<void, InstallFailure> testOpen(Language language, const fs::path& directory) {
  const auto engine = EngineHandle::open(language, directory, /*skipChecksum=*/true, /*allowAuxWrite=*/false,
                                         /*lazyBlobs=*/true);
  if (!engine) return verifyFailed(EngineHandle::lastError().value_or("新词库无法打开"));
  engine->close();
  return {};
}

// Puts `staging` in the place of `packDirectory` with one rename: exchanged
// with the old directory, which then lies at `staging`, or moved into the
// free place, failing if the place was taken meanwhile.
Result<void, std::error_code> swapIn(const fs::path& staging, const fs::path& packDirectory) {
  struct stat info {};
  const bool exists = ::lstat(packDirectory.c_str(), &info) == 0;
  const unsigned flags = exists ? RENAME_EXCHANGE : RENAME_NOREPLACE;
  if (::renameat2(AT_FDCWD, staging.c_str(), AT_FDCWD, packDirectory.c_str(), flags) != 0) return lastError();
  return {};
}

Result<std::optional<Manifest>, InstallFailure> installLocked(const fs::path& packFile, Language language,
                                                              const fs::path& root, bool force,
                                                              const ProgressCallback& progress) {
  removeStagingLeftovers(language, root);
  const std::string_view code = languageCode(language);
  const auto offered = metadata(packFile);
  if (!offered || offered->lang != code) {
    return InstallError{InstallError::Case::manifestUnreadable,
                        "分发包语种或元信息无效: " + packFile.filename().string()};
  }
  const fs::path packDirectory = root / code;
  TOLV_TRY_ASSIGN(archive, archiveSHA256(packFile));
  if (!force && installedIsCurrent(*offered, archive, language, packDirectory))
    return std::optional<Manifest>();

  TOLV_TRY_ASSIGN(staging, StagingDirectory::create(language, root));
  TOLV_TRY_ASSIGN(manifest, extract(packFile, language, staging.path(), archive, progress));
  if (manifest.metadata() != *offered || !matches(*offered, archive, language, staging.path())) {
    return verifyFailed("清单与分发包不一致或缺少完整词库");
  }
  TOLV_TRY(testOpen(language, staging.path()));
  TOLV_TRY(WordPackStore::migrateLegacy(root, language));
  TOLV_TRY(swapIn(staging.path(), packDirectory));
  return std::optional<Manifest>(std::move(manifest));
}

}  // namespace

Result<std::optional<Manifest>, InstallFailure> install(const fs::path& packFile, Language language,
                                                        const fs::path& root, bool force,
                                                        const ProgressCallback& progress) {
  return withPackLock(language, root, /*exclusive=*/true,
                      [&] { return installLocked(packFile, language, root, force, progress); });
}

}  // namespace tolv::core::PackInstaller
