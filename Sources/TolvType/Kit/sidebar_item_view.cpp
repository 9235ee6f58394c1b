/*
 * A clickable row made of a symbol and a label, with its background painted behind them. Selection
 * and hover are kept as two flags from which the fill is worked out at each paint, so a change of
 * either has to request a repaint. Selection also recolours the two children, which hover leaves
 * alone.
 */
#include "TolvType/Kit/sidebar_item_view.h"

#include <QHBoxLayout>
#include <QPainter>

#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {

SidebarItemView::SidebarItemView(KitSymbol icon, QString label, bool selected, std::function<void()> action,
                                 QWidget* parent)
    : QAbstractButton(parent), selected_(selected) {
  installKitAccessibility();
  // The painting below does not draw this text; the child label shows it.
  setText(label);
  setFocusPolicy(Qt::TabFocus);
  setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  setMinimumHeight(32);

  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(12, 0, 12, 0);
  row->setSpacing(8);
  symbol_ = new WeSymbol(icon, 15, &ZaRI::ShellPalette::textPrimary);
  symbol_->setFixedSize(18, 18);
  label_ = new WeText(label, ZaRI::uiFont(13.5, QFont::Normal), &ZaRI::ShellPalette::textPrimary);
  label_->setElides(true);
  // The children let mouse events through, so a press on the symbol or the text still reaches the
  // button.
  for (QWidget* part : {static_cast<QWidget*>(symbol_), static_cast<QWidget*>(label_)}) {
    part->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(part);
  }
  row->addStretch(0);
  // Has to follow the creation of both children, since it sets their ink.
  setSelected(selected);
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    // Calling an empty std::function would throw, so a row without an action ignores the click.
    if (action) action();
  });
}

void SidebarItemView::setSelected(bool selected) {
  selected_ = selected;
  const auto ink = selected ? &ZaRI::ShellPalette::accentFg : &ZaRI::ShellPalette::textPrimary;
  symbol_->setInk(ink);
  label_->setInk(ink);
  update();
}

QColor SidebarItemView::fillColor() const {
  // Selection is tested first, so hovering over a selected row does not change its fill.
  if (selected_) return resolved(kitPalette().accent, *this);
  if (hovering_) return resolved(ZaRI::sidebarHover(), *this);
  return Qt::transparent;
}

void SidebarItemView::paintEvent(QPaintEvent*) {
  const QColor fill = fillColor();
  if (fill.alpha() == 0) return;
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.fillPath(continuousRoundedRect(QRectF(rect()), 9), fill);
}

void SidebarItemView::enterEvent(QEnterEvent* event) {
  hovering_ = true;
  update();
  QAbstractButton::enterEvent(event);
}

void SidebarItemView::leaveEvent(QEvent* event) {
  hovering_ = false;
  update();
  QAbstractButton::leaveEvent(event);
}

}  // namespace tolv::app
