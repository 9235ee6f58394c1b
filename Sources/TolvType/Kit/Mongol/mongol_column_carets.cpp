/*
 * Turns a laid-out glyph line into caret positions. It first finds an offset for each UTF-16
 * index, then keeps those that fall on grapheme boundaries. The list is never empty, because index
 * 0 is added even for an empty text, and both lookups rely on that.
 */
#include "TolvType/Kit/Mongol/mongol_column_carets.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QTextBoundaryFinder>

#include "TolvCore/Layout/mongolian_glyph_line.h"

namespace tolv::app {

MongolColumnCarets::MongolColumnCarets(const QString& text, const core::MongolianGlyphLine& line) {
  const auto length = static_cast<std::size_t>(text.size());
  // The leftmost drawn glyph of each cluster; hidden glyphs are in no segment.
  std::vector<qreal> start(length + 1, std::numeric_limits<qreal>::infinity());
  // Seeds the backward pass below, so trailing characters without a glyph get the line's end. With
  // glyphs at 0 and 12 for indices 0 and 2 of a three-unit text 20 wide, the offsets become 0, 12,
  // 12, 20.
  start[length] = line.width();
  for (const auto& segment : line.segments()) {
    const auto& run = line.line().runs()[segment.run];
    for (std::size_t glyph = segment.glyphStart; glyph < segment.glyphStart + segment.glyphCount; ++glyph) {
      const auto index = static_cast<std::size_t>(run.utf16Indices[glyph]);
      if (index < length) start[index] = std::min(start[index], run.positions[glyph].x() - segment.shift);
    }
  }
  // A character without a glyph of its own sits where the next drawn one does.
  for (std::size_t index = length; index-- > 0;) start[index] = std::min(start[index], start[index + 1]);

  QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
  // Serves as the lower bound for the next offset, so the offsets never decrease even if glyphs
  // are placed out of text order.
  qreal previous = 0;
  for (qsizetype at = 0; at >= 0; at = graphemes.toNextBoundary()) {
    const qreal offset =
        at == 0 ? 0 : std::clamp(start[static_cast<std::size_t>(at)], previous, line.width());
    carets_.push_back({static_cast<int>(at), offset});
    previous = offset;
    if (at == text.size()) break;
  }
  // Guarantees a caret at the end of the text should the boundary walk stop before it.
  if (carets_.back().utf16Index != text.size())
    carets_.push_back({static_cast<int>(text.size()), line.width()});
}

int MongolColumnCarets::indexAt(qreal offset) const {
  // On a tie the earlier caret wins: halfway between carets at 0 and 10, the one at 0 is returned.
  const auto nearest = std::ranges::min_element(carets_, [offset](const Caret& a, const Caret& b) {
    return std::abs(a.offset - offset) < std::abs(b.offset - offset);
  });
  return nearest->utf16Index;
}

qreal MongolColumnCarets::offsetOf(int utf16Index) const {
  // An index inside a grapheme moves on to its end: with carets at 0, 2 and 5, index 3 gives the
  // offset of 5. Past the text, the last caret answers.
  const auto next = std::ranges::lower_bound(carets_, utf16Index, {}, &Caret::utf16Index);
  return next == carets_.end() ? carets_.back().offset : next->offset;
}

}  // namespace tolv::app
