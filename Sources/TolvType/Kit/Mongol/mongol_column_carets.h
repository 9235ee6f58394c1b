#pragma once

#include <vector>

#include <QString>

namespace tolv::core {
class MongolianGlyphLine;
}  // namespace tolv::core

namespace tolv::app {

// Where a caret can stand in one column of traditional Mongolian: between
// user-perceived characters only (a letter keeps its variation selector),
// with each position's distance from the start of the column along the
// drawn line (hidden control glyphs take no room).
class MongolColumnCarets {
 public:
  struct Caret {
    int utf16Index = 0;
    qreal offset = 0;
  };

  // `text` is the text `line` was laid out from.
  MongolColumnCarets(const QString& text, const core::MongolianGlyphLine& line);

  // Ascending by index and by offset; the first at 0, the last at the end of
  // the text and of the line.
  const std::vector<Caret>& carets() const { return carets_; }
  // The caret nearest to `offset` along the column.
  int indexAt(qreal offset) const;
  // The offset of the caret at `utf16Index`, or of the next one after it.
  qreal offsetOf(int utf16Index) const;

 private:
  std::vector<Caret> carets_;
};

}  // namespace tolv::app
