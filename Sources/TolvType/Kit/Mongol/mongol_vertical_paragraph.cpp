/*
 * Splits a paragraph into columns at word boundaries, shows them side by side and lets one
 * selection run across them. The constructor measures the text, fixes the column height, breaks
 * the text and builds the source map, in that order, since each step uses the one before. The
 * selection lives in `anchor_` and `position_` as offsets into the paragraph's text. Pointer
 * positions are translated into such offsets by `textOffsetAt`, and `showSelection` translates
 * them back into a highlight per column, so it has to run after any change to either field.
 */
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <QClipboard>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>

#include "TolvCore/Layout/mongolian_word_layout.h"
#include "TolvType/Kit/Mongol/mongol_column_carets.h"
#include "TolvType/Kit/Mongol/mongol_font.h"
#include "TolvType/Kit/Mongol/mongol_glyph_column.h"
#include "TolvType/Kit/Mongol/mongol_vertical_text.h"
#include "TolvType/Kit/Mongol/paragraph_source_map.h"
#include "TolvType/Kit/we_text_scroller.h"

namespace tolv::app {

// The scrolled content: the row of columns, which takes the mouse for them.
class MongolVerticalParagraph::Strip final : public QWidget {
 public:
  explicit Strip(MongolVerticalParagraph& paragraph) : paragraph_(paragraph) {}

 protected:
  void mousePressEvent(QMouseEvent* event) override {
    // Other buttons are passed on to the parent and leave the selection as it is.
    if (event->button() != Qt::LeftButton) {
      event->ignore();
      return;
    }
    // The strip takes the mouse but the paragraph handles the keys, so without this Ctrl+C after a
    // drag would go elsewhere.
    paragraph_.setFocus(Qt::MouseFocusReason);
    const int offset = paragraph_.textOffsetAt(event->position());
    // Equal ends make an empty selection, so a plain click clears the old highlight.
    paragraph_.anchor_ = offset;
    paragraph_.position_ = offset;
    paragraph_.showSelection();
  }
  void mouseMoveEvent(QMouseEvent* event) override {
    if (!(event->buttons() & Qt::LeftButton)) return;
    // Only the moving end changes. A drag back past the anchor is allowed, because `selection`
    // puts the two ends in order.
    paragraph_.position_ = paragraph_.textOffsetAt(event->position());
    paragraph_.showSelection();
    const QPoint at = event->position().toPoint();
    // Keeps 8 points beside the pointer in view, so a drag towards the edge brings the next column
    // in.
    paragraph_.ensureVisible(at.x(), at.y(), 8, 0);
  }

 private:
  MongolVerticalParagraph& paragraph_;
};

MongolVerticalParagraph::MongolVerticalParagraph(QString text, qreal fontSize, qreal maxHeight,
                                                 QWidget* parent)
    : QScrollArea(parent), text_(std::move(text)) {
  installKitAccessibility();
  const QFont font = mongolFont(fontSize);
  const auto measure = [&font](std::string_view piece) { return mongolColumnLength(piece, font); };
  const std::string utf8 = text_.toStdString();
  const double minimum = core::MongolianWordLayout::minimumHeight(utf8, measure);
  const double full = measure(utf8);
  // The minimum is applied last, so the longest word wins over `maxHeight`. With size 16, a limit
  // of 200 and a longest word of 90, a text 300 long gives 200; a longest word of 240 would give
  // 240.
  columnHeight_ = std::max(minimum, std::min<double>(maxHeight, std::max<double>(fontSize, full)));
  for (const auto& column : core::MongolianWordLayout::columns(utf8, columnHeight_, measure))
    columnTexts_.push_back(QString::fromStdString(column));
  // Needs the finished columns: an offset within a column has to be mapped before it means
  // anything in the paragraph.
  sourceMap_ = std::make_unique<ParagraphSourceMap>(text_, columnTexts_);

  auto* strip = new Strip(*this);
  auto* row = new QHBoxLayout(strip);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(4);
  for (const QString& column : columnTexts_) {
    auto* view = new MongolVerticalText(column, fontSize, columnHeight_);
    // A plain pointer for lookup; the view belongs to the strip through the layout.
    columns_.push_back(view);
    row->addWidget(view, 0, Qt::AlignTop);
  }
  row->addStretch(1);

  setFrameShape(QFrame::NoFrame);
  setFocusPolicy(Qt::ClickFocus);
  // Stretches the strip over the whole viewport, so a press to the right of the last column still
  // reaches it.
  setWidgetResizable(true);
  setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
  setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
  // The thin scroller from the start: the columns reach under it, as under an
  // overlay scroller, by all of its thickness but the strip's 6 spare points.
  setHorizontalScrollBar(new WeTextScroller(Qt::Horizontal));
  const int spare = 6;
  // Reads the size of the bar installed above, so it must follow that call. A bar 10 high gives a
  // margin of -4: the viewport ends 6 points above the foot, which leaves 6 of the 12 extra points
  // below the columns.
  setViewportMargins(0, 0, 0, -std::max(0, horizontalScrollBar()->sizeHint().height() - spare));
  setWidget(strip);
  // Has to come after `setWidget`, which turns background filling on for the widget it is given.
  widget()->setAutoFillBackground(false);
  viewport()->setAutoFillBackground(false);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setFixedHeight(static_cast<int>(std::ceil(columnHeight_ + 12)));
}

// Defined here because the header only declares `ParagraphSourceMap`, and `unique_ptr` needs the
// full type to delete it.
MongolVerticalParagraph::~MongolVerticalParagraph() = default;

MongolVerticalText* MongolVerticalParagraph::columnView(int index) const {
  return columns_.at(static_cast<std::size_t>(index));
}

int MongolVerticalParagraph::textOffsetAt(QPointF point) const {
  // The column under the point, else the nearest one across.
  int nearest = 0;
  qreal distance = std::numeric_limits<qreal>::infinity();
  for (int index = 0; index < static_cast<int>(columns_.size()); ++index) {
    const QRect frame = columns_[static_cast<std::size_t>(index)]->geometry();
    const qreal away = point.x() < frame.left()    ? frame.left() - point.x()
                       : point.x() > frame.right() ? point.x() - frame.right()
                                                   : 0;
    // The strict comparison gives a tie to the left column. Between frames covering 0 to 19 and 24
    // to 43, x = 21 is 2 from the first and 3 from the second, so the first is taken.
    if (away < distance) {
      distance = away;
      nearest = index;
    }
  }
  const MongolVerticalText* view = columns_[static_cast<std::size_t>(nearest)];
  // Measured from where the text starts, not from the view's edge. Points above or below the text
  // give values out of range, which `indexAt` resolves to the first or last caret.
  const qreal along = point.y() - view->geometry().top() - MongolGlyphColumn::kTopInset;
  return sourceMap_->sourceOffset(nearest, view->column()->carets().indexAt(along));
}

void MongolVerticalParagraph::select(int start, int end) {
  const int length = static_cast<int>(text_.size());
  // The ends are clamped but not ordered: select(9, -2) on six units stores 6 and 0, and
  // `selection` reports 0 to 6.
  anchor_ = std::clamp(start, 0, length);
  position_ = std::clamp(end, 0, length);
  showSelection();
}

std::pair<int, int> MongolVerticalParagraph::selection() const {
  return {std::min(anchor_, position_), std::max(anchor_, position_)};
}

QString MongolVerticalParagraph::selectedText() const {
  const auto [start, end] = selection();
  return text_.mid(start, end - start);
}

void MongolVerticalParagraph::copy() const {
  if (const QString selected = selectedText(); !selected.isEmpty())
    QGuiApplication::clipboard()->setText(selected);
}

void MongolVerticalParagraph::showSelection() {
  const auto [start, end] = selection();
  // Goes through the unselected columns as well, since one that has just left the selection must
  // lose its highlight. Columns whose range is unchanged are not repainted.
  for (int index = 0; index < static_cast<int>(columns_.size()); ++index) {
    const auto range = sourceMap_->columnRange(index, start, end);
    columns_[static_cast<std::size_t>(index)]->column()->setSelectedRange(
        range.first < range.second ? std::optional(range) : std::nullopt);
  }
}

void MongolVerticalParagraph::keyPressEvent(QKeyEvent* event) {
  if (event->matches(QKeySequence::Copy)) {
    copy();
  } else if (event->matches(QKeySequence::SelectAll)) {
    selectAll();
  } else {
    QScrollArea::keyPressEvent(event);
    // Returns before the `accept` below, so a key the scroll area ignored can still travel on to
    // the parent.
    return;
  }
  event->accept();
}

}  // namespace tolv::app
