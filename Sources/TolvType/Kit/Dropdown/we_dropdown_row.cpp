/*
 * Builds and paints one list row, and leaves the highlight to its owner. The constructor fixes the
 * height and picks the label widget by script; painting then draws the highlight and the mark
 * behind and beside that label. The row stores no highlight: it asks `highlighted_` at each paint,
 * so the owner has to call `update` when the answer changes. `highlighted_` must hold a callable,
 * whereas `onHover_` may be empty.
 */
#include "TolvType/Kit/Dropdown/we_dropdown_row.h"

#include <cmath>

#include <QHBoxLayout>
#include <QPainter>

#include "TolvType/Kit/Dropdown/selection_menu_metrics.h"
#include "TolvType/Kit/Mongol/mongol_vertical_text.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {
namespace {

constexpr qreal kCheckSize = 11;

}  // namespace

// Both the height and the choice of label go through this test, so a vertical label cannot end up
// in a one-line row.
bool WeDropdownRow::isMongol(const WeDropdownItem& item) {
  return item.mongol || ZaRI::containsMongolianScript(item.label.toStdString());
}

qreal WeDropdownRow::rowHeight(const WeDropdownItem& item) {
  return isMongol(item) ? kMongolRowHeight : SelectionMenuMetrics::shared().rowHeight;
}

WeDropdownRow::WeDropdownRow(WeDropdownItem item, bool selected, std::function<bool()> highlighted,
                             std::function<void()> onHover, QWidget* parent)
    : QAbstractButton(parent),
      item_(std::move(item)),
      selected_(selected),
      highlighted_(std::move(highlighted)),
      onHover_(std::move(onHover)) {
  installKitAccessibility();
  const auto& metrics = SelectionMenuMetrics::shared();
  setFocusPolicy(Qt::NoFocus);
  // The button's own text is not drawn, since `paintEvent` replaces the base painting; `label_`
  // shows the words.
  setText(item_.label);
  // Rounded up so that a fractional height does not clip the label: 22.5 becomes 23.
  setFixedHeight(static_cast<int>(std::ceil(rowHeight(item_))));
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);

  auto* row = new QHBoxLayout(this);
  const int inset = static_cast<int>(metrics.horizontalInset);
  row->setContentsMargins(inset, 0, inset, 0);
  row->setSpacing(0);
  // Reserved on unselected rows too, so labels line up whether or not a mark is drawn.
  row->addSpacing(static_cast<int>(metrics.checkColumn));
  if (isMongol(item_)) {
    // 76 of the row's 92 points go to the column, which leaves 16 around it.
    label_ = new MongolVerticalText(item_.label, 14, 76);
  } else {
    auto* text = new WeText(item_.label, ZaRI::preferredFont(item_.label.toStdString(), metrics.labelSize),
                            &ZaRI::ShellPalette::textPrimary);
    // Lets presses on the words fall through to the row, which is the button.
    text->setAttribute(Qt::WA_TransparentForMouseEvents);
    label_ = text;
  }
  row->addWidget(label_, 0, Qt::AlignVCenter);
  row->addStretch(1);
}

void WeDropdownRow::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  const auto& metrics = SelectionMenuMetrics::shared();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  if (isHighlighted())
    painter.fillPath(continuousRoundedRect(QRectF(rect()), metrics.rowRadius), resolved(shell.chipBG, *this));
  if (!selected_) return;
  // The mark sits at the leading edge of its column.
  const bool rtl = layoutDirection() == Qt::RightToLeft;
  // The layout mirrors itself for right-to-left, but painted coordinates do not. In a row 200 wide
  // with an inset of 10, the mark starts at 200 - 10 - 11 = 179 instead of 10.
  const qreal leading = rtl ? width() - metrics.horizontalInset - kCheckSize : metrics.horizontalInset;
  paintKitSymbol(painter, "checkmark", QRectF(leading, (height() - kCheckSize) / 2, kCheckSize, kCheckSize),
                 resolved(shell.accent, *this));
}

void WeDropdownRow::enterEvent(QEnterEvent* event) {
  if (onHover_) onHover_();
  QAbstractButton::enterEvent(event);
}

}  // namespace tolv::app
