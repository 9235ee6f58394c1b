/*
 * Holds the recent emoji in memory under a mutex and mirrors each change to disk. A change edits
 * the list under the lock, then writes the file and posts the notification without it, so an
 * observer may call list() without locking the same non-recursive mutex twice.
 */
#include "TolvCore/Catalogs/emoji_recents.h"

#include <algorithm>
#include <system_error>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Base/canonical_form.h"
#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Engine/packs_root.h"

namespace tolv::core {
namespace {

std::vector<std::string> readList(const std::filesystem::path& file) {
  const auto bytes = platform::readFile(file);
  return bytes ? EmojiRecents::decode(*bytes) : std::vector<std::string>{};
}

}  // namespace

EmojiRecents& EmojiRecents::shared() {
  // The data folder holds the engine's packs folder.
  static EmojiRecents recents(packsRoot().parent_path() / fileName);
  return recents;
}

// file_ is declared before items_ and so is set first; readList must use the member, since the
// parameter has been moved from.
EmojiRecents::EmojiRecents(std::filesystem::path file, platform::NotificationCenter* center)
    : file_(std::move(file)),
      center_(center != nullptr ? center : &platform::NotificationCenter::local()),
      items_(readList(file_)) {}

std::vector<std::string> EmojiRecents::list() const {
  std::lock_guard guard(lock_);
  return items_;
}

void EmojiRecents::note(std::string_view emoji) {
  const auto trimmed = trimmingWhitespaceAndNewlines(emoji);
  if (trimmed.empty() || characterCount(trimmed) > cap) return;
  std::vector<std::string> copy;
  {
    std::lock_guard guard(lock_);
    const auto canonical = canonicalForm(trimmed);
    // Comparing canonical forms lets two encodings of the same text count as one entry; the newly
    // picked spelling is the one kept.
    std::erase_if(items_, [&](const std::string& item) { return canonicalForm(item) == canonical; });
    items_.insert(items_.begin(), trimmed);
    // A new emoji on a full list makes 33 entries and the oldest falls off; a repeated one was
    // erased first, so nothing is lost.
    if (items_.size() > cap) items_.resize(cap);
    copy = items_;
  }
  persist(copy);
}

void EmojiRecents::clear() {
  {
    std::lock_guard guard(lock_);
    items_.clear();
  }
  persist({});
}

void EmojiRecents::persist(const std::vector<std::string>& items) {
  // Failures are not reported: the list in memory stays right, and the next
  // change writes it again.
  std::error_code ignored;
  std::filesystem::create_directories(file_.parent_path(), ignored);
  platform::writeFileAtomically(file_, encode(items));
  center_->post(std::string(didChangeNotification), this);
}

}  // namespace tolv::core
