/*
 * Builds a sheet's heading widget, naming its colour by pointer to a palette member instead of a
 * fixed value.
 */
#include "TolvType/Kit/Sheets/we_sheet_title.h"

#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {

WeText* weSheetTitle(const QString& text) {
  auto* title = new WeText(text, kitSystemFont(15, QFont::DemiBold), &ZaRI::ShellPalette::textPrimary);
  title->setAccessibleRole(QAccessible::Heading);
  return title;
}

}  // namespace tolv::app
