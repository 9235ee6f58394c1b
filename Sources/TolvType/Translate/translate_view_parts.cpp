/*
 * Provides the text lookup, reading direction, caption font and small painted widgets that the
 * translation view is built from. RoundedSurface and SymbolButton keep pointers to palette members
 * instead of colours. Each paint looks the member up in the current kit palette and resolves it
 * for the widget, so a repaint is enough to follow a new palette.
 */
#include "TolvType/Translate/translate_view_p.h"

#include <QPainter>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app::translate_view {

QString text(const char* key) { return QString::fromStdString(core::L10n::t(key)); }

bool readsRightToLeft(const std::string& code) {
  const auto lang = core::LangCodes::translateLang(code);
  // A code that translateLang does not know counts as left to right.
  return lang && lang->rtl;
}

QFont captionFont() { return ZaRI::uiFont(11, QFont::Normal); }

RoundedSurface::RoundedSurface(Ink fill, Ink border, QWidget* parent)
    : QWidget(parent), fill_(fill), border_(border) {}

void RoundedSurface::paintEvent(QPaintEvent*) {
  const auto palette = kitPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = continuousRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 8);
  painter.fillPath(shape, resolved(palette.*fill_, *this));
  // A null border_ means no outline. fill_ is used without such a test and must name a palette
  // member.
  if (border_ != nullptr) painter.strokePath(shape, QPen(resolved(palette.*border_, *this), 1));
}

Hairline::Hairline(Qt::Orientation orientation, QWidget* parent) : QWidget(parent) {
  // Fixed across the line and expanding along it, so a layout stretches only its length.
  if (orientation == Qt::Horizontal) {
    setFixedHeight(1);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
  } else {
    setFixedWidth(1);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Expanding);
  }
}

void Hairline::paintEvent(QPaintEvent*) {
  QPainter(this).fillRect(rect(), resolved(kitPalette().hairline, *this));
}

SymbolButton::SymbolButton(KitSymbol symbol, qreal size, Ink ink, QString title, QWidget* parent)
    : QAbstractButton(parent), symbol_(symbol), size_(size), ink_(ink), title_(std::move(title)) {
  installKitAccessibility();
  setAccessibleName(title_);
  // Reached with the Tab key but not focused by a click, so clicking the button leaves the
  // keyboard focus where it was.
  setFocusPolicy(Qt::TabFocus);
}

void SymbolButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  // The lower opacity is the only sign of a press; this paint draws no frame or background.
  if (isDown()) painter.setOpacity(0.6);
  QRectF box(0, 0, size_, size_);
  box.moveCenter(QRectF(rect()).center());
  paintKitSymbol(painter, symbol_, box, resolved(kitPalette().*ink_, *this));
}

}  // namespace tolv::app::translate_view
