/*
 * Merges the word lists of a folder into one sorted list in which each word keeps its smallest
 * level. File names alone decide which lists are read; the words then pass through a hash map that
 * removes duplicates across lists.
 */
#include "scowl_words.h"

#include <algorithm>
#include <charconv>
#include <optional>
#include <system_error>
#include <unordered_map>

#include "chinese/zh_lattice/text_table_load.h"

namespace tolv::langdata {
namespace {

namespace fs = std::filesystem;

// The hyphen belongs to the match, so a name that merely begins with "american" does not qualify.
constexpr std::string_view kVariants[] = {"english-", "american-"};

// The size level of a list file name, when it is one of the variants read.
std::optional<int> list_level(const std::string& name) {
  if (std::none_of(std::begin(kVariants), std::end(kVariants),
                   [&](std::string_view variant) { return name.starts_with(variant); }))
    return std::nullopt;
  // The level follows the last dot and must be a number to the very end: "english-words.35" gives
  // 35, "english-words.35.txt" gives none.
  const std::size_t dot = name.rfind('.');
  if (dot == std::string::npos || dot + 1 == name.size()) return std::nullopt;
  int level = 0;
  const char* first = name.data() + dot + 1;
  const char* last = name.data() + name.size();
  const auto parsed = std::from_chars(first, last, level);
  if (parsed.ec != std::errc() || parsed.ptr != last) return std::nullopt;
  return level;
}

}  // namespace

ime::Result<ScowlWords> read_scowl_words(const fs::path& folder, int max_level) {
  std::error_code error;
  fs::directory_iterator listing(folder, error);
  if (error) return ime::fail("cannot list " + folder.string() + ": " + error.message());
  ScowlWords result;
  for (const fs::directory_entry& entry : listing) {
    const auto level = list_level(entry.path().filename().string());
    if (level && *level <= max_level) result.files.push_back(entry.path());
  }
  if (result.files.empty()) return ime::fail("no English or American word list in " + folder.string());
  // A directory is listed in no fixed order; sorting makes the recorded file list repeatable.
  std::sort(result.files.begin(), result.files.end());

  std::unordered_map<std::string, int> level_of;
  for (const fs::path& file : result.files) {
    IME_TRY_ASSIGN(text, ime::zh_lattice::read_table_text(file));
    // Dereferenced without a test because only names that gave a level were put in the list.
    const int level = *list_level(file.filename().string());
    for (const std::string_view line : ime::zh_lattice::table_lines(text)) {
      if (line.empty()) continue;
      if (line.ends_with("'s")) {
        // Counts lines, not distinct words: a form found in two lists adds 2.
        ++result.possessives_left_out;
        continue;
      }
      auto [it, added] = level_of.try_emplace(std::string(line), level);
      // A word in lists 50 and 10 ends at 10, whichever is read first.
      if (!added) it->second = std::min(it->second, level);
    }
  }
  result.words.reserve(level_of.size());
  for (auto& [text, level] : level_of) result.words.push_back({text, level});
  // The map has no useful order, and its keys are unique, so comparing texts alone settles the
  // result.
  std::sort(result.words.begin(), result.words.end(),
            [](const LeveledWord& a, const LeveledWord& b) { return a.text < b.text; });
  return result;
}

}  // namespace tolv::langdata
