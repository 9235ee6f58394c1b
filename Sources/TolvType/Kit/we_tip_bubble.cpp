/*
 * Measures and paints a tip's text on a rounded card. The size hint and the painting both go
 * through textSize, which wraps at the given width, so the card and the text drawn in it agree as
 * long as font, width and wrapping stay the same in both.
 */
#include "TolvType/Kit/we_tip_bubble.h"

#include <cmath>
#include <limits>

#include <QFontMetricsF>
#include <QPainter>
#include <QTextOption>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"

namespace tolv::app {
namespace {

constexpr qreal kFontSize = 12.5;
constexpr qreal kPaddingX = 10;
constexpr qreal kPaddingY = 7;
// Stands for unlimited room in measuring, so that only a given width limits the text.
constexpr qreal kHuge = 1e7;

}  // namespace

WeTipBubble::WeTipBubble(QString text, qreal textWidth, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), textWidth_(textWidth) {
  installKitAccessibility();
  setAttribute(Qt::WA_TranslucentBackground);
  setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
}

QFont WeTipBubble::font(const QString& text) { return ZaRI::preferredFont(text.toStdString(), kFontSize); }

qreal WeTipBubble::measuredWidth(const QString& text) {
  // Without the word-wrap flag only line breaks in the text itself start a new line.
  return QFontMetricsF(font(text)).boundingRect(QRectF(0, 0, kHuge, kHuge), 0, text).width();
}

QSizeF WeTipBubble::textSize() const {
  const QRectF bounds =
      QFontMetricsF(font(text_)).boundingRect(QRectF(0, 0, textWidth_, kHuge), Qt::TextWordWrap, text_);
  // The full wrapping width is returned even when the lines are shorter; only the height comes
  // from the measurement.
  return {textWidth_, std::ceil(bounds.height())};
}

QSize WeTipBubble::sizeHint() const {
  const QSizeF text = textSize();
  // Rounded up so the text is not cut off: a text of 200 by 31 gives 220 by 45.
  return QSize(static_cast<int>(std::ceil(text.width() + 2 * kPaddingX)),
               static_cast<int>(std::ceil(text.height() + 2 * kPaddingY)));
}

void WeTipBubble::paintEvent(QPaintEvent*) {
  const auto shell = kitPalette();
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QPainterPath shape = continuousRoundedRect(QRectF(rect()), 8);
  painter.fillPath(shape, resolved(shell.cardBG, *this));
  strokeInside(painter, shape, resolved(shell.buttonBorder, *this), 1);

  QTextOption option(Qt::AlignLeading | Qt::AlignTop);
  option.setWrapMode(QTextOption::WordWrap);
  option.setTextDirection(layoutDirection());
  painter.setFont(font(text_));
  painter.setPen(resolved(shell.textPrimary, *this));
  painter.drawText(QRectF(kPaddingX, kPaddingY, textWidth_, textSize().height()), text_, option);
}

}  // namespace tolv::app
