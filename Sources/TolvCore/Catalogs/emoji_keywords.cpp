/*
 * Builds one hash index from both keyword tables on first use and answers suggestions by exact
 * lookup in it. Keys are lower-cased both when indexed and when looked up, so the two sides must
 * keep using the same mapping.
 */
#include "TolvCore/Catalogs/emoji_keywords.h"

#include <algorithm>
#include <string>
#include <unordered_map>

#include "TolvCore/Base/text_case.h"
#include "TolvCore/Base/text_trimming.h"

namespace tolv::core::EmojiKeywords {
namespace {

using Index = std::unordered_map<std::string, std::vector<std::string>>;

std::vector<std::string_view> words(std::string_view list) {
  std::vector<std::string_view> result;
  // Empty runs are skipped: "a  b" gives "a" from 0 to 1, nothing at 2, then "b" from 3 to 4;
  // start becomes 5 and the loop ends.
  for (std::size_t start = 0; start <= list.size();) {
    const auto end = std::min(list.find(' ', start), list.size());
    if (end > start) result.push_back(list.substr(start, end - start));
    start = end + 1;
  }
  return result;
}

void appendNew(std::vector<std::string>& list, std::string_view emoji) {
  if (std::ranges::find(list, emoji) == list.end()) list.emplace_back(emoji);
}

// Each lower-cased key → the emoji of every row that holds it, in order of
// first appearance.
const Index& index() {
  static const Index built = [] {
    Index index;
    for (const auto rows : {baseRows(), expertRows()}) {
      for (const auto& row : rows) {
        const auto emojis = words(row.emojis);
        for (const auto key : words(row.keys)) {
          // A key found in several rows gathers the emoji of them all, those of the base rows
          // first.
          auto& list = index[lowerCased(key)];
          for (const auto emoji : emojis) appendNew(list, emoji);
        }
      }
    }
    return index;
  }();
  return built;
}

}  // namespace

std::size_t keywordCount() { return index().size(); }

std::vector<std::string> suggest(const std::vector<std::string>& words, std::size_t limit) {
  std::vector<std::string> result;
  // Needed because the loop compares the size only after adding, so a limit of 0 would still yield
  // one emoji.
  if (limit == 0) return result;
  for (const auto& word : words) {
    const auto key = lowerCased(trimmingSpacesAndTabs(word));
    if (key.empty()) continue;
    const auto found = index().find(key);
    if (found == index().end()) continue;
    for (const auto& emoji : found->second) {
      appendNew(result, emoji);
      if (result.size() >= limit) return result;
    }
  }
  return result;
}

}  // namespace tolv::core::EmojiKeywords
