/*
 * Places the symbol list in one row, centred between two equal stretches, and fades the widget as
 * a whole.
 */
#include "TolvType/Settings/Devices/devices_hero.h"

#include <QGraphicsOpacityEffect>
#include <QHBoxLayout>

#include "TolvType/Kit/we_symbol.h"

namespace tolv::app {
namespace {

constexpr int kSpacing = 22;
constexpr int kVerticalPadding = 18;
constexpr qreal kOpacity = 0.75;

}  // namespace

DevicesHero::DevicesHero(QWidget* parent) : QWidget(parent) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, kVerticalPadding, 0, kVerticalPadding);
  row->setSpacing(kSpacing);
  row->addStretch(1);
  for (const auto& symbol : kSymbols) {
    row->addWidget(new WeSymbol(symbol.symbol, symbol.size, &ZaRI::ShellPalette::textPrimary), 0,
                   Qt::AlignVCenter);
  }
  row->addStretch(1);
  // The effect belongs to the parent widget, so all the symbols fade together and none needs an
  // opacity of its own.
  auto* opacity = new QGraphicsOpacityEffect(this);
  opacity->setOpacity(kOpacity);
  setGraphicsEffect(opacity);
}

}  // namespace tolv::app
