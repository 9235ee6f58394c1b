/*
 * Pairs the words of the columns with the words of the text by order alone, walking both side by
 * side once in the constructor. Each pair keeps its start on both sides, which sourceOffset uses
 * to go from column to text. columnRange goes the other way by trying each offset of a column
 * through sourceOffset.
 */
#include "TolvType/Kit/Mongol/paragraph_source_map.h"

#include <algorithm>

#include <QStringList>

namespace tolv::app {
namespace {

// The separators of the word layout: space, tab, carriage return, line feed.
bool separates(QChar unit) { return unit == u' ' || unit == u'\t' || unit == u'\r' || unit == u'\n'; }

}  // namespace

ParagraphSourceMap::ParagraphSourceMap(const QString& text, const std::vector<QString>& columns) {
  int cursor = 0;
  // At the end of the text this yields length 0 at text.size().
  const auto nextWord = [&]() -> std::pair<int, int> {
    while (cursor < text.size() && separates(text.at(cursor))) ++cursor;
    const int begin = cursor;
    while (cursor < text.size() && !separates(text.at(cursor))) ++cursor;
    return {begin, cursor - begin};
  };
  int previousEnd = 0;
  for (const QString& columnText : columns) {
    // A column without words maps to the end of the last word before it.
    Column column{.words = {}, .length = static_cast<int>(columnText.size()), .sourceBase = previousEnd};
    int at = 0;
    for (const QString& word : columnText.split(u' ', Qt::SkipEmptyParts)) {
      // Searching from `at` lets a repeated word find its own place rather than the first one's.
      at = static_cast<int>(columnText.indexOf(word, at));
      const auto [start, length] = nextWord();
      column.words.push_back({at, start, std::min(length, static_cast<int>(word.size()))});
      previousEnd = start + length;
      at += static_cast<int>(word.size());
    }
    columns_.push_back(std::move(column));
  }
}

int ParagraphSourceMap::sourceOffset(int column, int columnOffset) const {
  if (column < 0 || column >= static_cast<int>(columns_.size())) return 0;
  const Column& c = columns_[static_cast<std::size_t>(column)];
  int result = c.sourceBase;
  for (const Word& word : c.words) {
    if (columnOffset < word.columnStart) break;
    // An offset past the word stays at the word's end until the next word starts.
    result = word.sourceStart + std::min(columnOffset - word.columnStart, word.length);
  }
  return result;
}

std::pair<int, int> ParagraphSourceMap::columnRange(int column, int start, int end) const {
  if (column < 0 || column >= static_cast<int>(columns_.size()) || start >= end) return {0, 0};
  const int length = columns_[static_cast<std::size_t>(column)].length;
  int first = length + 1;
  int last = -1;
  // For text "ab  cd" and column "ab cd", offsets 0 to 5 map to 0, 1, 2, 4, 5, 6, so the range [4,
  // 6) gives {3, 5}.
  for (int offset = 0; offset <= length; ++offset) {
    const int source = sourceOffset(column, offset);
    if (source >= start) first = std::min(first, offset);
    if (source <= end) last = offset;
  }
  if (first >= last) return {0, 0};
  return {first, last};
}

}  // namespace tolv::app
