#include "TolvCore/Catalogs/clipboard_history.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <system_error>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Base/canonical_form.h"
#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Engine/packs_root.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

using Entry = ClipboardHistory::Entry;

std::size_t keptCount(std::int64_t limit) { return limit < 0 ? 0 : static_cast<std::size_t>(limit); }

bool isExpired(const Entry& entry, double now) { return now - entry.at > ClipboardHistory::ttlSeconds; }

// Unexpired entries (one exactly 90 days old, or dated in the future, stays),
// at most max(limit, 1) of them.
std::vector<Entry> pruned(std::vector<Entry> items, double now, std::int64_t limit) {
  std::erase_if(items, [now](const Entry& entry) { return isExpired(entry, now); });
  const auto kept = std::max<std::size_t>(keptCount(limit), 1);
  if (items.size() > kept) items.resize(kept);
  return items;
}

double secondsSince1970() {
  return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}

// The readable entries of `file`. A file that is not a history at all is
// moved aside, so that the next change does not write over what it held.
std::vector<Entry> readHistory(const std::filesystem::path& file) {
  const auto bytes = platform::readFile(file);
  if (!bytes) return {};
  auto entries = ClipboardHistory::decode(*bytes);
  if (entries) return std::move(*entries);
  if (platform::moveAside(file, "corrupt")) {
    Log::warn(Log::Category::panel, "剪贴板历史文件无法读取,已移到一旁");
  } else {
    Log::warn(Log::Category::panel, "剪贴板历史文件无法读取,也无法移到一旁");
  }
  return {};
}

}  // namespace

ClipboardHistory& ClipboardHistory::shared() {
  // The data folder holds the engine's packs folder.
  static ClipboardHistory history(packsRoot().parent_path() / fileName, nullptr,
                                  ImeSettings::shared()->clipboardLimit());
  return history;
}

ClipboardHistory::ClipboardHistory(std::filesystem::path file, platform::NotificationCenter* center,
                                   std::int64_t limit)
    : file_(std::move(file)),
      center_(center != nullptr ? center : &platform::NotificationCenter::local()),
      limit_(limit) {
  items_ = pruned(readHistory(file_), secondsSince1970(), limit);
}

std::vector<Entry> ClipboardHistory::list() const {
  std::lock_guard guard(lock_);
  return items_;
}

std::int64_t ClipboardHistory::maxRemoteID() const {
  std::lock_guard guard(lock_);
  std::optional<std::int64_t> largest;
  for (const auto& entry : items_) {
    if (entry.remoteID && (!largest || *entry.remoteID > *largest)) largest = entry.remoteID;
  }
  return largest.value_or(0);
}

void ClipboardHistory::setLimit(std::int64_t limit) {
  if (limit_.exchange(limit) == limit) return;
  std::vector<Entry> copy;
  {
    std::lock_guard guard(lock_);
    if (items_.size() > keptCount(limit)) items_.resize(keptCount(limit));
    copy = items_;
  }
  persist(copy);
}

bool ClipboardHistory::add(std::string_view text, double at, CopyMarking marking) {
  if (suspended_ || !recordingEnabled_ || marking == CopyMarking::concealed) return false;
  // The length first: it looks at no more of a huge copy than its head.
  if (hasMoreCharactersThan(text, maxLength) || trimmingWhitespaceAndNewlines(text).empty()) return false;
  const auto canonical = canonicalForm(text);
  std::vector<Entry> copy;
  {
    std::lock_guard guard(lock_);
    items_ = pruned(std::move(items_), at, limit_);
    // The same copy again: nothing to record (the pruned list waits for the
    // next change to be written).
    if (!items_.empty() && canonicalForm(items_.front().text) == canonical) return false;
    std::erase_if(items_, [&](const Entry& entry) { return canonicalForm(entry.text) == canonical; });
    items_.insert(items_.begin(), Entry{std::string(text), at, std::nullopt, std::nullopt});
    if (items_.size() > keptCount(limit_)) items_.resize(keptCount(limit_));
    copy = items_;
  }
  persist(copy);
  return true;
}

std::size_t ClipboardHistory::mergeRemote(const std::vector<Entry>& entries, double now) {
  if (entries.empty()) return 0;
  std::size_t appended = 0;
  std::vector<Entry> copy;
  {
    std::lock_guard guard(lock_);
    items_ = pruned(std::move(items_), now, limit_);
    // Taken once: clips of one batch are not compared with each other.
    std::set<std::int64_t> knownIDs;
    std::set<std::string> knownTexts;
    for (const auto& entry : items_) {
      if (entry.remoteID) knownIDs.insert(*entry.remoteID);
      knownTexts.insert(canonicalForm(entry.text));
    }
    for (const auto& entry : entries) {
      // A time that is no number would break the ordering below.
      if (entry.text.empty() || !std::isfinite(entry.at) || hasMoreCharactersThan(entry.text, maxLength) ||
          (entry.remoteID && knownIDs.contains(*entry.remoteID)) ||
          knownTexts.contains(canonicalForm(entry.text)) || isExpired(entry, now)) {
        continue;
      }
      items_.push_back(entry);
      ++appended;
    }
    if (appended == 0) return 0;
    // Stable: among equal times, entries already held stay ahead.
    std::ranges::stable_sort(items_, [](const Entry& a, const Entry& b) { return a.at > b.at; });
    if (items_.size() > keptCount(limit_)) items_.resize(keptCount(limit_));
    copy = items_;
  }
  persist(copy);
  return appended;
}

std::size_t ClipboardHistory::pruneExpired(double now) {
  std::size_t dropped = 0;
  std::vector<Entry> copy;
  {
    std::lock_guard guard(lock_);
    const auto before = items_.size();
    items_ = pruned(std::move(items_), now, limit_);
    dropped = before - items_.size();
    copy = items_;
  }
  if (dropped > 0) persist(copy);
  return dropped;
}

void ClipboardHistory::remove(std::string_view text) {
  const auto canonical = canonicalForm(text);
  std::size_t removed = 0;
  std::vector<Entry> copy;
  {
    std::lock_guard guard(lock_);
    removed =
        std::erase_if(items_, [&](const Entry& entry) { return canonicalForm(entry.text) == canonical; });
    copy = items_;
  }
  if (removed > 0) persist(copy);
}

void ClipboardHistory::clear() {
  {
    std::lock_guard guard(lock_);
    items_.clear();
  }
  persist({});
}

void ClipboardHistory::persist(const std::vector<Entry>& entries) {
  // Clips may hold anything the user copied: the file is the user's alone,
  // in a folder only the user can enter, or it is not written at all. Write
  // failures are not reported; the next change writes the list again.
  const auto folder = file_.parent_path();
  std::error_code ignored;
  std::filesystem::create_directories(folder.parent_path(), ignored);
  if (platform::Folders::makePrivateFolder(folder)) platform::writeFileAtomically(file_, encode(entries));
  center_->post(std::string(didChangeNotification), this);
}

}  // namespace tolv::core
