#pragma once

#include <string_view>

#include <QFont>

namespace tolv::app {

// The program's traditional Mongolian font at `size`, whatever the script of
// the text it sets: the vertical views draw every text given to them in it.
QFont mongolFont(qreal size);

// The length of `text` along a column in `font`: the width of its glyph line.
qreal mongolColumnLength(std::string_view text, const QFont& font);

}  // namespace tolv::app
