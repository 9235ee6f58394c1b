/*
 * Keeps pack bodies, the hotword list and their manifest in step on disk. A change takes the
 * mutex, resolves the folder (which may first move an old one), then passes withFileLock a lambda
 * that reads the manifest afresh, edits it and writes it back. The lambda reports through a
 * captured result that starts as failure, so a lock that cannot be taken reads as a failed change.
 * The mutex is not recursive: a method that holds it must not call `installed`, which takes it
 * itself.
 */
#include "TolvCore/Packs/word_pack_store.h"

#include <fcntl.h>
#include <stdio.h>

#include <algorithm>
#include <cerrno>

#include "Platform/Files/file_lock.h"
#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Foundation/sha256_hasher.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kManifestName = "manifest.json";
// The lock has a file of its own because the manifest is replaced by rename: a lock held on the
// manifest would stay with the replaced file and not exclude a process opening the new one.
constexpr std::string_view kLockName = ".manifest.lock";

fs::path legacyOverlaysDir(const fs::path& packsRoot, Language language) {
  return packsRoot / languageCode(language) / "overlays";
}

fs::path currentOverlaysDir(const fs::path& packsRoot, Language language) {
  return packsRoot / ".overlays" / languageCode(language);
}

// `id` must have passed isValidID: with an absolute path on the right, the path operator / would
// discard `folder`.
fs::path packPath(const fs::path& folder, std::string_view id) { return folder / (std::string(id) + ".tsv"); }

fs::path hotwordsPath(const fs::path& folder) {
  return folder / (std::string(WordPackStore::hotwordsID) + ".tsv");
}

bool fileExists(const fs::path& file) {
  std::error_code error;
  // The error_code overload does not throw; a failed lookup counts as not there.
  return fs::exists(file, error);
}

// Drops the records whose file has gone; true when any was dropped.
bool pruneMissing(const fs::path& folder, WordPackManifest& manifest) {
  return std::erase_if(manifest.packs, [&folder](const auto& entry) {
           return !fileExists(packPath(folder, entry.first));
         }) > 0;
}

std::vector<InstalledWordPack> newestFirst(const WordPackManifest& manifest) {
  std::vector<InstalledWordPack> records;
  records.reserve(manifest.packs.size());
  for (const auto& [id, record] : manifest.packs) records.push_back(record);
  // Stable sorting keeps the map's id order among equal times: a, b, c downloaded at 10, 30, 30
  // come out as b, c, a.
  std::ranges::stable_sort(records,
                           [](const auto& a, const auto& b) { return a.downloadedAt > b.downloadedAt; });
  return records;
}

// Spaces (Unicode space separators) and tabs only, or nothing.
bool isBlank(std::string_view piece) {
  if (piece.find_first_not_of(" \t") == std::string_view::npos) return true;
  return trimmingWhitespace(piece).empty();
}

// A rename that never replaces an existing target.
std::error_code renameWithoutReplacing(const fs::path& from, const fs::path& to) {
  // The kernel checks and renames in one step. A plain rename would replace a target folder that
  // is empty.
  if (::renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return {};
  if (errno != EINVAL) return std::error_code(errno, std::generic_category());
  // A file system without the flag: the check leaves a short window only.
  if (fileExists(to)) return std::make_error_code(std::errc::file_exists);
  std::error_code error;
  fs::rename(from, to, error);
  return error;
}

// Runs `change` holding the exclusive lock beside the folder's manifest (the
// caller holds the store's mutex); does nothing when the lock cannot be taken,
// so the change reports what it wrote itself.
template <class Change>
void withFileLock(const fs::path& folder, Change&& change) {
  std::error_code ignored;
  // The lock file lives inside the folder, so the folder must exist before the lock can be opened.
  fs::create_directories(folder, ignored);
  auto lock = platform::LockFile::open(folder / kLockName, O_NOFOLLOW, ignored);
  // lock() returns an error that is true on failure. `lock` has to stay in scope until `change`
  // has returned.
  if (!lock || lock->lock(platform::LockFile::Mode::kExclusive)) return;
  // Every write of the folder's files runs under this lock, so a temporary
  // file of one now was left by a writer that was killed.
  platform::removeLeftoverTemporaries(
      folder, [](std::string_view file) { return file == kManifestName || file.ends_with(".tsv"); });
  change();
}

}  // namespace

// Must run before anything creates the new folder, as withFileLock does: once that exists, the old
// folder can no longer be moved into its place. It is also called without the mutex, so the
// migration has to cope with concurrent callers. A failed move is only logged, and the new path is
// returned regardless.
fs::path WordPackStore::overlaysDir(Language language) const {
  if (auto migrated = migrateLegacy(packsRoot_, language); !migrated) {
    Log::warn(Log::Category::engine, "云词库迁移失败，原数据保留：" + migrated.error().message());
  }
  return currentOverlaysDir(packsRoot_, language);
}

std::optional<fs::path> WordPackStore::packFile(Language language, std::string_view id) const {
  // Checked first, so a refused id causes no disk access. A returned path does not mean that the
  // file exists.
  if (!WordPackMeta::isValidID(id)) return std::nullopt;
  return packPath(overlaysDir(language), id);
}

fs::path WordPackStore::hotwordsFile(Language language) const { return hotwordsPath(overlaysDir(language)); }

std::vector<WordPackStore::Installed> WordPackStore::installed(Language language) {
  std::lock_guard guard(lock_);
  const auto folder = overlaysDir(language);
  auto manifest = readManifest(folder);
  // The first pass runs without the file lock, so a listing with nothing to prune never waits for
  // another process. If the lock or the write fails, the list returned is still pruned in memory,
  // and the next call tries again.
  if (pruneMissing(folder, manifest)) {
    // Another process may have changed the manifest since: prune what is on
    // disk now.
    withFileLock(folder, [&] {
      manifest = readManifest(folder);
      if (pruneMissing(folder, manifest)) (void)writeManifest(folder, manifest);
    });
  }
  return newestFirst(manifest);
}

std::optional<WordPackStore::Installed> WordPackStore::installed(Language language, std::string_view id) {
  // Searches the full listing, so a record whose file has gone is not found. The mutex is taken
  // inside that call, not here.
  for (auto& record : installed(language)) {
    if (record.id == id) return std::move(record);
  }
  return std::nullopt;
}

std::vector<std::pair<std::string, fs::path>> WordPackStore::enabledFiles(Language language) {
  // The mutex is released again once the listing returns, so a file named in the result may be
  // gone when the caller opens it.
  const auto records = installed(language);
  const auto folder = overlaysDir(language);
  std::vector<std::pair<std::string, fs::path>> files;
  for (const auto& record : records) {
    if (record.enabled) files.emplace_back(record.id, packPath(folder, record.id));
  }
  return files;
}

std::optional<WordPackStore::HotState> WordPackStore::hotState(Language language) {
  std::lock_guard guard(lock_);
  const auto folder = overlaysDir(language);
  // A state without its file is withheld: sending its entity tag could bring a 304 with no list on
  // disk to keep.
  if (!fileExists(hotwordsPath(folder))) return std::nullopt;
  return readManifest(folder).hotwords;
}

std::optional<WordPackStore::Installed> WordPackStore::save(Language language, const WordPackMeta& meta,
                                                            std::string_view data, std::string_view etag,
                                                            double at) {
  if (!WordPackMeta::isValidID(meta.id)) return std::nullopt;
  std::lock_guard guard(lock_);
  const auto folder = overlaysDir(language);
  std::optional<Installed> saved;
  withFileLock(folder, [&] {
    // The body goes first: a process stopped before the manifest write leaves a file without a
    // record, not a new record without a file.
    if (!writeAtomic(data, packPath(folder, meta.id))) return;
    auto manifest = readManifest(folder);
    // Looked up before the record is replaced, so a pack that was switched off stays off after an
    // update. Hash and entry count below come from `data`, not from `meta`.
    const auto previous = manifest.packs.find(meta.id);
    Installed record{.id = meta.id,
                     .name = meta.name,
                     .category = meta.category,
                     .description = meta.description,
                     .version = meta.version,
                     .sha256 = sha256Hex(data),
                     .entryCount = countEntries(data),
                     .enabled = previous == manifest.packs.end() || previous->second.enabled,
                     .etag = std::string(etag),
                     .downloadedAt = at};
    manifest.packs.insert_or_assign(meta.id, record);
    if (writeManifest(folder, manifest)) saved = std::move(record);
  });
  return saved;
}

bool WordPackStore::setEnabled(Language language, std::string_view id, bool enabled) {
  std::lock_guard guard(lock_);
  const auto folder = overlaysDir(language);
  bool updated = false;
  withFileLock(folder, [&] {
    auto manifest = readManifest(folder);
    // No isValidID check is needed: `id` serves only as a lookup key here and never becomes a
    // path.
    const auto record = manifest.packs.find(id);
    if (record == manifest.packs.end()) return;
    record->second.enabled = enabled;
    updated = writeManifest(folder, manifest);
  });
  return updated;
}

bool WordPackStore::remove(Language language, std::string_view id) {
  if (!WordPackMeta::isValidID(id)) return false;
  std::lock_guard guard(lock_);
  const auto folder = overlaysDir(language);
  bool removed = false;
  withFileLock(folder, [&] {
    auto manifest = readManifest(folder);
    const auto record = manifest.packs.find(id);
    const bool existed = record != manifest.packs.end();
    if (existed) manifest.packs.erase(record);
    std::error_code ignored;
    // Runs even without a record, which clears a file left by an interrupted save, though the
    // result is then false. A process stopped after this line leaves a record without a file,
    // which `installed` prunes.
    fs::remove(packPath(folder, id), ignored);
    removed = writeManifest(folder, manifest) && existed;
  });
  return removed;
}

bool WordPackStore::saveHotwords(Language language, std::optional<std::string_view> data,
                                 std::string_view etag, double at) {
  std::lock_guard guard(lock_);
  const auto folder = overlaysDir(language);
  bool saved = false;
  withFileLock(folder, [&] {
    auto manifest = readManifest(folder);
    // Carried over when no body came: with 120 entries recorded, a 304 stores the new tag and time
    // and keeps 120. An empty body is different: it replaces the file and sets the count to 0.
    std::int64_t count = manifest.hotwords ? manifest.hotwords->entryCount : 0;
    if (data) {
      if (!writeAtomic(*data, hotwordsPath(folder))) return;
      count = countEntries(*data);
    }
    manifest.hotwords = HotState{std::string(etag), at, count};
    saved = writeManifest(folder, manifest);
  });
  return saved;
}

bool WordPackStore::clearHotwords(Language language) {
  std::lock_guard guard(lock_);
  const auto folder = overlaysDir(language);
  bool cleared = false;
  withFileLock(folder, [&] {
    std::error_code ignored;
    // With the file gone, hotState already returns none, even if the manifest write below fails.
    fs::remove(hotwordsPath(folder), ignored);
    auto manifest = readManifest(folder);
    manifest.hotwords.reset();
    cleared = writeManifest(folder, manifest);
  });
  return cleared;
}

std::string WordPackStore::sha256Hex(std::string_view bytes) {
  Sha256Hasher hasher;
  hasher.update(bytes);
  return hasher.finishHex();
}

// "a\r\nb\n#c\nd" gives 2: the feed at index 2 follows a carriage return and is skipped, so the
// first piece is "a\r\nb"; "#c" is not counted; "d" runs to the end.
std::int64_t WordPackStore::countEntries(std::string_view bytes) {
  if (!isValidUtf8(bytes)) return 0;
  std::int64_t count = 0;
  std::size_t start = 0;
  while (start < bytes.size()) {
    // A line feed right after a carriage return is part of one CR LF unit and
    // does not end the piece.
    auto end = bytes.find('\n', start);
    while (end != std::string_view::npos && end > 0 && bytes[end - 1] == '\r')
      end = bytes.find('\n', end + 1);
    // The last piece needs no line feed; `start` then becomes size + 1 and ends the loop.
    if (end == std::string_view::npos) end = bytes.size();
    const auto piece = bytes.substr(start, end - start);
    // "#" counts only as the very first byte: " #x" is an entry, while "#a\r\nb" is one piece and
    // not counted at all.
    if (!piece.empty() && !piece.starts_with('#') && !isBlank(piece)) ++count;
    start = end + 1;
  }
  return count;
}

Result<void, std::error_code> WordPackStore::migrateLegacy(const fs::path& packsRoot, Language language) {
  const auto oldFolder = legacyOverlaysDir(packsRoot, language);
  std::error_code error;
  // symlink_status looks at the entry itself, so a link with a missing target still counts as an
  // old folder.
  if (!fs::exists(fs::symlink_status(oldFolder, error))) return {};
  // Only the parent is created, because the rename needs its target to be absent.
  fs::create_directories(packsRoot / ".overlays", error);
  if (error) return error;
  if (const auto moved = renameWithoutReplacing(oldFolder, currentOverlaysDir(packsRoot, language))) {
    // Another caller may have moved it meanwhile: that is success too.
    if (fs::exists(fs::symlink_status(oldFolder, error))) return moved;
  }
  return {};
}

WordPackManifest WordPackStore::readManifest(const fs::path& folder) {
  const auto bytes = platform::readFile(folder / kManifestName);
  // A missing, unreadable or undecodable manifest counts as empty, so the next change writes one
  // holding only what that change adds.
  if (!bytes) return {};
  return WordPackManifest::decode(*bytes).value_or(WordPackManifest{});
}

bool WordPackStore::writeManifest(const fs::path& folder, const WordPackManifest& manifest) {
  const auto encoded = manifest.encode();
  // When encoding fails nothing is written, and the manifest on disk stays as it was.
  return encoded && writeAtomic(*encoded, folder / kManifestName);
}

bool WordPackStore::writeAtomic(std::string_view bytes, const fs::path& file) {
  // The error can be ignored because the write below fails by itself when the folder is missing.
  std::error_code ignored;
  fs::create_directories(file.parent_path(), ignored);
  return platform::writeFileAtomically(file, bytes);
}

}  // namespace tolv::core
