#pragma once

#include <cstddef>
#include <optional>

#include <QFont>
#include <QRawFont>

namespace tolv::core {

// The font the system would fall back to for a character that none of a
// font's own families draws: the best match that fontconfig finds for the
// font's first family among the fonts whose character set holds `scalar`, at
// the size, weight and style of `like`. None when no installed or registered
// font has the character. Needs the GUI application.
//
// A search costs milliseconds, so the families found are remembered per first
// family and script (per character for punctuation and symbols, whose fonts
// vary) and tried first for the next character of that script; characters
// that no font has are remembered too. The memory is shared by all threads.
std::optional<QRawFont> fallbackRawFont(char32_t scalar, const QFont& like);

// The searches of the system's fonts made so far in this process; each costs
// milliseconds.
std::size_t fallbackSearches();

}  // namespace tolv::core
