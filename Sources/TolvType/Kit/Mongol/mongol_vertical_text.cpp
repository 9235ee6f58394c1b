/*
 * Measures the text at the requested font size, shrinks that size once if the column would be too
 * long, and fills a fixed-size, mouse-transparent widget with a glyph column built at the
 * resulting size.
 */
#include "TolvType/Kit/Mongol/mongol_vertical_text.h"

#include <algorithm>
#include <cmath>

#include <QVBoxLayout>

#include "TolvType/Kit/Mongol/mongol_font.h"
#include "TolvType/Kit/Mongol/mongol_glyph_column.h"

namespace tolv::app {

MongolVerticalText::MongolVerticalText(QString text, qreal fontSize, qreal maxHeight, QWidget* parent)
    : QWidget(parent), text_(std::move(text)) {
  installKitAccessibility();
  const qreal length = mongolColumnLength(text_.toStdString(), mongolFont(fontSize));
  // A length of 400 with a limit of 300 gives 0.75, so a font of 20 is shown at 15; a length of 0
  // keeps scale 1.
  const qreal scale = length > maxHeight && length > 0 ? maxHeight / length : 1;
  shownFontSize_ = fontSize * scale;
  columnHeight_ = std::min(maxHeight, length * scale);

  column_ = new MongolGlyphColumn(text_, mongolFont(shownFontSize_), &ZaRI::ShellPalette::textPrimary);
  auto* fill = new QVBoxLayout(this);
  fill->setContentsMargins(0, 0, 0, 0);
  fill->addWidget(column_);
  const QSizeF frame = frameSize();
  setFixedSize(static_cast<int>(std::ceil(frame.width())), static_cast<int>(std::ceil(frame.height())));
  setAttribute(Qt::WA_TransparentForMouseEvents);
}

}  // namespace tolv::app
