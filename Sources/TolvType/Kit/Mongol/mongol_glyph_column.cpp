/*
 * Lays the text out as a horizontal line at each paint and turns the painter instead of the
 * glyphs. Selection offsets along that line therefore become distances down the column. Nothing of
 * the layout is cached: `paintEvent` and `carets` each build their own line from the same text and
 * font, which is what makes their positions agree.
 */
#include "TolvType/Kit/Mongol/mongol_glyph_column.h"

#include <QFontMetricsF>
#include <QPainter>

#include "TolvCore/Layout/mongolian_glyph_line.h"
#include "TolvType/Kit/Mongol/mongol_column_carets.h"
#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {

MongolGlyphColumn::MongolGlyphColumn(QString text, QFont font, Ink ink, QWidget* parent)
    : QWidget(parent), text_(std::move(text)), font_(std::move(font)), ink_(ink) {
  // Mouse events go to the widget beneath, which can then handle a drag across several columns.
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
}

QColor MongolGlyphColumn::inkColor() const { return resolved(kitPalette().*ink_, *this); }

void MongolGlyphColumn::setSelectedRange(std::optional<std::pair<int, int>> range) {
  // Empty and reversed ranges become none first, so the comparison below sees them as equal to no
  // selection and skips the repaint.
  if (range && range->first >= range->second) range.reset();
  if (range == selected_) return;
  selected_ = range;
  update();
}

MongolColumnCarets MongolGlyphColumn::carets() const {
  return MongolColumnCarets(text_, core::MongolianGlyphLine(text_.toStdString(), font_, Qt::black));
}

void MongolGlyphColumn::paintEvent(QPaintEvent*) {
  if (text_.isEmpty()) return;
  const core::MongolianGlyphLine line(text_.toStdString(), font_, inkColor());
  // Example for the baseline: width 30, ascent 12 and descent 4 give 15 - 4 = 11. Once turned, the
  // glyphs span 7 to 23, whose middle is 15.
  const QFontMetricsF metrics(font_);
  // The middle of the glyphs' ascent and descent lands on the middle of the
  // widget; the ascent lies to the right of the baseline once turned.
  const qreal baseline = width() / 2.0 - (metrics.ascent() - metrics.descent()) / 2;

  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  // The translation must come before the rotation; after it, the two distances would run along the
  // turned axes.
  painter.translate(baseline, kTopInset);
  painter.rotate(90);
  // Filled before the text is drawn, so the letters stay on top of the tint.
  if (selected_) {
    const MongolColumnCarets carets(text_, line);
    const qreal from = carets.offsetOf(selected_->first);
    const qreal to = carets.offsetOf(selected_->second);
    // In turned coordinates x runs down the column and y across it, so the rectangle covers the
    // glyphs' full ascent and descent.
    painter.fillRect(QRectF(from, -metrics.ascent(), to - from, metrics.ascent() + metrics.descent()),
                     withOpacity(resolved(kitPalette().accent, *this), 0.28));
  }
  line.draw(painter);
}

}  // namespace tolv::app
