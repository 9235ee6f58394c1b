#pragma once

#include <QString>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

class MongolGlyphColumn;

// One column of traditional Mongolian in the theme's primary text colour,
// shrunk (never enlarged) so that it is at most `maxHeight` long. Its frame
// is 8 points wider than the font size shown and 6 points taller than the
// column. Announced as a text named by the text.
class MongolVerticalText final : public QWidget, public KitAccessible {
 public:
  MongolVerticalText(QString text, qreal fontSize, qreal maxHeight, QWidget* parent = nullptr);

  const QString& text() const { return text_; }
  // The font size the text is shown at, and the length of its column.
  qreal shownFontSize() const { return shownFontSize_; }
  qreal columnHeight() const { return columnHeight_; }
  // The exact frame; the widget takes it rounded up to whole points.
  QSizeF frameSize() const { return {shownFontSize_ + 8, columnHeight_ + 6}; }
  MongolGlyphColumn* column() const { return column_; }
  QSize sizeHint() const override { return minimumSize(); }

  QAccessible::Role accessibleRole() const override { return QAccessible::StaticText; }
  QString accessibleTitle() const override { return text_; }

 private:
  QString text_;
  qreal shownFontSize_ = 0;
  qreal columnHeight_ = 0;
  MongolGlyphColumn* column_ = nullptr;
};

}  // namespace tolv::app
