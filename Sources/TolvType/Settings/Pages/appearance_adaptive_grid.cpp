/*
 * Arranges items row by row in columns of a fixed width, as many as fit. Measuring and placing
 * share arrange, which moves items only when told to apply, so the height reported for a width
 * matches the rows laid out at that width. The layout owns its items until takeAt hands one over.
 */
#include "TolvType/Settings/Pages/appearance_adaptive_grid.h"

#include <algorithm>

#include <QWidget>

namespace tolv::app {

AdaptiveGridLayout::AdaptiveGridLayout(int columnWidth, int spacing, QWidget* parent)
    : QLayout(parent), columnWidth_(columnWidth), spacing_(spacing) {}

AdaptiveGridLayout::~AdaptiveGridLayout() {
  for (QLayoutItem* item : items_) delete item;
}

int AdaptiveGridLayout::columnsFor(int width) const {
  // A row of n columns has n - 1 gaps, so one gap is added to the width before dividing. With
  // columns of 100 and a spacing of 10, 320 gives 330 / 110 = 3 and 319 gives 2. The minimum of 1
  // keeps the modulo in arrange valid.
  return std::max(1, (width + spacing_) / (columnWidth_ + spacing_));
}

void AdaptiveGridLayout::addItem(QLayoutItem* item) { items_.push_back(item); }

QLayoutItem* AdaptiveGridLayout::itemAt(int index) const {
  return index >= 0 && index < count() ? items_[static_cast<std::size_t>(index)] : nullptr;
}

QLayoutItem* AdaptiveGridLayout::takeAt(int index) {
  if (index < 0 || index >= count()) return nullptr;
  QLayoutItem* item = items_[static_cast<std::size_t>(index)];
  items_.erase(items_.begin() + index);
  return item;
}

int AdaptiveGridLayout::heightForWidth(int width) const { return arrange(QRect(0, 0, width, 0), false); }

QSize AdaptiveGridLayout::minimumSize() const {
  // One column wide; the height comes with the width (heightForWidth), so a
  // single tall column must not become everyone's minimum.
  const QMargins margins = contentsMargins();
  int rowHeight = 0;
  for (const QLayoutItem* item : items_) rowHeight = std::max(rowHeight, item->minimumSize().height());
  return {columnWidth_ + margins.left() + margins.right(), rowHeight + margins.top() + margins.bottom()};
}

QSize AdaptiveGridLayout::sizeHint() const { return minimumSize(); }

void AdaptiveGridLayout::setGeometry(const QRect& rect) {
  QLayout::setGeometry(rect);
  arrange(rect, true);
}

int AdaptiveGridLayout::arrange(const QRect& rect, bool apply) const {
  const QRect area = rect.marginsRemoved(contentsMargins());
  const int columns = columnsFor(area.width());
  const bool mirrored = parentWidget() && parentWidget()->layoutDirection() == Qt::RightToLeft;
  int y = area.top();
  int rowHeight = 0;
  for (int index = 0; index < count(); ++index) {
    const int column = index % columns;
    if (column == 0 && index > 0) {
      // A new row starts below the tallest item of the row before.
      y += rowHeight + spacing_;
      rowHeight = 0;
    }
    QLayoutItem* item = items_[static_cast<std::size_t>(index)];
    const int height =
        item->hasHeightForWidth() ? item->heightForWidth(columnWidth_) : item->sizeHint().height();
    rowHeight = std::max(rowHeight, height);
    if (apply) {
      const int offset = column * (columnWidth_ + spacing_);
      // QRect::right() is the last pixel inside, hence the + 1. In an area from 0 to 319, column 0
      // of width 100 starts at 220 when mirrored.
      const int x = mirrored ? area.right() + 1 - offset - columnWidth_ : area.left() + offset;
      item->setGeometry(QRect(x, y, columnWidth_, height));
    }
  }
  const QMargins margins = contentsMargins();
  // The margins removed at the start are added back; without items they are the whole height.
  return y + rowHeight - area.top() + margins.top() + margins.bottom();
}

}  // namespace tolv::app
