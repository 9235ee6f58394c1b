#pragma once

#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <utility>
#include <vector>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Packs/word_pack_manifest.h"
#include "TolvCore/Packs/word_pack_meta.h"

namespace tolv::core {

// The downloaded word packs and the hotword list of every language, kept on
// disk below the packs folder: per language, the folder ".overlays/<code>"
// holds "<id>.tsv" for each pack (byte for byte as served), "hotwords.tsv" and
// "manifest.json" (word_pack_manifest.md). The bodies are never parsed here,
// only hashed and their entry lines counted.
//
// Nothing is cached: every operation reads the manifest again. Each change is
// a read-modify-write under the store's mutex and the exclusive file lock
// beside the manifest, so changes of other threads and of other processes
// (the settings application and the input-method server each have a store)
// are never lost; files are replaced through a temporary file and a rename,
// so a reader, or a process killed mid-change, sees the old file or the new
// one whole.
class WordPackStore {
 public:
  using Installed = InstalledWordPack;
  using HotState = HotwordState;

  // The hotword list's file stem and engine overlay id.
  static constexpr std::string_view hotwordsID = "hotwords";

  // Touches nothing on disk.
  explicit WordPackStore(std::filesystem::path packsRoot) : packsRoot_(std::move(packsRoot)) {}
  WordPackStore(const WordPackStore&) = delete;
  WordPackStore& operator=(const WordPackStore&) = delete;

  const std::filesystem::path& packsRoot() const { return packsRoot_; }

  // The language's overlays folder, after moving the folder of earlier
  // versions ("<code>/overlays" inside the packs folder) there.
  std::filesystem::path overlaysDir(Language language) const;
  // "<id>.tsv" in the overlays folder; none for an id that is not a pack id
  // (WordPackMeta::isValidID), so no path leaves the folder.
  std::optional<std::filesystem::path> packFile(Language language, std::string_view id) const;
  std::filesystem::path hotwordsFile(Language language) const;

  // The installed packs, newest download first. Records whose file has gone
  // are dropped, and the manifest is rewritten without them.
  std::vector<Installed> installed(Language language);
  std::optional<Installed> installed(Language language, std::string_view id);
  // (id, file) of the enabled packs, newest download first.
  std::vector<std::pair<std::string, std::filesystem::path>> enabledFiles(Language language);
  // None without "hotwords.tsv" or without a recorded state.
  std::optional<HotState> hotState(Language language);

  // Stores `data` as the pack of `meta.id` and records it (keeping an earlier
  // record's enabled flag, else enabled) with the hash and entry count of
  // `data`. None when the id is refused or the pack or manifest could not be
  // written.
  std::optional<Installed> save(Language language, const WordPackMeta& meta, std::string_view data,
                                std::string_view etag, double at);
  // True when the pack has a record and the change was written.
  bool setEnabled(Language language, std::string_view id, bool enabled);
  // Deletes the pack's file and record. True when a record existed and the
  // manifest without it was written.
  bool remove(Language language, std::string_view id);
  // Stores the hotword list and its state (entity tag, time, entry count).
  // Without `data` (the service answered 304) the file stays and the earlier
  // entry count is kept. False when a file could not be written.
  bool saveHotwords(Language language, std::optional<std::string_view> data, std::string_view etag,
                    double at);
  // Deletes the hotword list and its state; false when the manifest could not
  // be written.
  bool clearHotwords(Language language);

  static std::string sha256Hex(std::string_view bytes);
  // The entry lines of an overlay text: pieces between bare line feeds (a
  // CR LF does not split) that are not blank (spaces and tabs) and do not
  // start with "#". 0 for bytes that are not UTF-8.
  static std::int64_t countEntries(std::string_view bytes);
  // Moves "<code>/overlays" of the packs folder to ".overlays/<code>" when
  // only the old folder exists; never merges into an existing new folder.
  static Result<void, std::error_code> migrateLegacy(const std::filesystem::path& packsRoot,
                                                     Language language);

 private:
  static WordPackManifest readManifest(const std::filesystem::path& folder);
  static bool writeManifest(const std::filesystem::path& folder, const WordPackManifest& manifest);
  static bool writeAtomic(std::string_view bytes, const std::filesystem::path& file);

  std::filesystem::path packsRoot_;
  std::mutex lock_;
};

}  // namespace tolv::core
