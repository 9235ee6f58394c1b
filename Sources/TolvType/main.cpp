// The program TolvType. It lives in the bundle's "Contents/MacOS" folder, so
// it finds its resources beside it.
#include <QApplication>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Fonts/font_provider.h"

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  // Every view of the process draws its scripts in the shipped fonts, and
  // its own texts in the interface language.
  tolv::app::FontProvider::shared().registerBundledFonts();
  tolv::core::L10n::syncFromSettings(*tolv::core::ImeSettings::shared());
  return 0;
}
