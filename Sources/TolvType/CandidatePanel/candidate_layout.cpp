// The collapsed arrangements of the candidate view: the one-line bar, the
// vertical list and the pages the input session cuts from them.
#include <algorithm>
#include <cmath>
#include <limits>
#include <numeric>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Session/candidate_pagination.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"

namespace tolv::app {
namespace {

using core::Language;
using Axis = core::CandidatePagination::Axis;

// The width of the widest room the panel ever takes.
constexpr double kWidthCap = 900;
// The narrowest bar or list.
constexpr double kMinimumWidth = 48;

}  // namespace

// An expanded view is never a list, whatever its layout setting, and neither is mvf. Sizing,
// frames and pagination all ask here, so they agree on the arrangement.
bool CandidateContentView::usesVerticalList() const {
  return state_.language != Language::mvf && !state_.expanded &&
         state_.layout == core::CandidateLayout::vertical;
}

// Caps the widest entries at one common width while narrower ones keep their own, in the order
// given. Going up the sorted widths, an entry below an equal share of the rest is paid in full,
// which raises the share of the others; the first at or above its share sets the cap. For 100, 300
// and 400 in 600 the shares are 200, then 250, so the result is 100, 250 and 250.
std::vector<double> CandidateContentView::balancedWidths(std::span<const double> widths, double available) {
  if (std::accumulate(widths.begin(), widths.end(), 0.0) <= available) return {widths.begin(), widths.end()};
  std::vector<double> sorted(widths.begin(), widths.end());
  std::ranges::sort(sorted);
  double rest = std::max(available, 0.0);
  double cap = std::numeric_limits<double>::infinity();
  const auto count = sorted.size();
  for (std::size_t k = 0; k < count; ++k) {
    const double share = rest / static_cast<double>(count - k);
    if (sorted[k] >= share) {
      cap = share;
      break;
    }
    rest -= sorted[k];
  }
  std::vector<double> balanced;
  balanced.reserve(widths.size());
  for (const double width : widths) balanced.push_back(std::min(width, cap));
  return balanced;
}

// A cell's box holds half a gap on each side of its content (see textFrame), so the bar starts
// half a gap early and the first label lines up with the padding: padding 10 and gap 8 give 6.
// Bubble skins keep at least 4.
double CandidateContentView::horizontalLeadingInset() const {
  if (core::isRTL(state_.language)) return state_.metrics.hPadding;
  const double inset = state_.metrics.hPadding - 0.5 * itemGap();
  return core::bubble(state_.skin) ? std::max(inset, 4.0) : inset;
}

// Balances the natural widths into the room left by the insets and the page control, then wraps
// each word in its share. The cell with the most lines sets the height of the whole row.
CandidateContentView::BarGeometry CandidateContentView::horizontalGeometry(double maxWidth) const {
  const auto cells = buildCells(false);
  const double gap = itemGap();
  const double pad = verticalPad();
  const bool control = state_.pageCount > 1 || state_.hasMore || state_.expanded;
  const double reserve = control ? pageControlReserve() + gap : 0;

  std::vector<double> natural;
  for (const auto& cell : cells) natural.push_back(cell.wordWidth + labelPart(cell) + gap);
  const double total = std::accumulate(natural.begin(), natural.end(), 0.0);
  const double leading = horizontalLeadingInset();
  const double insets = leading + state_.metrics.hPadding;
  const auto widths = balancedWidths(natural, std::max(maxWidth - insets - reserve, 1.0));

  std::size_t lines = 1;
  for (std::size_t i = 0; i < cells.size(); ++i) {
    const double textWidth = std::max(widths[i] - gap - labelPart(cells[i]), 1.0);
    lines = std::max(lines, wordLines(cells[i], textWidth).size());
  }
  const double rowHeight = lineHeight() * static_cast<double>(lines) + pad;

  BarGeometry geometry;
  const bool rtl = core::isRTL(state_.language);
  double before = 0;
  for (const double width : widths) {
    // Right-to-left frames hang from the right edge of `maxWidth`, so they are right only when it
    // is the view's real width, as candidateFrames passes it. With 300, padding 10 and widths 80
    // and 60, the cells start at 210 and 150.
    const double x = rtl ? maxWidth - state_.metrics.hPadding - before - width : leading + before;
    geometry.frames.emplace_back(x, 0.5 * pad, width, rowHeight);
    before += width;
  }
  // The natural total serves even when the widths were cut: it then exceeds the room, and the
  // minimum yields `maxWidth`.
  geometry.size = {std::min(maxWidth, std::max(kMinimumWidth, reserve + total + insets)),
                   std::ceil(rowHeight + pad)};
  return geometry;
}

// The size does not depend on the view's height, but the frames do: rows are counted down from the
// top and turned into upward y with height(). Use the frames only once the view has its final
// size.
CandidateContentView::ListGeometry CandidateContentView::verticalListGeometry(double maxWidth) const {
  ListGeometry geometry;
  geometry.cells = buildCells(false);
  const double gap = itemGap();
  const double pad = verticalPad();
  const double lineHeight = this->lineHeight();
  const double padding = state_.metrics.hPadding;
  const bool control = state_.pageCount > 1 || state_.hasMore || state_.expanded;
  // Unlike in the bar, the page control takes no width from the rows. Its room is added to the
  // height, and it only sets a lower bound for the width.
  const double buttonRow = control ? pageControlReserve() + 2 : 0;
  const double buttonWidth = control ? pageControlReserve() : 0;

  double widest = geometry.cells.empty() ? 40 : 0;
  for (const auto& cell : geometry.cells) widest = std::max(widest, cell.wordWidth + labelPart(cell));
  const double width =
      std::min(maxWidth, std::max(kMinimumWidth, std::ceil(std::max(buttonWidth, widest) + 2 * padding)));
  // A row sticks out of the padding by half a gap on each side, so its content starts at the
  // padding itself. Width 200, padding 10 and gap 8 give a row from 6 to 194.
  const double rowWidth = std::max(1.0, width - 2 * padding + gap);

  double cursor = pad;
  for (const auto& cell : geometry.cells) {
    const double textWidth = std::max(rowWidth - gap - labelPart(cell), 1.0);
    const double rowHeight = static_cast<double>(wordLines(cell, textWidth).size()) * lineHeight + pad;
    geometry.frames.emplace_back(padding - 0.5 * gap, height() - (cursor + rowHeight), rowWidth, rowHeight);
    cursor += rowHeight;
  }
  geometry.size = {width, std::ceil(cursor + pad + buttonRow)};
  geometry.buttonRowHeight = buttonRow;
  return geometry;
}

// Cuts the candidates into pages and measures the panel for the page holding `selectedIndex`, so
// the width can change from page to page. For mvf it also leaves a new width budget and column
// height in `state_`.
CandidateContentView::CollapsedLayout CandidateContentView::collapsedLayout(double availableWidth,
                                                                            double availableHeight,
                                                                            int selectedIndex) {
  const bool mvf = state_.language == Language::mvf;
  const bool list = usesVerticalList();
  const double padding = state_.metrics.hPadding;
  const double insets = mvf || list ? 2 * padding : horizontalLeadingInset() + padding;
  const double cap = std::min(availableWidth, kWidthCap);
  const double pad = verticalPad();
  const double gap = itemGap();

  std::vector<QSizeF> sizes;
  double reserve = 0;
  Axis axis = Axis::horizontal;
  if (mvf) {
    state_.verticalWidthBudget = cap;
    // Cleared first, so that no height from an earlier call is in place while the new plan is
    // made.
    state_.measuredVerticalColumnHeight.reset();
    const auto plan = verticalPlan(true);
    state_.measuredVerticalColumnHeight = plan.columnHeight;
    for (const auto& cell : plan.cells) sizes.push_back(cell.frame.size());
    reserve = std::max(plan.stride, pageControlReserve());
  } else {
    const double lineHeight = this->lineHeight();
    for (const auto& cell : buildCells(true)) {
      const double natural = labelPart(cell) + cell.wordWidth + gap;
      // A list row is limited to the room and grows in height by wrapping. A bar cell keeps its
      // natural width and counts as one line.
      if (list) {
        const double width = std::min(std::max(cap - insets, 1.0), natural);
        const auto lines = wordLines(cell, std::max(width - gap - labelPart(cell), 1.0)).size();
        sizes.emplace_back(width, static_cast<double>(lines) * lineHeight + pad);
      } else {
        sizes.emplace_back(natural, lineHeight + pad);
      }
    }
    axis = list ? Axis::vertical : Axis::horizontal;
    reserve = list ? 0 : pageControlReserve() + gap;
  }

  // The first pass assumes no page control. Only when the candidates do not fit on one page, or
  // more can come, is the cut repeated with the control's room taken off: from the width, or for a
  // list from the height. Reserving it at once could split candidates that fit without it.
  auto pages = core::CandidatePagination::ranges(
      sizes, QSizeF(std::max(cap - insets, 1.0), std::max(availableHeight - 2 * pad, 1.0)), axis);
  if (pages.size() > 1 || state_.hasMore) {
    const double buttonRow = list ? pageControlReserve() + 2 : 0;
    pages = core::CandidatePagination::ranges(
        sizes,
        QSizeF(std::max(cap - insets - reserve, 1.0), std::max(availableHeight - 2 * pad - buttonRow, 1.0)),
        axis);
  } else {
    // A single complete page needs no control, so its room must not widen the panel below.
    reserve = 0;
  }

  double extent = 0;
  if (!pages.empty()) {
    const auto page =
        std::ranges::find_if(pages, [&](const auto& range) { return range.contains(selectedIndex); });
    // An index in none of the pages falls back to the first page.
    const core::IndexRange shown = page != pages.end() ? *page : pages.front();
    for (int i = shown.lower; i < shown.upper; ++i) {
      const double width = sizes[static_cast<std::size_t>(i)].width();
      extent = list ? std::max(extent, width) : extent + width;
    }
  }
  return {std::min(cap, std::max(kMinimumWidth, std::ceil(reserve + insets + extent))), std::move(pages)};
}

// The branches come in the same order as in candidateFrames. Change both together, or the size and
// the frames would belong to different arrangements. The mvf budget goes through `state_` because
// verticalPlan takes no width.
QSizeF CandidateContentView::fittingSize(double maxWidth) {
  if (state_.candidates.empty()) return {0, 0};
  if (state_.language == Language::mvf) {
    state_.verticalWidthBudget = maxWidth;
    return verticalPlan(false).size;
  }
  if (state_.expanded) return horizontalGridSize(maxWidth);
  if (usesVerticalList()) return verticalListGeometry(maxWidth).size;
  return horizontalGeometry(maxWidth).size;
}

std::vector<QRectF> CandidateContentView::candidateFrames() const {
  const double width = this->width();
  if (state_.language == Language::mvf) {
    const double pad = verticalPad();
    std::vector<QRectF> frames;
    for (const auto& cell : verticalPlan(false).cells) {
      const QRectF& f = cell.frame;
      // The plan's y grows downwards, the view's upwards. In a view 200 high with pad 6, a cell
      // from 0 to 40 lands at 154 to 194.
      frames.emplace_back(state_.metrics.hPadding + f.left(), height() - pad - f.bottom(), f.width(),
                          f.height());
    }
    return frames;
  }
  if (state_.expanded) return gridGeometry(width).frames;
  if (usesVerticalList()) return verticalListGeometry(width).frames;
  return horizontalGeometry(width).frames;
}

// Takes half a gap off each side and the label off the leading side, which is the right one in
// right-to-left text, so there the word starts at the left.
QRectF CandidateContentView::textFrame(const Cell& cell, const QRectF& box) const {
  const double gap = itemGap();
  const double label = labelPart(cell);
  const double x = box.left() + 0.5 * gap + (core::isRTL(state_.language) ? 0 : label);
  return {x, box.top(), std::max(box.width() - gap - label, 1.0), box.height()};
}

bool CandidateContentView::candidateFitsOnOneLine(int index) const {
  const auto cells = buildCells(false);
  const auto frames = candidateFrames();
  if (index < 0 || index >= static_cast<int>(cells.size()) || index >= static_cast<int>(frames.size()))
    return false;
  const auto& cell = cells[static_cast<std::size_t>(index)];
  const double room =
      std::max(frames[static_cast<std::size_t>(index)].width() - itemGap() - labelPart(cell), 1.0);
  // In an uncut bar cell the room is the word's width after adding and subtracting label and gap,
  // so the tolerance absorbs floating-point rounding.
  return cell.wordWidth <= room + 0.01;
}

// The expand button is tested before the candidates. A candidate gets a tip only in the collapsed
// bar or list, and only when its word does not fit on one line.
std::optional<QString> CandidateContentView::toolTipText(QPointF point) const {
  if (state_.expandHitBox && CandidateCanvas::contains(*state_.expandHitBox, point)) {
    return QString::fromStdString(
        core::L10n::t(state_.expanded ? "about.collapse" : "candidate.expand.tooltip"));
  }
  const auto& boxes = state_.hitBoxes;
  const auto hit =
      std::ranges::find_if(boxes, [&](const QRectF& box) { return CandidateCanvas::contains(box, point); });
  if (hit == boxes.end()) return std::nullopt;
  // Boxes and candidates are matched by position, so the hit boxes must keep the candidates'
  // order.
  const int index = static_cast<int>(hit - boxes.begin());
  const core::Candidate* candidate = this->candidate(index);
  if (candidate == nullptr || state_.expanded || state_.language == Language::mvf ||
      candidateFitsOnOneLine(index)) {
    return std::nullopt;
  }
  return QString::fromStdString(candidate->displayText());
}

}  // namespace tolv::app
