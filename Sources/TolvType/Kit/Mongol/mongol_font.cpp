/*
 * Gets the font from the shared provider and measures a text by laying out a whole glyph line, so
 * each measurement costs a layout.
 */
#include "TolvType/Kit/Mongol/mongol_font.h"

#include "TolvCore/Layout/mongolian_glyph_line.h"
#include "TolvType/Kit/ZaRI/font_provider.h"

namespace tolv::app {

QFont mongolFont(qreal size) { return FontProvider::shared().ctFont(core::Language::mvf, size); }

qreal mongolColumnLength(std::string_view text, const QFont& font) {
  return core::MongolianGlyphLine(text, font, Qt::black).width();
}

}  // namespace tolv::app
