// Traditional Mongolian candidates as vertical columns: each candidate a
// cell of one or more columns running top to bottom, following each other
// from left to right, wrapping into bands of columns when it needs more than
// fit side by side.
#include <algorithm>
#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>

#include "TolvCore/Layout/mongolian_word_layout.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {
namespace {

using core::CandidateOrigin;
using core::MongolianGlyphLine;

// Labels of suffix candidates are set in the system font at this size for a
// candidate font of 18.
constexpr double kSuffixLabelSize = 15;

// The first candidate decides for the whole list; the empty test must come before front().
bool suffixNumbering(const std::vector<core::Candidate>& candidates) {
  return !candidates.empty() && candidates.front().origin.kind() == CandidateOrigin::Kind::mvfSuffix;
}

}  // namespace

// Lays out the candidates without painting: it settles one column height and stride for the whole
// list, then places the cells in order, opening a new band when one is full. With numberEveryCell
// the width limit falls away, so everything lands in one band, and cells count as labelled even
// where the state shows no index numbers.
CandidateContentView::VerticalPlan CandidateContentView::verticalPlan(bool numberEveryCell) const {
  const auto& metrics = state_.metrics;
  auto& fonts = FontProvider::shared();
  const QFont font = languageFont();
  const bool suffix = suffixNumbering(state_.candidates);
  // The label grows with the candidate font: at 18 it is 15, at 36 it is 30.
  const QFont digitFont = suffix ? FontProvider::systemFont(metrics.fontSize / 18 * kSuffixLabelSize)
                                 : fonts.monoCTFont(metrics.indexFontSize);
  const QFontMetricsF fontMetrics(font);
  const QFontMetricsF digitMetrics(digitFont);
  const double pad = verticalPad();
  const auto palette = colors();
  const auto measure = [&font](std::string_view text) {
    return static_cast<double>(MongolianGlyphLine(text, font, Qt::black).width());
  };

  VerticalPlan plan;
  const bool labelled = state_.showsIndexNumbers || numberEveryCell;
  const bool monospacedDirect = !suffix && state_.mode == core::CommitMode::direct;
  plan.headerHeight = labelled && !monospacedDirect
                          ? std::ceil(digitMetrics.ascent() + digitMetrics.descent() + metrics.indexGap)
                          : 0;
  // Suffix candidates leave room at the top for their key.
  double bandOrigin = suffix ? std::ceil(metrics.fontSize * 1.25 + pad) : 0;

  double widest = 0;
  double tallestWord = 0;
  for (const auto& candidate : state_.candidates) {
    widest = std::max(widest, measure(candidate.displayText()));
    tallestWord =
        std::max(tallestWord, core::MongolianWordLayout::minimumHeight(candidate.displayText(), measure));
  }
  // The tallest word is the floor, so columns() gets at least the height that word needs. A
  // measured height goes before the estimate: without one, a stripMaxLength of 300 and a widest
  // text of 120 give 120.
  plan.columnHeight = std::max(
      tallestWord, state_.measuredVerticalColumnHeight.value_or(std::min(metrics.stripMaxLength, widest)));
  plan.stride = fontMetrics.ascent() + fontMetrics.descent() + metrics.stripGap;

  const bool control = state_.pageCount >= 2 || state_.hasMore || state_.expanded;
  // Room at the right for the paging button, at least one stride wide. The expanded list keeps
  // none: its button sits in the corner of the paint rectangle.
  const double reserve = control && !state_.expanded ? std::max(plan.stride, pageControlReserve()) : 0;
  double perBandLimit = std::numeric_limits<double>::infinity();
  if (!numberEveryCell) {
    // Whole strides that fit: a budget of 200, padding of 10, a reserve of 30 and a stride of 40
    // leave 150, hence 3. The inner max keeps this at one or more when the budget is too small.
    const double fitting = std::floor(
        std::max(state_.verticalWidthBudget - 2 * metrics.hPadding - reserve, plan.stride) / plan.stride);
    const double limit =
        state_.expanded ? metrics.gridStripsPerBand : std::numeric_limits<double>::infinity();
    perBandLimit = std::max(1.0, std::min(limit, fitting));
  }
  const double bandWidth = perBandLimit * plan.stride;

  double x = 0;
  double bandHeight = 0;
  double widestBand = 0;
  for (int i = 0; i < static_cast<int>(state_.candidates.size()); ++i) {
    const auto& candidate = state_.candidates[static_cast<std::size_t>(i)];
    const auto columns =
        core::MongolianWordLayout::columns(candidate.displayText(), plan.columnHeight, measure);
    const auto count = static_cast<double>(columns.size());
    // A candidate with more columns than a band holds folds inside its own cell: 5 columns at a
    // limit of 3 make a cell 3 strides wide and 2 rows high. No columns at all still take the room
    // of one.
    const double perBand = std::min(std::max(count, 1.0), perBandLimit);
    const double rows = std::max(1.0, std::ceil(count / perBand));
    const double cellWidth = perBand * plan.stride;
    const double cellHeight = (pad + plan.columnHeight) * rows + plan.headerHeight;
    double cellX = x;
    // At a limit of 5 strides, three cells of 2 columns put the third into a new band, as 6 is
    // more than 5. That band starts below the tallest cell of the one before.
    if (x > 0 && x + cellWidth > bandWidth) {
      bandOrigin += bandHeight;
      cellX = 0;
      x = cellWidth;
      bandHeight = cellHeight;
    } else {
      x += cellWidth;
      bandHeight = std::max(bandHeight, cellHeight);
    }
    widestBand = std::max(widestBand, x);

    const bool selected = state_.selectedIndex == i;
    VerticalCell cell;
    cell.index = i;
    // Counted from the first column and from the top, with the outer padding left out; plan.size
    // below adds it.
    cell.frame = QRectF(cellX, bandOrigin, cellWidth, cellHeight);
    cell.perBand = static_cast<int>(perBand);
    if (const auto label = candidateNumber(i, numberEveryCell)) {
      const auto& ink = selected ? palette.selectedText : suffix ? palette.text : palette.indexText;
      cell.numberLine.emplace(CandidateText{*label, digitFont, CandidateCanvas::color(ink, 1), false});
      cell.numberWidth = cell.numberLine->width();
    }
    const QColor glyphs = CandidateCanvas::color(selected ? palette.selectedText : palette.text, 1);
    for (const auto& column : columns) cell.lines.emplace_back(column, font, glyphs);
    plan.cells.push_back(std::move(cell));
  }
  // bandOrigin is the top of the last band by now, so that band's height is still to be added.
  plan.size = {std::ceil(2 * metrics.hPadding + reserve + widestBand),
               std::ceil(2 * pad + bandOrigin + bandHeight)};
  return plan;
}

// Paints with y pointing up, so a larger y is nearer the top of the window. The mark goes under
// the glyphs, the correction mark over them.
void CandidateContentView::drawVertical(QPainter& painter) {
  const auto plan = verticalPlan(false);
  const auto palette = colors();
  const auto& metrics = state_.metrics;
  const QFont font = languageFont();
  const QFontMetricsF fontMetrics(font);
  const double ascent = fontMetrics.ascent();
  const double descent = fontMetrics.descent();
  const double pad = verticalPad();
  const double width = this->width();
  const double height = this->height();

  if (suffixNumbering(state_.candidates)) {
    const auto key = state_.candidates.front().suffixKey().value_or(0);
    const CandidateTextLine line(
        CandidateText{QString::number(key), font, CandidateCanvas::color(palette.text, 1), false});
    line.draw(painter, {(width - line.width()) / 2, height - pad * 0.5 - ascent});
  }

  // Set before the loop, which reads each cell's box from here by candidate index; the list needs
  // an entry for each cell.
  state_.hitBoxes = candidateFrames();

  // Has to agree with the condition in verticalPlan() that keeps the reserve; otherwise the button
  // would cover candidates or leave a gap.
  if (state_.pageCount > 1 || state_.hasMore || state_.expanded) {
    const double side = pageControlReserve();
    if (state_.expanded) {
      const QRectF reference = paintRect();
      drawExpandButton(painter, palette,
                       QRectF(width - side - 2, CandidateCanvas::maxY(reference) - side - 2, side, side),
                       true);
    } else {
      // The same width the plan reserved. With a stride of 40 and a side of 24 the button starts 8
      // into the slot, which centres it.
      const double slot = std::max(plan.stride, side);
      drawExpandButton(
          painter, palette,
          QRectF(width - metrics.hPadding - slot + (slot - side) / 2, height - 1.5 * pad - side, side, side),
          false);
    }
  }

  // Centres the glyphs of a column in its stride.
  const double offset = plan.stride / 2 - (ascent - descent) / 2;
  const double labelAscent = QFontMetricsF(FontProvider::shared().monoCTFont(metrics.indexFontSize)).ascent();
  for (const auto& cell : plan.cells) {
    const QRectF& box = state_.hitBoxes[static_cast<std::size_t>(cell.index)];
    drawMark(painter, palette, cell.index, box);
    if (cell.numberLine) {
      cell.numberLine->draw(painter, {box.left() + (plan.stride - cell.numberWidth) / 2,
                                      CandidateCanvas::maxY(box) - pad * 0.5 - labelAscent});
    }
    for (std::size_t j = 0; j < cell.lines.size(); ++j) {
      const auto band = static_cast<double>(j / static_cast<std::size_t>(cell.perBand));
      const auto column = static_cast<double>(j % static_cast<std::size_t>(cell.perBand));
      painter.save();
      painter.translate(
          box.left() + column * plan.stride + offset,
          CandidateCanvas::maxY(box) - pad * 0.5 - plan.headerHeight - band * (pad + plan.columnHeight));
      // The line is set with y down; turned a quarter clockwise its baseline
      // runs down the column, the tops of the letters to the right.
      painter.scale(1, -1);
      painter.rotate(90);
      cell.lines[j].draw(painter);
      painter.restore();
    }
    drawCorrectionMarkIfNeeded(painter, palette, cell.index, box);
  }
}

}  // namespace tolv::app
