#pragma once

#include <vector>

#include <QFont>
#include <QPointF>
#include <QRawFont>
#include <QString>
#include <QtGlobal>

namespace tolv::core {

// One run of glyphs of a shaped line: consecutive characters set in one font
// and one script. Positions and advances are in pixels of the font's size;
// glyph positions count from the start of the whole line, with y growing
// downwards from the baseline.
struct ShapedRun {
  QRawFont font;
  std::vector<quint32> glyphs;
  std::vector<QPointF> positions;
  std::vector<QPointF> advances;
  // For each glyph, the UTF-16 index in the line's text of the character
  // whose cluster it belongs to.
  std::vector<qsizetype> utf16Indices;
};

// A text shaped as one horizontal line, the way a text system lays out a
// single line: characters go to the first of the font's families that draws
// them (its family list is the cascade), then to the system's fallback font;
// each run is shaped with HarfBuzz, one cluster per character, keeping the
// glyphs that fonts give to default-ignorable characters such as the
// Mongolian variation selectors. An ignorable character that no font maps is
// hidden (the space glyph, no advance) rather than drawn as a missing glyph.
// Runs follow in the order of the text; right-to-left runs hold their glyphs
// in visual order, but runs are not reordered. Needs the GUI application.
class ShapedLine {
 public:
  ShapedLine() = default;
  ShapedLine(const QString& text, const QFont& font);

  const std::vector<ShapedRun>& runs() const { return runs_; }
  // The sum of all advances.
  qreal typographicWidth() const { return width_; }

 private:
  std::vector<ShapedRun> runs_;
  qreal width_ = 0;
};

}  // namespace tolv::core
