#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Base/clipboard_entry.h"
#include "TolvCore/Catalogs/clipboard_copy_marking.h"

namespace tolv::platform {
class NotificationCenter;
}  // namespace tolv::platform

namespace tolv::core {

// The texts the user copied, and the clips other devices of the account
// copied, newest first, in one JSON file (see clipboard_history.md) that only
// the user can read. Texts compare by canonical equivalence; lengths count
// user-perceived characters. Every change is written at once and announced by
// `didChangeNotification` with the history as object, on the changing thread,
// after the lock is released. Nothing here logs a clip's text.
//
// The history does not watch the clipboard: the clipboard watcher calls `add`
// with each new copy, clip sync calls `mergeRemote`, and the daily prune calls
// `pruneExpired`.
class ClipboardHistory {
 public:
  // Clip sync makes these from the service's clips (see Sync's ClipItem).
  using Entry = ClipboardEntry;

  // The initial limit.
  static constexpr std::int64_t cap = 20;
  // Entries older than 90 days expire.
  static constexpr double ttlSeconds = 7'776'000;
  // The longest text kept, in characters.
  static constexpr std::size_t maxLength = 5'000;
  static constexpr std::string_view didChangeNotification =
      "cn.sarvelun.inputmethod.TolvType.clipboardDidChange";
  static constexpr std::string_view fileName = "clipboard_history.json";

  // The process's history in the data folder, made on first use.
  static ClipboardHistory& shared();

  // Reads `file` and drops expired entries and those past `limit` (the
  // user's limit setting, so that a start keeps what the user chose to
  // keep), writing nothing. A missing file gives an empty history; one that
  // is no history at all is moved aside to "<file>.corrupt" and gives one
  // too. `center` defaults to the process's local centre.
  explicit ClipboardHistory(std::filesystem::path file, platform::NotificationCenter* center = nullptr,
                            std::int64_t limit = cap);
  ClipboardHistory(const ClipboardHistory&) = delete;
  ClipboardHistory& operator=(const ClipboardHistory&) = delete;

  const std::filesystem::path& file() const { return file_; }
  std::vector<Entry> list() const;
  // The cursor of clip sync: the largest remoteID, 0 when there is none.
  std::int64_t maxRemoteID() const;

  // While set (the system's secure input is on), copies are not recorded.
  bool suspended() const { return suspended_; }
  void setSuspended(bool suspended) { suspended_ = suspended; }
  // The user's clipboard-history switch; off until the watcher copies it in.
  bool recordingEnabled() const { return recordingEnabled_; }
  void setRecordingEnabled(bool enabled) { recordingEnabled_ = enabled; }
  std::int64_t limit() const { return limit_; }
  // A different limit trims the oldest entries past it and writes the list.
  void setLimit(std::int64_t limit);

  // Records a local copy first, moving an equal older entry up. False, with
  // nothing changed, while suspended or not recording, for a concealed copy,
  // a blank text, a text over `maxLength`, or the text of the newest entry.
  bool add(std::string_view text, double at, CopyMarking marking);
  // Appends the service's clips that are new by id and by text and not
  // expired, keeps the list newest first within the limit; returns how many
  // it appended (also those the limit then dropped).
  std::size_t mergeRemote(const std::vector<Entry>& entries, double now);
  // Drops expired entries and those past the limit; returns how many.
  std::size_t pruneExpired(double now);
  // Removes every entry with this text.
  void remove(std::string_view text);
  void clear();

  // The file's JSON, and back: the entries that have the entry's shape;
  // none for anything but an array.
  static std::string encode(const std::vector<Entry>& entries);
  static std::optional<std::vector<Entry>> decode(std::string_view json);

 private:
  void persist(const std::vector<Entry>& entries);

  const std::filesystem::path file_;
  platform::NotificationCenter* center_;
  // Flags set by the watcher's thread and read by whoever adds.
  std::atomic<bool> suspended_ = false;
  std::atomic<bool> recordingEnabled_ = false;
  std::atomic<std::int64_t> limit_ = cap;
  mutable std::mutex lock_;  // guards items_
  std::vector<Entry> items_;
};

}  // namespace tolv::core
