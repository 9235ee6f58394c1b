/*
 * Splits text into words at ASCII white space and packs them greedily into columns, with all
 * lengths coming from the caller's measure. minimumHeight and columns both build on words, so they
 * agree on what a word is.
 */
#include "TolvCore/Layout/mongolian_word_layout.h"

#include <algorithm>

namespace tolv::core::MongolianWordLayout {
namespace {

bool isSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }

}  // namespace

std::vector<std::string> words(std::string_view text) {
  std::vector<std::string> result;
  std::size_t start = 0;
  // The separators are ASCII, so cutting at their bytes never splits a
  // multi-byte character.
  for (std::size_t index = 0; index <= text.size(); ++index) {
    // The extra round at index == text.size() acts as a closing separator, so a last word with
    // nothing after it is kept.
    if (index < text.size() && !isSeparator(text[index])) continue;
    if (index > start) result.emplace_back(text.substr(start, index - start));
    start = index + 1;
  }
  return result;
}

double minimumHeight(std::string_view text, const Measure& measure) {
  double height = 0;
  for (const auto& word : words(text)) height = std::max(height, measure(word));
  return height;
}

std::vector<std::string> columns(std::string_view text, double height, const Measure& measure) {
  std::vector<std::string> result;
  std::size_t lineStart = 0;
  while (lineStart <= text.size()) {
    const std::size_t lineEnd = std::min(text.find('\n', lineStart), text.size());
    std::string open;
    bool hasOpen = false;
    for (auto& word : words(text.substr(lineStart, lineEnd - lineStart))) {
      if (!hasOpen) {
        open = std::move(word);
        hasOpen = true;
        continue;
      }
      std::string candidate = open + ' ' + word;
      // The joined text is measured whole, not summed from its words. If lengths simply added up,
      // words of 4, 5 and 3 with a space of 1 and height 10 would give 4 + 1 + 5 = 10, which fits,
      // then 14, which opens a new column.
      if (measure(candidate) > height) {
        result.push_back(std::move(open));
        open = std::move(word);
      } else {
        open = std::move(candidate);
      }
    }
    if (hasOpen) result.push_back(std::move(open));
    // Steps past the line feed; on the last line this gives text.size() + 1 and ends the loop.
    lineStart = lineEnd + 1;
  }
  if (result.empty()) result.emplace_back();
  return result;
}

}  // namespace tolv::core::MongolianWordLayout
