/*
 * Supplies the kit's weighted system font and measures padded single-line labels with it or any
 * other font.
 */
#include "TolvType/Kit/kit_fonts.h"

#include <cmath>

#include <QFontMetricsF>

#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {

QFont kitSystemFont(qreal size, QFont::Weight weight) {
  QFont font = FontProvider::systemFont(size);
  font.setWeight(weight);
  return font;
}

QSize paddedTextSize(const QFont& font, const QString& text, const QMarginsF& padding) {
  const QFontMetricsF metrics(font);
  // Rounding up keeps the last glyph from being cut: 41.2 of text with 20 of padding gives 62.
  return QSize(
      static_cast<int>(std::ceil(metrics.horizontalAdvance(text) + padding.left() + padding.right())),
      static_cast<int>(std::ceil(metrics.height() + padding.top() + padding.bottom())));
}

}  // namespace tolv::app
