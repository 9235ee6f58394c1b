#pragma once

#include <cstddef>
#include <span>
#include <string>
#include <string_view>
#include <vector>

// Emoji suggestions for typed words, from built-in keyword tables of their own
// (not the emoji catalog's keywords): Chinese words, pinyin and English, and
// words of the minority languages. The index is built once, on first use, and
// read-only afterwards.
namespace tolv::core::EmojiKeywords {

// One table row: its keys and its emoji, each list separated by single spaces.
struct KeywordRow {
  std::string_view keys;
  std::string_view emojis;
};

// 128 rows of Chinese words, pinyin and English words, one to three emoji each.
std::span<const KeywordRow> baseRows();
// 176 rows of one minority-language word and one emoji.
std::span<const KeywordRow> expertRows();

// The number of distinct lower-cased keys (664).
std::size_t keywordCount();

// Up to `limit` (at least 1) emoji for `words`, taken word by word: each word
// trimmed of spaces and tabs, lower-cased and looked up exactly; an emoji
// already taken is not repeated.
std::vector<std::string> suggest(const std::vector<std::string>& words, std::size_t limit);

}  // namespace tolv::core::EmojiKeywords
