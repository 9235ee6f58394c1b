/*
 * Shapes the text once, in the constructor, and uses that one layout both for measuring and for
 * painting, so the size hint and the drawn glyphs agree. Hover events set a flag and ask for a
 * repaint; paintEvent reads the flag to decide on the background. A click runs the action handed
 * over at construction.
 */
#include "TolvType/Panels/tool_cell.h"

#include <algorithm>
#include <utility>

#include <QEvent>
#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_painting.h"

namespace tolv::app {
namespace {

constexpr int kMinimumSide = 30;
constexpr qreal kCornerRadius = 6;

}  // namespace

ToolCell::ToolCell(const QString& text, const QFont& font, std::function<void()> action, QWidget* parent)
    : QAbstractButton(parent) {
  setText(text);
  setFont(font);
  line_ = core::ShapedLine(text, font);
  setAccessibleName(text);
  setAttribute(Qt::WA_Hover);
  setFocusPolicy(Qt::NoFocus);
  setMinimumSize(kMinimumSide, kMinimumSide);
  // The action may be empty; a click then does nothing.
  connect(this, &QAbstractButton::clicked, this, [action = std::move(action)] {
    if (action) action();
  });
}

QSizeF ToolCell::textSize() const {
  const QFontMetricsF metrics(font());
  return {line_.typographicWidth(), metrics.ascent() + metrics.descent()};
}

QSize ToolCell::sizeHint() const {
  // toSize rounds to the nearest integer and may lose up to half a pixel, so one is added each
  // way: a width of 40.4 becomes 40, then 41.
  const QSize text = textSize().toSize().grownBy(QMargins(0, 0, 1, 1));
  return {std::max(kMinimumSide, text.width()), std::max(kMinimumSide, text.height())};
}

bool ToolCell::event(QEvent* event) {
  if (event->type() == QEvent::HoverEnter || event->type() == QEvent::HoverLeave) {
    hovering_ = event->type() == QEvent::HoverEnter;
    update();
  }
  return QAbstractButton::event(event);
}

void ToolCell::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  if (hovering_)
    painter.fillPath(continuousRoundedRect(QRectF(rect()), kCornerRadius), resolved(palette.chipBG, *this));
  painter.setPen(resolved(palette.textPrimary, *this));
  const QSizeF text = textSize();
  // Glyph runs are drawn from the baseline, hence the added ascent: height 30, ascent 12 and
  // descent 4 put it at 7 + 12 = 19.
  const QPointF origin((width() - text.width()) / 2,
                       (height() - text.height()) / 2 + QFontMetricsF(font()).ascent());
  for (const auto& run : line_.runs()) {
    QGlyphRun glyphs;
    glyphs.setRawFont(run.font);
    glyphs.setGlyphIndexes(QList<quint32>(run.glyphs.begin(), run.glyphs.end()));
    glyphs.setPositions(QList<QPointF>(run.positions.begin(), run.positions.end()));
    painter.drawGlyphRun(origin, glyphs);
  }
}

}  // namespace tolv::app
