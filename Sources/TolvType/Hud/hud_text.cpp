/*
 * Measures a text once, in the constructor, and paints it from those results. Ordinary text is a
 * single line in the system font. Text with a traditional Mongolian letter is split into columns,
 * and each is painted as a horizontal glyph line turned by a quarter. Measuring and painting ask
 * for the same font and size, which keeps the columns fitting their length.
 */
#include "TolvType/Hud/hud_text.h"

#include <algorithm>
#include <cmath>

#include <QFontMetricsF>
#include <QPainter>

#include "TolvCore/Layout/mongolian_glyph_line.h"
#include "TolvCore/Layout/mongolian_word_layout.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"

namespace tolv::app {
namespace {

constexpr qreal kMinimumColumnHeight = 92;
constexpr qreal kColumnGap = 4;

QFont mongolianFont(qreal size) { return FontProvider::shared().ctFont(core::Language::mvf, size); }

}  // namespace

HudText::HudText(std::string text, qreal fontSize, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), fontSize_(fontSize) {
  setAttribute(Qt::WA_TranslucentBackground);
  if (isTraditionalMongolian(text_)) {
    const QFont font = mongolianFont(fontSize_);
    // A piece's length down the column is its width as a horizontal line. The colour plays no part
    // in measuring.
    const core::MongolianWordLayout::Measure measure = [&font](std::string_view piece) {
      return static_cast<double>(core::MongolianGlyphLine(piece, font, Qt::black).width());
    };
    // The column grows beyond the minimum when minimumHeight asks for more, and the split below
    // must use this same height.
    columnHeight_ = std::max(kMinimumColumnHeight, core::MongolianWordLayout::minimumHeight(text_, measure));
    columns_ = core::MongolianWordLayout::columns(text_, columnHeight_, measure);
    // Each column takes fontSize + 8 and a gap of 4, less the gap after the last. At size 14,
    // three columns give 26 × 3 − 4 = 74, which is 3 × 22 + 2 × 4. The 6 added to the height is a
    // margin of 3 at either end.
    measured_ = {(fontSize_ + 12) * static_cast<qreal>(columns_.size()) - kColumnGap, columnHeight_ + 6};
  } else {
    const QFontMetricsF metrics(kitSystemFont(fontSize_, QFont::DemiBold));
    measured_ = {metrics.horizontalAdvance(QString::fromStdString(text_)), metrics.height()};
  }
}

bool HudText::isTraditionalMongolian(std::string_view text) {
  const QString utf16 = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
  // Whole code points are compared because U+11660 and its neighbours are surrogate pairs in
  // UTF-16, which a test of single units would miss. One matching letter turns the entire text
  // into columns.
  for (const char32_t scalar : utf16.toUcs4()) {
    if ((scalar >= 0x1800 && scalar <= 0x18AF) || (scalar >= 0x11660 && scalar <= 0x1167F)) return true;
  }
  return false;
}

QSize HudText::sizeHint() const {
  // Rounded up so that a fraction of a point is not cut off: 74.2 becomes 75.
  return {static_cast<int>(std::ceil(measured_.width())), static_cast<int>(std::ceil(measured_.height()))};
}

void HudText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor ink = resolved(kitPalette().textPrimary, *this);
  if (columns_.empty()) {
    const QFont font = kitSystemFont(fontSize_, QFont::DemiBold);
    painter.setFont(font);
    painter.setPen(ink);
    // Text wider than the view is cut off at its edge.
    painter.drawText(QRectF(rect()), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                     QString::fromStdString(text_));
    return;
  }
  const QFont font = mongolianFont(fontSize_);
  const QFontMetricsF metrics(font);
  // Must agree with the fontSize + 12 per column used for the measured size, which is this width
  // plus the gap.
  const qreal columnWidth = fontSize_ + 8;
  qreal left = 0;
  for (const auto& column : columns_) {
    const core::MongolianGlyphLine line(column, font, ink);
    painter.save();
    painter.setClipRect(QRectF(left, 0, columnWidth, columnHeight_ + 6));
    // Turned a quarter clockwise, the line's baseline runs down the column
    // with the tops of the letters to the right; the glyphs sit centred in
    // the column's width.
    painter.translate(left + (columnWidth - metrics.ascent() - metrics.descent()) / 2 + metrics.descent(), 3);
    painter.rotate(90);
    line.draw(painter);
    painter.restore();
    left += columnWidth + kColumnGap;
  }
}

}  // namespace tolv::app
