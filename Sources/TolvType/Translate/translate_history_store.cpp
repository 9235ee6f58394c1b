/*
 * Keeps the translation history as one JSON file and announces each list that was written. A
 * caller builds the new list with adding(), which only computes, and hands it to save(); load()
 * reads it back and turns a missing or invalid file into an empty list.
 */
#include "TolvType/Translate/translate_history_store.h"

#include <algorithm>
#include <system_error>
#include <utility>

#include "Platform/Files/file_reading.h"
#include "Platform/Files/file_writing.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Engine/packs_root.h"

namespace tolv::app {

std::filesystem::path TranslateHistoryStore::defaultFile() {
  return core::packsRoot().parent_path() / fileName;
}

void TranslateHistoryStore::save(std::vector<TranslateHistoryItem> items, const std::filesystem::path& file,
                                 platform::NotificationCenter* center) {
  if (items.size() > kLimit) items.resize(kLimit);
  // Encoded once, so that the file and the notification carry the same text.
  auto encoded = TranslateHistoryItem::encode(items);
  // A folder that cannot be made shows as a failed write below.
  std::error_code ignored;
  std::filesystem::create_directories(file.parent_path(), ignored);
  if (!platform::writeFileAtomically(file, encoded)) return;
  (center != nullptr ? *center : platform::NotificationCenter::local())
      .post(std::string(didChange), nullptr, {{std::string(itemsKey), std::move(encoded)}});
}

std::vector<TranslateHistoryItem> TranslateHistoryStore::load(const std::filesystem::path& file) {
  const auto bytes = platform::readFile(file);
  if (!bytes) return {};
  return TranslateHistoryItem::decode(*bytes).value_or(std::vector<TranslateHistoryItem>{});
}

std::vector<TranslateHistoryItem> TranslateHistoryStore::adding(
    const std::vector<TranslateHistoryItem>& history, TranslateHistoryItem item) {
  std::vector<TranslateHistoryItem> result;
  result.reserve(std::min(history.size() + 1, kLimit));
  for (const auto& old : history) {
    if (old.input == item.input && old.to == item.to) continue;
    // The new item is counted in advance: with 50 old entries and no match, the loop stops at 49
    // and the insertion below makes 50. Matches are skipped before this test and use up no place.
    if (result.size() + 1 == kLimit) break;
    result.push_back(old);
  }
  result.insert(result.begin(), std::move(item));
  return result;
}

}  // namespace tolv::app
