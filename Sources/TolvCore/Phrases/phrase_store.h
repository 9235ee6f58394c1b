#pragma once

#include <sys/types.h>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "TolvCore/Phrases/user_phrase.h"

namespace tolv::platform {
class NotificationCenter;
}  // namespace tolv::platform

namespace tolv::core {

// The user's phrases, kept in one JSON file (see phrase_store.md) and in
// memory as one list ordered by `sortOrder`, ties by `id`, with unique ids.
//
// Every change runs under an advisory lock on "<file>.lock" and first reloads
// the file when another process changed it since this store last read or
// wrote it, so the input-method server and the settings application editing
// at once lose no update. Reads answer from memory. A change whose write
// fails is taken back and reported as a failure. After every stored change
// `didChangeNotification` is posted on the changing thread with {"local":
// "true"} for the user's own edits (the sync driver pushes those) or
// "false" (sync, presets, use stamps). Nothing here logs a phrase's text.
//
// Safe to call from any thread.
class PhraseStore {
 public:
  static constexpr std::size_t maxShortcutLength = 16;
  static constexpr std::size_t maxTextLength = 500;
  static constexpr std::size_t maxIdLength = 40;
  // How many phrase candidates the input method asks `matches` for.
  static constexpr std::size_t matchLimit = 3;
  static constexpr std::string_view legacyIdPrefix = "c:";
  static constexpr std::string_view presetIdPrefix = "preset:";
  static constexpr std::string_view idAlphabet = "abcdefghijklmnopqrstuvwxyz234567";
  static constexpr std::string_view didChangeNotification =
      "cn.sarvelun.inputmethod.TolvType.phrasesDidChange";
  static constexpr std::string_view fileName = "user_phrases.json";
  // The header line of the exported TSV, without its line feed.
  static constexpr std::string_view tsvHeader = "# TolvType phrases v2\ttext\tshortcut\tpinned";

  using Clock = std::function<std::int64_t()>;
  // (id, text) of one preset.
  using Preset = std::pair<std::string, std::string>;

  struct TsvImport {
    std::size_t imported = 0;  // phrases stored afterwards
    std::size_t skipped = 0;   // data lines refused
    bool operator==(const TsvImport&) const = default;
  };

  // What the file holds: the phrases, and whether it had the legacy layout.
  struct FileContents {
    std::vector<UserPhrase> items;
    bool migratedFromV1 = false;
  };

  // "user_phrases.json" in the application-support folder.
  static std::filesystem::path sharedFile();
  // The store of `sharedFile`, made on first use.
  static PhraseStore& shared();
  // How many phrases `file` holds (0 when there is none), read without
  // changing anything; nothing when the file is there but cannot be read.
  static std::optional<std::size_t> countInFile(const std::filesystem::path& file);

  // Reads `file`: a missing or unreadable one gives an empty store; a corrupt
  // one is moved aside to "<file>.corrupt" (".corrupt.2" and so on when
  // earlier ones are there); a legacy one is rewritten in the current layout
  // at once, without a notification. `center` defaults to the process's local
  // centre; `clock` (milliseconds since 1970) to `nowMillis`.
  explicit PhraseStore(std::filesystem::path file, platform::NotificationCenter* center = nullptr,
                       Clock clock = {});
  PhraseStore(const PhraseStore&) = delete;
  PhraseStore& operator=(const PhraseStore&) = delete;

  const std::filesystem::path& file() const { return file_; }

  std::vector<UserPhrase> all() const;
  std::size_t count() const;
  std::optional<UserPhrase> get(std::string_view id) const;
  // Display order: pinned first; with `recentFirst` the used phrases next,
  // most recent first; then the rest in stored order.
  std::vector<UserPhrase> ordered(bool recentFirst) const;
  static std::vector<UserPhrase> ordered(std::vector<UserPhrase> phrases, bool recentFirst);
  // The phrases whose shortcut is the typed code (trimmed of blanks and
  // lower-cased), in display order with recent first, at most `limit`.
  std::vector<UserPhrase> matches(std::string_view input, std::size_t limit) const;

  // A new phrase first in stored order, stamped as used now; nothing when the
  // text or shortcut is invalid or the write failed.
  std::optional<UserPhrase> add(std::string_view text, std::string_view shortcut);
  // False when the id is not stored, the values are invalid or the write
  // failed; true without a write when nothing differs.
  bool update(std::string_view id, std::string_view text, std::string_view shortcut);
  // Inserts or replaces by id, keeping a replaced phrase's use stamp. False
  // when the values are invalid or the write failed.
  bool upsert(std::string_view id, std::string_view text, std::string_view shortcut, std::int64_t sortOrder,
              bool pinned);
  // `upsert` of each phrase (id, text, shortcut, sort order and pinned flag)
  // in turn, stored as one change: one write, one notification, whatever the
  // number of phrases. The number of valid phrases (those `upsert` would
  // accept), or nothing when the write failed.
  std::optional<std::size_t> upsertAll(const std::vector<UserPhrase>& phrases);
  // These return false only when a needed write failed; an unknown id or
  // unchanged value is no failure.
  bool remove(std::string_view id);
  bool clear();
  bool setPinned(std::string_view id, bool pinned);
  // Moves the phrase at stored position `from` to `to` and renumbers every
  // sort order 0, 1, 2 ...; out-of-range or equal positions change nothing.
  bool move(std::ptrdiff_t from, std::ptrdiff_t to);
  bool markUsed(std::string_view id);
  // Adds the presets whose ids are not stored, after the stored phrases;
  // returns how many (0 when the write failed).
  std::size_t seedPresets(const std::vector<Preset>& presets);
  // Replaces every phrase; the number stored, or nothing when the write failed.
  std::optional<std::size_t> replaceAll(const std::vector<UserPhrase>& phrases);
  // Merges pulled sync items (they win over local phrases of the same id);
  // the number of changes, or nothing when the write failed and the store
  // kept its phrases.
  std::optional<std::size_t> applySynced(const std::vector<SyncedPhraseItem>& items);

  // The phrases as TSV (see phrase_store.md), header included.
  std::string exportTSV() const;
  // Reads TSV in the current or the older two-column layout, replacing every
  // phrase or, with `merge`, replacing only stored phrases of the same id or
  // the same text and shortcut. Nothing when the write failed.
  std::optional<TsvImport> importTSV(std::string_view tsv, bool merge);
  // The text field of a TSV line unescaped: \t, \n and \\.
  static std::string unescape(std::string_view field);

  // The phrase that passes the phrase rules, not pinned and never used.
  static std::optional<UserPhrase> normalize(std::string_view id, std::string_view text,
                                             std::string_view shortcut, std::int64_t sortOrder);
  // Trimmed and lower-cased; empty is valid (no shortcut).
  static std::optional<std::string> normalizeShortcut(std::string_view shortcut);
  // The first phrase of each id, sorted stably by sort order, then id.
  static std::vector<UserPhrase> sanitize(std::vector<UserPhrase> phrases);
  // `items` applied in order to `current`: the sanitised result and the
  // number of changes.
  static std::pair<std::vector<UserPhrase>, std::size_t> mergeSynced(
      std::vector<UserPhrase> current, const std::vector<SyncedPhraseItem>& items);
  // "p_" and 12 random characters of `idAlphabet`.
  static std::string newId();
  static std::int64_t nowMillis();

  // The file's bytes decoded; nothing for a corrupt file.
  static std::optional<FileContents> decodeFile(std::string_view bytes);
  // The current layout of the file.
  static std::string encodeFile(const std::vector<UserPhrase>& phrases);

 private:
  // What identifies one version of the file on disk.
  struct FileStamp {
    dev_t device = 0;
    ino_t inode = 0;
    off_t size = 0;
    std::int64_t modifiedNanoseconds = 0;
    std::int64_t changedNanoseconds = 0;
    bool operator==(const FileStamp&) const = default;
  };
  enum class Outcome { unchanged, stored, failed };
  // Edits the list in place; false when it changed nothing.
  using Edit = std::function<bool(std::vector<UserPhrase>& items)>;

  // Runs one change under the file lock after reloading a file another
  // writer changed, writes the result and notifies.
  Outcome commit(const Edit& edit, bool local);
  // Re-reads the file when its stamp differs from the one last seen. A
  // missing, unreadable or corrupt file keeps the list in memory.
  void reloadIfChangedLocked();
  // Reads the file into `items_`; a corrupt one is moved aside.
  bool loadLocked(bool keepOnFailure);
  bool write(const std::vector<UserPhrase>& phrases);
  std::optional<FileStamp> stampOfFile() const;
  std::filesystem::path lockFile() const;
  // A use stamp later than every one in `items` and not before now.
  std::int64_t nextUseStamp(const std::vector<UserPhrase>& items) const;
  std::vector<UserPhrase> snapshot() const;

  const std::filesystem::path file_;
  platform::NotificationCenter* center_;
  Clock clock_;
  mutable std::mutex mutex_;  // guards items_ and seen_
  std::vector<UserPhrase> items_;
  std::optional<FileStamp> seen_;
};

}  // namespace tolv::core
