// Painting the candidate view: the surface with its backdrop strip, the
// candidates in their arrangement with selection, hover marks, labels and
// correction marks, the expand button and the surface's edge. Every
// arrangement records the boxes it painted for the mouse.
#include <algorithm>
#include <cmath>

#include <QAbstractScrollArea>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Session/candidate_navigation.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/CandidatePanel/candidate_backdrop_strip.h"
#include "TolvType/CandidatePanel/candidate_canvas.h"
#include "TolvType/CandidatePanel/candidate_content_view.h"
#include "TolvType/CandidatePanel/candidate_material.h"
#include "TolvType/CandidatePanel/candidate_theme.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {
namespace {

using CandidateCanvas::color;
using CandidateCanvas::maxY;
using CandidateCanvas::minY;

// The correction dot's diameter and its distance from the box's corner.
constexpr double kDotSize = 4;
constexpr double kDotInset = 3;

// How far the strip image moves left so that the backdrop's focus sits in
// the middle of the anchored span, in points; whole pixels, clamped so that
// the image still covers the span and the view.
double stripOffset(const QImage& image, const core::SkinColors& colors, double viewWidth, double scale,
                   bool centred) {
  // Without a backdrop there is no focus to follow, so the image stays at its left end.
  if (!colors.backdrop) return 0;
  const double imageWidth = image.width();
  // The view's width is in points and the image's in pixels; everything up to the return is
  // reckoned in pixels.
  const double width = viewWidth * scale;
  const auto* item = BackdropManifest::shared().item(*colors.backdrop);
  // The focus is a fraction of the image's width; a backdrop that the manifest does not list is
  // centred on its middle.
  const double focus = item != nullptr ? item->focusX : 0.5;
  const double span = centred ? width : core::surface().strip.anchorSpan * scale;
  const double left = focus * imageWidth - span / 2;
  // An image 1000 pixels wide with its focus at 0.6, in a centred view of 300 points at scale 2,
  // has a span of 600 and wants a shift of 600 - 300 = 300 pixels, or 150 points. With the focus
  // at 0.9 the wish is 600, but only 1000 - 600 = 400 are left to give, so it moves 200 points.
  const double pixels = left <= 0 || imageWidth <= span || imageWidth <= width
                            ? 0
                            : std::min({left, imageWidth - span, imageWidth - width});
  // Rounding comes before the division, so the shift is a whole number of device pixels even where
  // that is a fraction of a point.
  return std::round(pixels) / scale;
}

}  // namespace

void CandidateContentView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setRenderHint(QPainter::TextAntialiasing);
  // Moves the origin to the bottom edge and then turns y upwards: in a view 40 high, y = 10 lands
  // 30 below the top. The order matters, as flipping first would send the drawing above the
  // widget.
  painter.translate(0, height());
  painter.scale(1, -1);
  draw(painter);
}

QRectF CandidateContentView::paintRect() const {
  const QRectF bounds(0, 0, width(), height());
  auto* area = parentWidget() != nullptr ? qobject_cast<QAbstractScrollArea*>(parentWidget()->parentWidget())
                                         : nullptr;
  // A scroll area's content is a child of its viewport, so the area is two levels up. Any other
  // parentage means that the view is not scrolled and its full bounds count.
  if (area == nullptr || area->viewport() != parentWidget()) return bounds;
  const QRectF visible =
      QRectF(mapFrom(area->viewport(), QPoint(0, 0)), QSizeF(area->viewport()->size())).intersected(bounds);
  // A view scrolled or sized out of sight still gets a usable rectangle.
  if (visible.isEmpty()) return bounds;
  return CandidateCanvas::flipped(visible, height());
}

// Paints from back to front: surface, candidates, edge. The surface and edge follow the visible
// rectangle and not the whole view, so the rounded corners stay at the viewport's corners when a
// tall grid is scrolled.
void CandidateContentView::draw(QPainter& painter) {
  const auto palette = colors();
  const QRectF rect = paintRect();
  const double radius = state_.metrics.cornerRadius;

  painter.save();
  painter.setClipPath(CandidateCanvas::roundedRect(rect, radius), Qt::IntersectClip);
  drawSurface(painter, palette, rect);
  CandidateMaterial::drawSurface(painter, rect, palette);
  // Lifts the rounded clip before the candidates are painted; it applies to the surface alone.
  painter.restore();

  if (!state_.candidates.empty()) {
    painter.save();
    // The order of the tests sets the precedence: Mongolian uses its columns whether expanded or
    // not, and an expanded view uses the grid even when the vertical layout is chosen.
    if (state_.language == core::Language::mvf) {
      drawVertical(painter);
    } else if (state_.expanded) {
      drawHorizontalGrid(painter);
    } else if (state_.layout == core::CandidateLayout::vertical) {
      drawVerticalList(painter);
    } else {
      drawHorizontal(painter);
    }
    painter.restore();
  }
  Theme::drawSurfaceEdge(painter, rect, radius, palette);
}

void CandidateContentView::drawSurface(QPainter& painter, const core::SkinColors& colors,
                                       const QRectF& rect) {
  const QColor plain = color(colors.background, colors.backgroundAlpha);
  const double scale = CandidateCanvas::deviceScale(painter);
  const auto strip = CandidateBackdropStrip::shared().base(colors, rect.height(), scale);
  if (!strip) {
    painter.fillRect(rect, plain);
    return;
  }
  // The strip is measured in device pixels: 800 of them at scale 2 cover 400 points.
  const QSizeF size(strip->width() / scale, strip->height() / scale);
  const double offset = stripOffset(*strip, colors, rect.width(), scale, state_.centersBackdropStrip);
  // Beyond the strip the plain background shows.
  if (rect.width() > size.width()) painter.fillRect(rect, plain);
  // The image starts left of the surface by the offset; the clip set in draw() cuts off what
  // sticks out.
  CandidateCanvas::drawImage(painter, QRectF(QPointF(rect.left() - offset, minY(rect)), size), *strip);
}

void CandidateContentView::drawHorizontal(QPainter& painter) {
  const auto palette = colors();
  const auto cells = buildCells(false);
  // The recorded boxes are the same ones painted below, so a click meets what is on screen. Cells
  // and boxes are matched by candidate index and must come from the same state.
  state_.hitBoxes = candidateFrames();
  for (const auto& cell : cells) {
    const QRectF box = state_.hitBoxes[static_cast<std::size_t>(cell.index)];
    drawMark(painter, palette, cell.index, box);
    // No number is passed because a collapsed cell already carries its own label.
    drawCell(painter, palette, cell, box, std::nullopt);
  }
  if (state_.pageCount > 1 || state_.hasMore || state_.expanded) {
    const double side = pageControlReserve();
    drawExpandButton(painter, palette, QRectF(collapsedButtonX(side), verticalPad() * 0.5, side, side),
                     false);
  }
}

void CandidateContentView::drawVerticalList(QPainter& painter) {
  const auto palette = colors();
  // Cells and frames come from one call, so they agree on the width at which texts were broken.
  const auto geometry = verticalListGeometry(width());
  state_.hitBoxes = geometry.frames;
  for (const auto& cell : geometry.cells) {
    const QRectF box = state_.hitBoxes[static_cast<std::size_t>(cell.index)];
    drawMark(painter, palette, cell.index, box);
    drawCell(painter, palette, cell, box, std::nullopt);
  }
  if (state_.pageCount > 1 || state_.hasMore || state_.expanded) {
    const double side = pageControlReserve();
    // Centres the button in its row above the bottom padding: a row of 24 with a button of 18
    // leaves 3 on either side.
    const double y = verticalPad() + (geometry.buttonRowHeight - side) * 0.5;
    drawExpandButton(painter, palette, QRectF(collapsedButtonX(side), y, side, side), false);
  }
}

// The trailing end is on the left for right-to-left languages. Otherwise a width of 400 with a
// padding of 8 and a side of 18 puts the button at 374.
double CandidateContentView::collapsedButtonX(double side) const {
  return core::isRTL(state_.language) ? state_.metrics.hPadding : width() - state_.metrics.hPadding - side;
}

void CandidateContentView::drawHorizontalGrid(QPainter& painter) {
  const auto palette = colors();
  const auto grid = gridGeometry(width());
  state_.hitBoxes = grid.frames;
  const auto numbered = core::CandidateNavigation::rowIndices(state_.selectedIndex.value_or(0), grid.frames);

  QPainterPath separators;
  // Starts at the second row, because each line lies on the top edge of its row and the first row
  // needs none above it.
  for (std::size_t row = 1; row < grid.rowStarts.size(); ++row) {
    const double y = maxY(grid.frames[static_cast<std::size_t>(grid.rowStarts[row])]);
    separators.moveTo(1, y);
    separators.lineTo(width() - 1, y);
  }
  // Drawn before the cells, so that selection and hover marks lie over the lines.
  painter.strokePath(separators, QPen(color(palette.border, 1), 0.5));

  for (const auto& cell : grid.cells) {
    const QRectF box = state_.hitBoxes[static_cast<std::size_t>(cell.index)];
    drawMark(painter, palette, cell.index, box);
    std::optional<QString> number;
    const auto at = std::ranges::find(numbered, cell.index);
    const auto position = at - numbered.begin();
    // Mirrors the grid rule in candidateNumber(): the first nine cells of the row get digits, and
    // direct mode gets none. The two must change together.
    if (at != numbered.end() && position <= 8 && state_.mode == core::CommitMode::intercept) {
      number = QString::number(position + 1);
    }
    drawCell(painter, palette, cell, box, number);
  }
  if (state_.pageCount > 1 || state_.hasMore || state_.expanded) {
    const double side = pageControlReserve();
    const double x = core::isRTL(state_.language) ? 2 : width() - side - 2;
    // Placed from the top of the visible rectangle, so it remains in sight while the grid scrolls,
    // and painted last, so it lies over the cells.
    drawExpandButton(painter, palette, QRectF(x, maxY(paintRect()) - side - 2, side, side), true);
  }
}

void CandidateContentView::drawCell(QPainter& painter, const core::SkinColors& colors, const Cell& cell,
                                    const QRectF& box, const std::optional<QString>& number) {
  const double ascent = lineAscent();
  const double lineStep = lineHeight();
  const double pad = itemGap();
  const bool rtl = core::isRTL(state_.language);
  // The text gets what the gap and label leave: a box of 60 with a gap of 10 and a label part of
  // 12 breaks at 38. The lower limit of 1 keeps the width positive in a very narrow box.
  const auto lines = wordLines(cell, std::max(box.width() - pad - labelPart(cell), 1.0));
  const QRectF text = textFrame(cell, box);
  // With y growing upwards, the first baseline is found by going down from the top edge by half
  // the padding and the ascent.
  const double baseline = maxY(box) - verticalPad() * 0.5 - ascent;

  painter.save();
  // Lines that do not fit are cut at the box and cannot run into neighbouring candidates.
  painter.setClipRect(box, Qt::IntersectClip);
  std::optional<CandidateTextLine> label;
  // A grid cell's own label is just a placeholder that reserves room and must not be painted; the
  // digit handed in takes its place, or the room stays empty.
  if (!state_.expanded || state_.language == core::Language::mvf) {
    label = cell.indexLine;
  } else if (number) {
    const bool selected = state_.selectedIndex == cell.index;
    label.emplace(CandidateText{*number, FontProvider::shared().monoCTFont(state_.metrics.indexFontSize),
                                color(selected ? colors.selectedText : colors.indexText, 1), false});
  }
  if (label) {
    const double x = rtl ? box.right() - pad * 0.5 - cell.indexWidth : box.left() + pad * 0.5;
    label->draw(painter, {x, baseline});
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    // Right-to-left lines are aligned at the right by their own widths, so a short last line still
    // starts at the right edge.
    const double x = rtl ? text.right() - lines[i].width() : text.left();
    lines[i].draw(painter, {x, baseline - static_cast<double>(i) * lineStep});
  }
  drawCorrectionMarkIfNeeded(painter, colors, cell.index, box);
  painter.restore();
}

void CandidateContentView::drawExpandButton(QPainter& painter, const core::SkinColors& colors,
                                            const QRectF& box, bool pointingUp) {
  const bool active = state_.hoverExpand || state_.pressedExpand;
  if (active) {
    if (colors.bubble) {
      CandidateMaterial::draw(painter, box, colors, CandidateMaterial::State::hovered);
    } else {
      const auto shape = Theme::selectionShape(box, std::min(box.width() / 3, 6.0), std::nullopt);
      painter.fillPath(shape.path, color(colors.highlight, colors.hoverAlpha));
    }
  }
  const double w = box.width() * 0.46;
  const double h = box.height() * 0.24;
  const QPointF centre = box.center();
  // The tip lies above the centre when positive, as y grows upwards, and the two ends lie equally
  // far on the other side. Changing the sign turns the whole chevron over.
  const double tip = pointingUp ? h / 2 : -h / 2;
  QPainterPath chevron(QPointF(centre.x() - w / 2, centre.y() - tip));
  chevron.lineTo(centre.x(), centre.y() + tip);
  chevron.lineTo(centre.x() + w / 2, centre.y() - tip);
  painter.strokePath(chevron,
                     QPen(color(active ? colors.text : colors.indexText, 1), std::max(box.width() / 12, 1.5),
                          Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));

  // A collapsed view takes clicks 4 points beyond the button on every side, so a side of 18
  // answers over 26; in the expanded view the target is the box itself. Either way it is cut to
  // the view's bounds.
  const QRectF clickable = state_.expanded ? box : box.adjusted(-4, -4, 4, 4);
  state_.expandHitBox = clickable.intersected(QRectF(0, 0, width(), height()));
}

void CandidateContentView::drawMark(QPainter& painter, const core::SkinColors& colors, int index,
                                    const QRectF& box) {
  // An empty selection equals no index, so without one every candidate goes on to the hover
  // branch.
  if (state_.selectedIndex == index) {
    Theme::drawSelection(painter, box, state_.metrics.cornerRadius, colors);
  } else {
    drawHoverIfNeeded(painter, colors, index, box);
  }
}

void CandidateContentView::drawHoverIfNeeded(QPainter& painter, const core::SkinColors& colors, int index,
                                             const QRectF& box) {
  const bool pressed = state_.pressedCandidate && state_.pressedCandidate->index == index;
  // A pressed candidate keeps the hover look even when the pointer has moved off it.
  const bool hovered = state_.hoverIndex == index || pressed;
  // Skins with bubbles paint one behind every candidate that comes here, hovered or not; the other
  // skins leave a resting candidate bare.
  if (colors.bubble) {
    CandidateMaterial::draw(painter, box, colors,
                            hovered ? CandidateMaterial::State::hovered : CandidateMaterial::State::resting);
    return;
  }
  if (!hovered || state_.selectedIndex == index) return;
  const double inset = core::surface().selection.inset;
  const QRectF mark = box.adjusted(inset, inset, -inset, -inset);
  // The inset can use up a very small box, which then gets no mark.
  if (mark.isEmpty()) return;
  painter.fillPath(Theme::selectionShape(mark, state_.metrics.cornerRadius, std::nullopt).path,
                   color(colors.highlight, colors.hoverAlpha));
}

void CandidateContentView::drawCorrectionMarkIfNeeded(QPainter& painter, const core::SkinColors& colors,
                                                      int index, const QRectF& box) {
  const core::Candidate* candidate = this->candidate(index);
  // The dot needs a correcting source and a candidate from the engine itself, so an emoji in the
  // same list stays unmarked.
  if (!state_.showsCorrectionMark || state_.source != core::CandidateSource::correct ||
      candidate == nullptr || candidate->origin.kind() != core::CandidateOrigin::Kind::engine) {
    return;
  }
  // For a box whose right edge is at 100, the dot runs from 93 to 97. Right-to-left languages have
  // it at the left corner, the end where their text does not start.
  const double x = core::isRTL(state_.language) ? box.left() + kDotInset : box.right() - kDotSize - kDotInset;
  const double y = maxY(box) - kDotSize - kDotInset;
  QPainterPath dot;
  dot.addEllipse(QRectF(x, y, kDotSize, kDotSize));
  // On the selected candidate the dot takes the text's colour, as the label does, and not the
  // highlight colour.
  painter.fillPath(dot, color(state_.selectedIndex == index ? colors.selectedText : colors.highlight, 1));
}

}  // namespace tolv::app
