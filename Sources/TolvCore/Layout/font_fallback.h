#pragma once

#include <optional>

#include <QFont>
#include <QRawFont>

namespace tolv::core {

// The font the system would fall back to for a character that none of a
// font's own families draws: the best match that fontconfig finds for the
// font's first family among the fonts whose character set holds `scalar`, at
// the size, weight and style of `like`. None when no installed or registered
// font has the character. Needs the GUI application.
std::optional<QRawFont> fallbackRawFont(char32_t scalar, const QFont& like);

}  // namespace tolv::core
