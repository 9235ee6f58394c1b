#include "TolvType/Panels/navigable_emoji_grid.h"

#include <algorithm>
#include <utility>

#include <QGridLayout>
#include <QPainter>
#include <QScrollArea>

#include "TolvType/Panels/emoji_grid_keyboard.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {
namespace {

constexpr int kMinimumColumnWidth = 10;
constexpr int kRowSpacing = 2;
constexpr qreal kHighlightRadius = 6;
constexpr qreal kHighlightOpacity = 0.14;

QScrollArea* enclosingScrollArea(QWidget* widget) {
  for (QWidget* up = widget->parentWidget(); up != nullptr; up = up->parentWidget())
    if (auto* area = qobject_cast<QScrollArea*>(up)) return area;
  return nullptr;
}

}  // namespace

NavigableEmojiGrid::NavigableEmojiGrid(std::vector<std::string> items, int columns, bool remember,
                                       EmojiGridKeyboard& keyboard, MakeCell makeCell, QWidget* parent)
    : QWidget(parent),
      items_(std::move(items)),
      columns_(std::max(columns, 1)),
      remember_(remember),
      keyboard_(keyboard),
      makeCell_(std::move(makeCell)),
      grid_(new QGridLayout(this)) {
  grid_->setVerticalSpacing(kRowSpacing);
  grid_->setAlignment(Qt::AlignTop | Qt::AlignHCenter);
  for (int column = 0; column < columns_; ++column) {
    grid_->setColumnStretch(column, 1);
    grid_->setColumnMinimumWidth(column, kMinimumColumnWidth);
  }
  rebuildCells();
  connect(&keyboard_, &EmojiGridKeyboard::selectionChanged, this, &NavigableEmojiGrid::selectionChanged);
}

void NavigableEmojiGrid::setItems(std::vector<std::string> items) {
  if (items == items_) return;
  items_ = std::move(items);
  rebuildCells();
  if (isVisible()) keyboard_.display(items_, columns_, remember_);
}

QWidget* NavigableEmojiGrid::cellAt(int index) const {
  if (index < 0 || index >= static_cast<int>(cells_.size())) return nullptr;
  return cells_[static_cast<std::size_t>(index)];
}

void NavigableEmojiGrid::rebuildCells() {
  for (QWidget* cell : cells_) delete cell;
  cells_.clear();
  for (std::size_t index = 0; index < items_.size(); ++index) {
    QWidget* cell = makeCell_(items_[index]);
    const int position = static_cast<int>(index);
    grid_->addWidget(cell, position / columns_, position % columns_);
    cells_.push_back(cell);
  }
  update();
}

void NavigableEmojiGrid::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  keyboard_.display(items_, columns_, remember_);
}

void NavigableEmojiGrid::paintEvent(QPaintEvent*) {
  const QWidget* selected = cellAt(keyboard_.selection());
  if (selected == nullptr) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(selected->geometry()), kHighlightRadius),
                   withOpacity(resolved(kitPalette().accent, *this), kHighlightOpacity));
}

void NavigableEmojiGrid::selectionChanged() {
  update();
  QWidget* selected = cellAt(keyboard_.selection());
  // A grid that is not on screen does not hold the keyboard's items.
  if (selected == nullptr || !isVisible()) return;
  if (auto* area = enclosingScrollArea(this)) area->ensureWidgetVisible(selected, 0, 0);
}

}  // namespace tolv::app
