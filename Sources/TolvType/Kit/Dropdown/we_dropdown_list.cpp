/*
 * Builds the panel of an open dropdown and keeps it in step with the session it shares with the
 * presenter. The constructor stacks one row per entry, puts the stack in a scroll area if it is
 * too tall, fixes the size and then subscribes to the session. A highlight change only repaints
 * the rows, while a keyboard move also goes through followKeyboard(), which scrolls and moves the
 * assistive focus. Heights are computed from the metrics instead of being read from the layout, so
 * the size is known before the list is shown.
 */
#include "TolvType/Kit/Dropdown/we_dropdown_list.h"

#include <algorithm>
#include <cmath>

#include <QAccessible>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>

#include "TolvType/Kit/Dropdown/selection_menu_metrics.h"
#include "TolvType/Kit/Dropdown/we_dropdown_row.h"
#include "TolvType/Kit/Dropdown/we_dropdown_session.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_outline_overlay.h"
#include "TolvType/Kit/we_scroll_chrome.h"

namespace tolv::app {
namespace {

// The hairline between two entries, inset like a row's content and centred
// in the separator's height.
class Separator final : public QWidget {
 public:
  Separator() {
    setFixedHeight(static_cast<int>(SelectionMenuMetrics::shared().separatorHeight));
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    const auto inset = static_cast<int>(SelectionMenuMetrics::shared().horizontalInset);
    QPainter painter(this);
    // Integer division places the line: a height of 9 puts it at y = 4.
    painter.fillRect(QRect(inset, height() / 2, width() - 2 * inset, 1),
                     resolved(kitPalette().hairline, *this));
  }
};

}  // namespace

qreal WeDropdownList::estimatedHeight(const std::vector<WeDropdownItem>& items) {
  const auto& metrics = SelectionMenuMetrics::shared();
  qreal height = 2 * metrics.padding;
  for (const auto& item : items)
    height += WeDropdownRow::rowHeight(item) + (item.separatorBefore ? metrics.separatorHeight : 0);
  return height;
}

WeDropdownList::WeDropdownList(std::vector<WeDropdownItem> items, std::shared_ptr<WeDropdownSession> session,
                               qreal width, qreal heightLimit, std::function<void(int)> onPick,
                               QWidget* parent)
    : QWidget(parent),
      items_(std::move(items)),
      session_(std::move(session)),
      width_(width),
      heightLimit_(heightLimit),
      onPick_(std::move(onPick)) {
  const auto padding = static_cast<int>(SelectionMenuMetrics::shared().padding);
  auto* rows = new QWidget;
  auto* stack = new QVBoxLayout(rows);
  stack->setContentsMargins(padding, padding, padding, padding);
  stack->setSpacing(0);
  for (int index = 0; index < static_cast<int>(items_.size()); ++index) {
    const auto& item = items_[static_cast<std::size_t>(index)];
    if (item.separatorBefore) stack->addWidget(new Separator);
    // The row callbacks hold the session weakly, so they do not prolong its life; once it is gone
    // a row counts as not highlighted and hovering does nothing.
    std::weak_ptr<WeDropdownSession> weak = session_;
    auto* row = new WeDropdownRow(
        item, session_->selectedIndex() == index,
        [weak, index] {
          const auto session = weak.lock();
          return session && session->highlightedIndex() == index;
        },
        [weak, index] {
          if (const auto session = weak.lock()) session->hover(index);
        });
    connect(row, &QAbstractButton::clicked, this, [this, index] {
      if (onPick_) onPick_(index);
    });
    // Separators are not stored here, so a position in `rows_` is also the entry's index in
    // `items_` and in the session.
    rows_.push_back(row);
    stack->addWidget(row);
  }
  // Takes up spare height below the last row, such as the fraction gained when sizeHint() rounds
  // up.
  stack->addStretch(1);

  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  // A list exactly as high as the limit does not scroll. This must be settled before sizeHint() is
  // called below, since that picks its height by whether `scrollArea_` is set.
  if (estimatedHeight() > heightLimit_) {
    scrollArea_ = new QScrollArea;
    scrollArea_->setFrameShape(QFrame::NoFrame);
    scrollArea_->setWidgetResizable(true);
    scrollArea_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    scrollArea_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    scrollArea_->setWidget(rows);
    scrollArea_->viewport()->setAutoFillBackground(false);
    rows->setAutoFillBackground(false);
    scrollArea_->setFixedHeight(static_cast<int>(std::floor(heightLimit_)));
    weScrollChrome(rows);
    fill->addWidget(scrollArea_);
  } else {
    fill->addWidget(rows);
  }
  const QSize hint = sizeHint();
  setFixedSize(hint);
  new WeOutlineOverlay(this, SelectionMenuMetrics::shared().radius, &ZaRI::ShellPalette::buttonBorder);

  // Repaints every row, because the one losing the highlight has to change as well as the one
  // gaining it; each row asks the session for its state.
  session_->observeHighlight(this, [this] {
    for (auto* row : rows_) row->update();
  });
  session_->observeNavigation(this, [this] { followKeyboard(); });
}

QSize WeDropdownList::sizeHint() const {
  // Rounds down when scrolling, to stay within the limit, and up otherwise, so the last row is not
  // cut: 180.5 becomes 181.
  const qreal height = scrollArea_ != nullptr ? std::floor(heightLimit_) : std::ceil(estimatedHeight());
  return {static_cast<int>(std::ceil(width_)), static_cast<int>(height)};
}

// Counts the separators up to and including the row's own, but only the heights of the rows before
// it. With padding 6, rows of 24 and a separator of 9 above entry 1, that entry starts at 6 + 24 +
// 9 = 39.
qreal WeDropdownList::rowTop(int index) const {
  const auto& metrics = SelectionMenuMetrics::shared();
  qreal top = metrics.padding;
  for (int i = 0; i <= index; ++i) {
    const auto& item = items_[static_cast<std::size_t>(i)];
    if (item.separatorBefore) top += metrics.separatorHeight;
    if (i < index) top += WeDropdownRow::rowHeight(item);
  }
  return top;
}

void WeDropdownList::followKeyboard() {
  const auto highlighted = session_->highlightedIndex();
  if (highlighted && scrollArea_ != nullptr) {
    const qreal middle =
        rowTop(*highlighted) + WeDropdownRow::rowHeight(items_[static_cast<std::size_t>(*highlighted)]) / 2;
    QScrollBar* bar = scrollArea_->verticalScrollBar();
    // Clamped so that rows near either end stop at the end of the range: in a view 340 high, a
    // middle of 500 scrolls to 330, while a middle of 100 gives -70 and stays at the minimum.
    bar->setValue(std::clamp(static_cast<int>(std::lround(middle - scrollArea_->viewport()->height() / 2.0)),
                             bar->minimum(), bar->maximum()));
  }
  // Set even when the list does not scroll, and cleared when nothing is highlighted.
  accessibilityIndex_ = highlighted;
  if (highlighted && QAccessible::isActive()) {
    QAccessibleEvent focus(row(*highlighted), QAccessible::Focus);
    QAccessible::updateAccessibility(&focus);
  }
}

void WeDropdownList::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  // Brings the initially highlighted row into view, since no navigation has been reported yet.
  followKeyboard();
}

void WeDropdownList::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), SelectionMenuMetrics::shared().radius),
                   resolved(kitPalette().cardBG, *this));
}

}  // namespace tolv::app
