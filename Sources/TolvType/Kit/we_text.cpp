#include "TolvType/Kit/we_text.h"

#include <QPainter>
#include <QStyle>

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
  policy.setHeightForWidth(wraps);
  setSizePolicy(policy);
  setWordWrap(wraps);
}

void WeText::setElides(bool elides) {
  elides_ = elides;
  setWordWrap(false);
  setSizePolicy(elides ? QSizePolicy::Preferred : QSizePolicy::Fixed, QSizePolicy::Preferred);
  updateGeometry();
  update();
}

QSize WeText::minimumSizeHint() const {
  const QSize hint = QLabel::minimumSizeHint();
  return elides_ ? QSize(0, hint.height()) : hint;
}

QColor WeText::inkColor() const { return resolved(kitPalette().*ink_, *this); }

void WeText::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setPen(inkColor());
  painter.setFont(font());
  const int flags = static_cast<int>(QStyle::visualAlignment(layoutDirection(), alignment())) |
                    (wordWrap() ? Qt::TextWordWrap : 0);
  const QString shown =
      elides_ ? QFontMetrics(font()).elidedText(text(), Qt::ElideRight, contentsRect().width()) : text();
  painter.drawText(contentsRect(), flags, shown);
}

}  // namespace tolv::app
