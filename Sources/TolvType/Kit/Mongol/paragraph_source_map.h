#pragma once

#include <utility>
#include <vector>

#include <QString>

namespace tolv::app {

// Ties the columns of a paragraph back to the paragraph's own text. Columns
// hold the paragraph's words in order, joined by single spaces, so a
// position in a column maps to one in the text and a range of the text to a
// range of each column; the text between two words keeps its own spaces and
// line feeds. Offsets are UTF-16 units.
class ParagraphSourceMap {
 public:
  ParagraphSourceMap(const QString& text, const std::vector<QString>& columns);

  // The offset in the text of `columnOffset` in column `column`.
  int sourceOffset(int column, int columnOffset) const;
  // The part of column `column` that lies within [start, end) of the text,
  // as [first, last) in the column; empty (first == last) when none does.
  std::pair<int, int> columnRange(int column, int start, int end) const;

 private:
  struct Word {
    int columnStart = 0;
    int sourceStart = 0;
    int length = 0;
  };
  struct Column {
    std::vector<Word> words;
    int length = 0;
    // Where the text stands before the column's first word.
    int sourceBase = 0;
  };

  std::vector<Column> columns_;
};

}  // namespace tolv::app
