/*
 * Lays out and paints a pill holding an optional symbol and a text. The text is a HudText child
 * that paints itself, while the symbol and the background are painted here. A new hint replaces
 * the child and places it again, as does a resize. The symbol's box and the text's place are
 * worked out separately from the same starting edge, so a change to one needs the same change in
 * the other.
 */
#include "TolvType/Hud/language_hint_pill.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>

#include "TolvCore/Catalogs/hud_style.h"
#include "TolvType/Hud/hud_material.h"
#include "TolvType/Hud/hud_text.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {
namespace {

constexpr qreal kSymbolSpacing = 8;
constexpr qreal kMongolianExtraHeight = 20;

const core::HudStyle& hudStyle() { return core::HudStyle::shared(); }
// The symbol is as large as the text it stands before.
qreal symbolSide() { return hudStyle().typography.size; }

}  // namespace

LanguageHintPill::LanguageHintPill(QWidget* parent) : QWidget(parent) {
  setAttribute(Qt::WA_TranslucentBackground);
  // Creates the first text view, which the measuring and placing methods use without a null check.
  setHint({}, std::nullopt);
}

void LanguageHintPill::setHint(std::string text, std::optional<KitSymbol> symbol) {
  text_ = std::move(text);
  symbol_ = symbol;
  delete textView_;
  textView_ = new HudText(text_, hudStyle().typography.size, this);
  // A child added to a parent that is already on screen stays hidden until it is shown.
  textView_->show();
  setAccessibleName(QString::fromStdString(text_));
  place();
  update();
}

qreal LanguageHintPill::fittingWidth() const {
  const qreal symbol = symbol_ ? symbolSide() + kSymbolSpacing : 0;
  return 2 * hudStyle().language.inset + symbol + textView_->measuredSize().width();
}

qreal LanguageHintPill::fittingHeight() const {
  if (HudText::isTraditionalMongolian(text_))
    return textView_->measuredSize().height() + kMongolianExtraHeight;
  return hudStyle().language.height;
}

QRectF LanguageHintPill::symbolBox() const {
  if (!symbol_) return {};
  // Half of the spare width goes before the content: a pill of 100 with content fitting 72 starts
  // it 14 further in than the inset. When the pill is too narrow the difference is negative, and
  // the maximum holds the start at the inset.
  const qreal left =
      std::max<qreal>(hudStyle().language.inset, (width() - fittingWidth()) / 2 + hudStyle().language.inset);
  return mirrored({left, (height() - symbolSide()) / 2, symbolSide(), symbolSide()});
}

void LanguageHintPill::place() {
  const qreal inset = hudStyle().language.inset;
  const qreal start = std::max(inset, (width() - fittingWidth()) / 2 + inset);
  const qreal left = start + (symbol_ ? symbolSide() + kSymbolSpacing : 0);
  const QSizeF measured = textView_->measuredSize();
  // What is left for the text before the far inset, never below zero. A longer text gets a
  // narrower view, which cuts it off.
  const qreal room = std::max<qreal>(0, width() - inset - left);
  const qreal shown = std::min(std::ceil(measured.width()), room);
  textView_->setGeometry(mirrored(QRectF(std::floor(left), std::floor((height() - measured.height()) / 2),
                                         std::ceil(shown), std::ceil(measured.height())))
                             .toRect());
}

QRectF LanguageHintPill::mirrored(const QRectF& box) const {
  if (!isRightToLeft()) return box;
  // In a pill 100 wide, a box at 10 with width 20 moves to 100 − 10 − 20 = 70.
  return {width() - box.x() - box.width(), box.y(), box.width(), box.height()};
}

void LanguageHintPill::resizeEvent(QResizeEvent*) { place(); }

void LanguageHintPill::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The function may have been set to an empty one, and calling that would throw, so it is tested
  // first and then counts as false.
  paintHudMaterial(painter, *this, QRectF(rect()), hudStyle().language.radius,
                   reduceTransparency && reduceTransparency());
  if (symbol_) paintKitSymbol(painter, *symbol_, symbolBox(), resolved(kitPalette().accent, *this));
}

}  // namespace tolv::app
