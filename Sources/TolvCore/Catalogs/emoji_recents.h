#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::platform {
class NotificationCenter;
}  // namespace tolv::platform

namespace tolv::core {

// The emoji the user picked most recently in the emoji panel, most recent
// first, kept across restarts in one JSON file (see emoji_recents.md). Every
// change is written at once and announced by `didChangeNotification` with the
// instance as object, on the changing thread, after the lock is released.
class EmojiRecents {
 public:
  // The most entries kept, and the longest text accepted in characters.
  static constexpr std::size_t cap = 32;
  static constexpr std::string_view didChangeNotification =
      "cn.sarvelun.inputmethod.TolvType.emojiRecentsDidChange";
  static constexpr std::string_view fileName = "emoji_recents.json";

  // The process's recents in the data folder, made on first use.
  static EmojiRecents& shared();

  // Reads `file`; a missing or malformed one gives an empty list. Writes
  // nothing. `center` defaults to the process's local centre.
  explicit EmojiRecents(std::filesystem::path file, platform::NotificationCenter* center = nullptr);
  EmojiRecents(const EmojiRecents&) = delete;
  EmojiRecents& operator=(const EmojiRecents&) = delete;

  const std::filesystem::path& file() const { return file_; }
  std::vector<std::string> list() const;

  // Puts `emoji` (trimmed of white space and line breaks) first, dropping an
  // equal older entry and anything past `cap`. An empty text or one longer
  // than `cap` characters changes nothing and announces nothing.
  void note(std::string_view emoji);
  // Empties the list; the file then holds an empty array.
  void clear();

  // The file's JSON, and back: the first `cap` strings of a JSON array of
  // strings, an empty list for anything else.
  static std::string encode(const std::vector<std::string>& items);
  static std::vector<std::string> decode(std::string_view json);

 private:
  void persist(const std::vector<std::string>& items);

  const std::filesystem::path file_;
  platform::NotificationCenter* center_;
  mutable std::mutex lock_;  // guards items_
  std::vector<std::string> items_;
};

}  // namespace tolv::core
