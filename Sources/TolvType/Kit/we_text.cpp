/*
 * Adds palette colours, eliding and its own measuring to a label. The base class keeps the text,
 * alignment and wrap flag, while painting is done here, with the colour looked up each time.
 * Layouts reserve the room that the size functions report, so those must measure with the font and
 * wrapping that painting uses. Setters that affect size therefore notify the layout, while a new
 * ink only repaints.
 */
#include "TolvType/Kit/we_text.h"

#include <algorithm>
#include <cmath>

#include <QPainter>
#include <QStyle>
#include <QTextLayout>

#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {

WeText::WeText(const QString& text, const QFont& font, Ink ink, QWidget* parent) : QLabel(parent), ink_(ink) {
  installKitAccessibility();
  setFont(font);
  setTextFormat(Qt::PlainText);
  // Set only now: setting a label's text makes its accessible element, which
  // must be made for this class, not for a plain label.
  setText(text);
}

void WeText::setInk(Ink ink) {
  ink_ = ink;
  update();
}

void WeText::setWraps(bool wraps) {
  QSizePolicy policy(wraps ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Preferred);
  // Layouts consult `heightForWidth` only for a policy that carries this flag.
  policy.setHeightForWidth(wraps);
  setSizePolicy(policy);
  setWordWrap(wraps);
}

void WeText::setElides(bool elides) {
  elides_ = elides;
  setWordWrap(false);
  // `Preferred` lets a layout shrink the text below its hint, which `Fixed` would forbid.
  setSizePolicy(elides ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Preferred);
  updateGeometry();
  update();
}

void WeText::setPrefersOneLine(bool prefers) {
  prefersOneLine_ = prefers;
  updateGeometry();
}

QSize WeText::sizeHint() const {
  if (!prefersOneLine_ || !wordWrap()) return QLabel::sizeHint();
  const QMargins margins = contentsMargins();
  // Measured without a wrap flag, so only line breaks in the text split it. Rounding up keeps a
  // fraction from forcing a wrap: 81.3 with margins of 2 and 2 gives 86.
  const int width = static_cast<int>(std::ceil(QFontMetricsF(font()).size(0, text()).width())) +
                    margins.left() + margins.right();
  return {width, heightForWidth(width)};
}

void WeText::setMaximumLines(int lines) {
  maximumLines_ = lines;
  updateGeometry();
}

int WeText::heightForWidth(int width) const {
  if (!wordWrap()) return QLabel::heightForWidth(width);
  const QMargins margins = contentsMargins();
  // At least 1 wide, even when the margins use up the width; the huge height stands for no limit.
  const QRectF room(0, 0, std::max(1, width - margins.left() - margins.right()), 1e6);
  QString shown = text();
  if (maximumLines_ > 0) {
    // The lines kept, measured as they are painted: a line's height follows
    // the fonts its characters fall back to.
    QTextLayout layout(shown, font());
    QTextOption option;
    option.setWrapMode(QTextOption::WordWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    int end = 0;
    // `end` follows the last line kept: with a limit of 2 and lines ending at 18 and 35, the text
    // is cut to 35 characters. A shorter text runs out of valid lines first and stays whole.
    for (int line = 0; line < maximumLines_; ++line) {
      QTextLine next = layout.createLine();
      if (!next.isValid()) break;
      next.setLineWidth(room.width());
      end = next.textStart() + next.textLength();
    }
    layout.endLayout();
    shown.truncate(end);
  }
  const QRectF painted = QFontMetricsF(font()).boundingRect(room, Qt::TextWordWrap, shown);
  return static_cast<int>(std::ceil(painted.height())) + margins.top() + margins.bottom();
}

QSize WeText::minimumSizeHint() const {
  const QSize hint = QLabel::minimumSizeHint();
  // A minimum width of 0 lets a layout squeeze the text until the ellipsis takes over; the height
  // is kept.
  return elides_ ? QSize(0, hint.height()) : hint;
}

QColor WeText::inkColor() const { return resolved(kitPalette().*ink_, *this); }

void WeText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(inkColor());
  painter.setFont(font());
  // Leading alignment becomes right alignment in a right-to-left layout.
  const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
                    (wordWrap() ? Qt::TextWordWrap : 0);
  const QString shown =
      elides_ ? QFontMetrics(font()).elidedText(text(), Qt::ElideRight, contentsRect().width()) : text();
  painter.drawText(contentsRect(), flags, shown);
}

}  // namespace tolv::app
