#include "TolvType/Settings/WeControls/kit_line_edit.h"

#include "TolvType/Settings/WeControls/kit_colors.h"

namespace tolv::app {

KitLineEdit::KitLineEdit(QWidget* parent) : QLineEdit(parent) {
  setFrame(false);
  setAttribute(Qt::WA_TranslucentBackground);
}

void KitLineEdit::paintEvent(QPaintEvent* event) {
  // Changing the palette only when the colour differs keeps this from
  // asking for another paint every time.
  const QColor ink = resolved(kitPalette().textPrimary, *this);
  if (palette().color(QPalette::Text) != ink) {
    QPalette colours = palette();
    colours.setColor(QPalette::Text, ink);
    colours.setColor(QPalette::Base, Qt::transparent);
    setPalette(colours);
  }
  QLineEdit::paintEvent(event);
}

}  // namespace tolv::app
