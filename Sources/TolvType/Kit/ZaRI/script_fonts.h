#pragma once

#include <string_view>

#include <QFont>

namespace tolv::app::ZaRI {

// The font for showing `text` at `size` points: the program's script font
// when the script detector finds traditional Mongolian, Tibetan, Uyghur or
// Kazakh, else the system font. Cyrillic Mongolian and Chinese text, and
// Arabic-script text without a marker letter, are set in the system font.
QFont preferredFont(std::string_view text, qreal size);

// The interface font for the program's own texts (titles, labels, captions),
// which follows the interface language, not the text: the Tibetan script font
// in the requested weight while the interface is Tibetan and that font is
// there, the system font otherwise.
QFont uiFont(qreal size, QFont::Weight weight);

// Whether a character of the text is traditional Mongolian (U+1800-U+18AF,
// U+11660-U+1167F): such text is drawn vertically.
bool containsMongolianScript(std::string_view text);

// Whether a character of the text is Arabic script (U+0600-U+06FF,
// U+0750-U+077F, U+FB50-U+FDFF, U+FE70-U+FEFF): such text runs right to left.
// Hebrew, Syriac and Thaana do not count.
bool containsRTLScript(std::string_view text);

}  // namespace tolv::app::ZaRI
