#pragma once

#include <QFont>
#include <QMarginsF>
#include <QSize>
#include <QString>

namespace tolv::app {

// The system font at `size` points in `weight`, default design: the font of
// switches, check boxes, buttons, key chips, segments and number fields.
QFont kitSystemFont(qreal size, QFont::Weight weight = QFont::Normal);

// The size of `text` in `font` with `padding` around it, rounded up.
QSize paddedTextSize(const QFont& font, const QString& text, const QMarginsF& padding);

}  // namespace tolv::app
