/*
 * Turns the appearance setting into a QPalette: Qt derives the other roles from one grey, whose
 * lightness (236 or 30) appearanceOf can read.
 */
#include "TolvType/Kit/ZaRI/appearance_palette.h"

#include <QColor>

namespace tolv::app::ZaRI {

QPalette appearancePalette(core::AppearanceMode mode) {
  switch (mode) {
    case core::AppearanceMode::light:
      return QPalette(QColor(0xEC, 0xEC, 0xEC));
    case core::AppearanceMode::dark:
      return QPalette(QColor(0x1E, 0x1E, 0x1E));
    case core::AppearanceMode::system:
      break;
  }
  return QPalette();
}

}  // namespace tolv::app::ZaRI
