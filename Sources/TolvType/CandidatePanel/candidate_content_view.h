#pragma once

#include <functional>
#include <optional>
#include <span>
#include <vector>

#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QUuid>
#include <QWidget>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvCore/Base/commit_mode.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Catalogs/skin_colors.h"
#include "TolvCore/Engine/candidate.h"
#include "TolvCore/Layout/mongolian_glyph_line.h"
#include "TolvCore/Session/index_range.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/CandidatePanel/candidate_cell.h"
#include "TolvType/CandidatePanel/candidate_metrics.h"

class QPainter;

namespace tolv::app {

// The view inside the candidate panel that holds the shown candidates, knows
// where each goes and paints them: as a one-line bar (collapsed, the
// default), a vertical list (collapsed, with the vertical candidate layout),
// an expanded scrolling grid, or, for traditional Mongolian, vertical
// columns. The same view serves the panel, the panel's page measuring and
// the settings preview.
//
// Its geometry has y growing upwards, as the candidate window's drawing does
// (see candidate_canvas.h): frames computed from the top are placed with the
// view's current height, and a frame's bottom() is its top edge. Text is
// measured as one shaped line per candidate and broken into lines where a box
// is too narrow. Mouse positions are turned into these coordinates before
// they are tested against the boxes of the last paint.
//
// The view never takes the keyboard focus, so the client keeps it, and acts
// on the first click even in an inactive panel. Main thread only.
class CandidateContentView final : public QWidget {
 public:
  using Metrics = CandidateMetrics;
  using Cell = CandidateCell;

  // The candidate under a mouse press, with the select callback of that
  // moment.
  struct PressedCandidate {
    int index = 0;
    std::function<void(int)> select;
  };

  // Everything the panel and the controller set, and what painting and the
  // mouse record.
  struct State {
    std::vector<core::Candidate> candidates;
    std::optional<int> selectedIndex;
    core::Language language = core::Language::mvf;
    core::CandidateSource source = core::CandidateSource::none;
    core::CommitMode mode = core::CommitMode::intercept;
    // Whether ordinary candidates get their digit label.
    bool showsIndexNumbers = true;
    bool expanded = false;
    int pageIndex = 0;
    int pageCount = 1;  // at least 1
    bool hasMore = false;
    std::optional<QUuid> queryID;
    Metrics metrics;
    core::CandidateSkin skin = core::CandidateSkin::paper;
    bool showsCorrectionMark = true;
    core::CandidateLayout layout = core::CandidateLayout::horizontal;
    // Sets each candidate in the font of its own script (settings preview).
    bool usesMultilingualSampleFonts = false;
    bool centersBackdropStrip = false;
    // The candidate boxes of the last paint, by candidate index.
    std::vector<QRectF> hitBoxes;
    std::optional<PressedCandidate> pressedCandidate;
    // Vertical Mongolian: the width the columns may take, and the column
    // length measured over the whole list.
    double verticalWidthBudget = 900;
    std::optional<double> measuredVerticalColumnHeight;
    // The expand or collapse button's clickable box of the last paint; none
    // when it was not drawn.
    std::optional<QRectF> expandHitBox;
    bool pressedExpand = false;
    std::optional<int> hoverIndex;
    bool hoverExpand = false;
    // When set, it alone says whether the view counts as visible for clicks.
    std::optional<bool> interactionVisibilityOverride;
    std::function<bool()> canInteract;
    std::function<void(int)> onSelect;
    std::function<void(int)> onUnlearn;
    std::function<void()> onExpand;
  };

  struct BarGeometry {
    std::vector<QRectF> frames;
    QSizeF size;
  };
  struct ListGeometry {
    std::vector<Cell> cells;
    std::vector<QRectF> frames;
    QSizeF size;
    double buttonRowHeight = 0;
  };
  struct CollapsedLayout {
    double width = 0;
    std::vector<core::IndexRange> pages;
  };
  struct GridGeometry {
    std::vector<Cell> cells;
    std::vector<QRectF> frames;
    std::vector<double> rowHeights;
    std::vector<int> rowStarts;  // index of each row's first cell
  };
  // One traditional Mongolian candidate: its columns side by side in bands.
  struct VerticalCell {
    int index = 0;
    std::optional<CandidateTextLine> numberLine;
    double numberWidth = 0;
    std::vector<core::MongolianGlyphLine> lines;  // one per column
    // In plan coordinates: from the top-left of the column area, y down.
    QRectF frame;
    int perBand = 1;  // columns side by side
  };
  struct VerticalPlan {
    std::vector<VerticalCell> cells;
    double columnHeight = 0;
    double headerHeight = 0;  // room above a cell's columns for its label
    double stride = 0;        // the pitch of columns
    QSizeF size;
  };

  explicit CandidateContentView(QWidget* parent = nullptr);

  State& state() { return state_; }
  const State& state() const { return state_; }

  // The skin's colours in the view's appearance.
  core::SkinColors colors() const;

  // Measuring (candidate_content_view.cpp).
  std::vector<Cell> buildCells(bool numberEveryCell) const;
  // The digit label of the candidate at `index`; none for no label.
  std::optional<QString> candidateNumber(int index, bool numberEveryCell) const;
  // The language whose font sets `text`.
  core::Language sampleLanguage(const QString& text) const;
  // The cell's text broken into lines no wider than `width`.
  std::vector<CandidateTextLine> wordLines(const Cell& cell, double width) const;
  // The item gap G, vertical padding P and line height L of the skin and the
  // language font; the label part N of a cell; the page-control reserve R.
  double itemGap() const;
  double verticalPad() const;
  double lineHeight() const;
  // The part of a line above and below the baseline of the language's text.
  // Tibetan lines take the system font's: the Tibetan font keeps most of a
  // line's height for rare deep stacks, which would make its lines taller
  // than the others' and leave its letters high in them.
  double lineAscent() const;
  double lineDescent() const;
  double labelPart(const Cell& cell) const;
  double pageControlReserve() const;

  // The horizontal arrangements (candidate_layout.cpp).
  // Widths shrunk to fit `available` in total: narrow ones keep their width,
  // wide ones share what is left equally.
  static std::vector<double> balancedWidths(std::span<const double> widths, double available);
  double horizontalLeadingInset() const;
  BarGeometry horizontalGeometry(double maxWidth) const;
  ListGeometry verticalListGeometry(double maxWidth) const;
  // The pages of the whole list and the width of the page that holds
  // `selectedIndex`. Records the vertical Mongolian column length.
  CollapsedLayout collapsedLayout(double availableWidth, double availableHeight, int selectedIndex);
  // The size the view needs now; (0, 0) for no candidates. Records the width
  // budget of vertical Mongolian.
  QSizeF fittingSize(double maxWidth);
  std::vector<QRectF> candidateFrames() const;
  QRectF textFrame(const Cell& cell, const QRectF& box) const;
  bool candidateFitsOnOneLine(int index) const;
  // The tip at `point`: the expand or collapse hint over the button, the
  // full text of a candidate its box cuts off.
  std::optional<QString> toolTipText(QPointF point) const;
  bool usesVerticalList() const;

  // The expanded grid (candidate_grid.cpp).
  GridGeometry gridGeometry(double maxWidth) const;
  QSizeF horizontalGridSize(double maxWidth) const;
  // The visible size for the panel: the fitting size, except that an
  // expanded grid shows six rows at most.
  QSizeF viewportSize(double maxWidth, double availableHeight);
  // How many candidates an expanded Chinese grid wants, or none.
  std::optional<int> expandedDemand(double viewportHeight, bool atEnd) const;

  // Vertical Mongolian (candidate_vertical_columns.cpp).
  VerticalPlan verticalPlan(bool numberEveryCell) const;

  // Painting (candidate_drawing.cpp): the whole view into a y-up painter.
  void draw(QPainter& painter);

  // The mouse (candidate_mouse.cpp): hover at a point in view coordinates,
  // or nowhere.
  void setHover(std::optional<QPointF> point);

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;

 private:
  // The visible part of the view in a scroll area, else its bounds; y-up.
  QRectF paintRect() const;
  QPointF viewPoint(QPointF widgetPoint) const;
  const core::Candidate* candidate(int index) const;
  QFont languageFont() const;

  void drawHorizontal(QPainter& painter);
  void drawHorizontalGrid(QPainter& painter);
  void drawVerticalList(QPainter& painter);
  void drawVertical(QPainter& painter);
  void drawSurface(QPainter& painter, const core::SkinColors& colors, const QRectF& rect);
  void drawCell(QPainter& painter, const core::SkinColors& colors, const Cell& cell, const QRectF& box,
                const std::optional<QString>& number);
  void drawExpandButton(QPainter& painter, const core::SkinColors& colors, const QRectF& box,
                        bool pointingUp);
  // Where the button of a collapsed bar or list starts: at the trailing end.
  double collapsedButtonX(double side) const;
  // The selection of the selected candidate, else its hover or resting mark.
  void drawMark(QPainter& painter, const core::SkinColors& colors, int index, const QRectF& box);
  void drawHoverIfNeeded(QPainter& painter, const core::SkinColors& colors, int index, const QRectF& box);
  void drawCorrectionMarkIfNeeded(QPainter& painter, const core::SkinColors& colors, int index,
                                  const QRectF& box);

  bool interactionAllowed() const;
  std::optional<int> hitIndex(QPointF point) const;
  void press(QPointF point);
  void release(QPointF point);
  void openMenu(QPointF point);

  State state_;
};

}  // namespace tolv::app
