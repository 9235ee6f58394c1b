/*
 * Shapes a text once, picks out the glyphs that merely show a Mongolian control character, and
 * keeps the rest as segments that know how far to move back. The constructor does all the work,
 * and draw only replays the stored glyph runs. segments_ and segmentRuns_ are matched by index, so
 * they must keep the same length and order.
 */
#include "TolvCore/Layout/mongolian_glyph_line.h"

#include <algorithm>
#include <map>

#include <QList>
#include <QPainter>

namespace tolv::core {
namespace {

// Free variation selectors one to three, the vowel separator and selector four.
bool isHideableControl(char16_t unit) { return unit >= 0x180B && unit <= 0x180F; }

// Where the next cluster starts, for every UTF-16 index at which one starts.
std::map<qsizetype, qsizetype> clusterEnds(const std::map<qsizetype, int>& glyphsPerIndex,
                                           qsizetype textLength) {
  // The map gives the indices in ascending order, whatever order the glyphs have in their runs.
  // Clusters at 0, 1 and 3 in a text of length 5 give 0 to 1, 1 to 3 and 3 to 5.
  std::map<qsizetype, qsizetype> ends;
  qsizetype previous = -1;
  for (const auto& [index, count] : glyphsPerIndex) {
    if (index < 0 || index >= textLength) continue;
    if (previous >= 0) ends[previous] = index;
    previous = index;
  }
  if (previous >= 0) ends[previous] = textLength;
  return ends;
}

}  // namespace

MongolianGlyphLine::MongolianGlyphLine(std::string_view text, const QFont& font, const QColor& color)
    : source_(text), color_(color) {
  const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  line_ = ShapedLine(utf16, font);
  const auto& runs = line_.runs();

  std::map<qsizetype, int> glyphsPerIndex;
  for (const auto& run : runs) {
    for (const auto index : run.utf16Indices) ++glyphsPerIndex[index];
  }
  const auto nextCluster = clusterEnds(glyphsPerIndex, utf16.size());

  const auto isHidden = [&](const ShapedRun& run, std::size_t glyph) {
    const qsizetype index = run.utf16Indices[glyph];
    if (index < 0 || index >= utf16.size()) return false;
    const char16_t unit = utf16.at(index).unicode();
    if (!isHideableControl(unit)) return false;
    const auto end = nextCluster.find(index);
    // The control must be a cluster alone. At index 2 with the next cluster at 4, the glyph also
    // stands for unit 3 and has to stay.
    if (end == nextCluster.end() || end->second != index + 1) return false;
    if (glyphsPerIndex.at(index) != 1) return false;
    const QPointF advance = run.advances[glyph];
    // Hidden widths are closed by moving later glyphs back along x, which fits neither a negative
    // advance nor a vertical one.
    if (advance.x() < 0 || advance.y() != 0) return false;
    // Only the font's own glyph for the control is a stray mark; a glyph its
    // shaping substituted carries meaning.
    const QList<quint32> nominal = run.font.glyphIndexesForString(QString(QChar(unit)));
    return nominal.size() == 1 && nominal.front() != 0 && nominal.front() == run.glyphs[glyph];
  };

  // Runs on across all runs without a reset, as glyph positions count from the start of the line,
  // not of the run.
  qreal hiddenTotal = 0;
  for (std::size_t runIndex = 0; runIndex < runs.size(); ++runIndex) {
    const auto& run = runs[runIndex];
    std::size_t segmentStart = 0;
    for (std::size_t glyph = 0; glyph < run.glyphs.size(); ++glyph) {
      if (!isHidden(run, glyph)) continue;
      // Skips the empty segment that a hidden glyph at the start of a run, or right after another
      // hidden one, would leave. With five glyphs and the third hidden at width 6, the segments
      // are glyphs 0 to 1 with shift 0 and glyphs 3 to 4 with shift 6.
      if (glyph > segmentStart)
        segments_.push_back({runIndex, segmentStart, glyph - segmentStart, hiddenTotal});
      hidden_.push_back({run.utf16Indices[glyph], run.advances[glyph].x()});
      hiddenTotal += run.advances[glyph].x();
      segmentStart = glyph + 1;
    }
    if (run.glyphs.size() > segmentStart) {
      segments_.push_back({runIndex, segmentStart, run.glyphs.size() - segmentStart, hiddenTotal});
    }
  }
  width_ = std::max<qreal>(0, line_.typographicWidth() - hiddenTotal);

  segmentRuns_.reserve(segments_.size());
  for (const auto& segment : segments_) {
    const auto& run = runs[segment.run];
    const auto first = static_cast<qsizetype>(segment.glyphStart);
    const auto count = static_cast<qsizetype>(segment.glyphCount);
    QGlyphRun glyphRun;
    glyphRun.setRawFont(run.font);
    glyphRun.setGlyphIndexes(QList<quint32>(run.glyphs.begin() + first, run.glyphs.begin() + first + count));
    // These positions still include the hidden widths; draw takes them out by translating each
    // segment by its shift.
    glyphRun.setPositions(
        QList<QPointF>(run.positions.begin() + first, run.positions.begin() + first + count));
    segmentRuns_.push_back(std::move(glyphRun));
  }
}

void MongolianGlyphLine::draw(QPainter& painter) const {
  for (std::size_t index = 0; index < segments_.size(); ++index) {
    painter.save();
    painter.translate(-segments_[index].shift, 0);
    painter.setPen(color_);
    painter.drawGlyphRun(QPointF(0, 0), segmentRuns_[index]);
    painter.restore();
  }
}

}  // namespace tolv::core
