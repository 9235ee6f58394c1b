#pragma once

#include <cstddef>
#include <filesystem>
#include <string_view>
#include <vector>

#include "TolvType/Translate/translate_history_item.h"

namespace tolv::platform {
class NotificationCenter;
}  // namespace tolv::platform

namespace tolv::app {

// The recent text translations of this computer, newest first, in
// "translate_history.json" of the data folder. Every translation model of the
// process shows the same list: a save announces the saved list on the
// process's own centre, and each model adopts it.
class TranslateHistoryStore {
 public:
  TranslateHistoryStore() = delete;

  static constexpr std::size_t kLimit = 50;
  static constexpr std::string_view fileName = "translate_history.json";
  // Posted without object after every save that reached the file; "items"
  // holds the saved list encoded as in the file.
  static constexpr std::string_view didChange = "TolvTranslateHistoryChanged";
  static constexpr std::string_view itemsKey = "items";

  // The file in the data folder, beside the engine's packs folder.
  static std::filesystem::path defaultFile();

  // Writes the first `kLimit` items atomically, making the folder first, and
  // then announces them; a failed write announces nothing and leaves the old
  // file. `center` defaults to the process's local centre.
  static void save(std::vector<TranslateHistoryItem> items, const std::filesystem::path& file = defaultFile(),
                   platform::NotificationCenter* center = nullptr);
  // The saved list; empty when the file is missing, unreadable or not a
  // valid history.
  static std::vector<TranslateHistoryItem> load(const std::filesystem::path& file = defaultFile());

  // `history` with `item` put first: every entry of the same input into the
  // same target goes (the source language is not compared), and at most
  // `kLimit` entries stay.
  static std::vector<TranslateHistoryItem> adding(const std::vector<TranslateHistoryItem>& history,
                                                  TranslateHistoryItem item);
};

}  // namespace tolv::app
