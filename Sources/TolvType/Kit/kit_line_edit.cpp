/*
 * Refreshes the text colour just before Qt paints the field, so a theme change needs no signal.
 */
#include "TolvType/Kit/kit_line_edit.h"

#include "TolvType/Kit/kit_colors.h"

namespace tolv::app {

KitLineEdit::KitLineEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setAttribute(Qt::WA_TranslucentBackground);
}

void KitLineEdit::paintEvent(QPaintEvent* event) {
  applyTextInk(*this);
  QLineEdit::paintEvent(event);
}

}  // namespace tolv::app
