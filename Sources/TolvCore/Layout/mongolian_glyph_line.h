#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include <QColor>
#include <QFont>
#include <QGlyphRun>
#include <QString>

#include "TolvCore/Layout/shaped_line.h"

class QPainter;

namespace tolv::core {

// One line of traditional Mongolian laid out for drawing as a column. Many
// fonts show the free variation selectors and the vowel separator as visible
// glyphs of their own when their shaping does not absorb them; this line
// leaves out exactly those glyphs and closes the gaps they leave. Built once
// per text and kept: drawing reuses the shaped runs. Needs the GUI
// application.
class MongolianGlyphLine {
 public:
  // Consecutive glyphs of one run that are drawn together.
  struct Segment {
    std::size_t run = 0;  // index into line().runs()
    std::size_t glyphStart = 0;
    std::size_t glyphCount = 0;
    // How far these glyphs move back along the line: the widths of all
    // glyphs hidden before them anywhere in the line.
    qreal shift = 0;
    friend bool operator==(const Segment&, const Segment&) = default;
  };
  // A control character whose glyph is hidden, and the advance taken out.
  struct Hidden {
    qsizetype utf16Index = 0;
    qreal width = 0;
    friend bool operator==(const Hidden&, const Hidden&) = default;
  };

  MongolianGlyphLine(std::string_view text, const QFont& font, const QColor& color);

  const ShapedLine& line() const { return line_; }
  const std::string& source() const { return source_; }
  const std::vector<Segment>& segments() const { return segments_; }
  const std::vector<Hidden>& hidden() const { return hidden_; }
  // The length of the drawn line along the writing direction: the line's
  // typographic width less the hidden widths, never below 0.
  qreal width() const { return width_; }

  // Draws the line horizontally in the painter's current coordinates, the
  // baseline on the x axis from the origin. The caller turns it into a column
  // (a translation to the column's place and a rotation by 90 degrees).
  void draw(QPainter& painter) const;

 private:
  ShapedLine line_;
  std::string source_;
  std::vector<Segment> segments_;
  std::vector<Hidden> hidden_;
  qreal width_ = 0;
  QColor color_;
  std::vector<QGlyphRun> segmentRuns_;  // one per segment, made once
};

}  // namespace tolv::core
