#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tolv::platform {

// How an input context's text reports count their caret and selection
// anchor. IBus counts characters, but GNOME's shell passes on what mutter
// gives it: before 46, byte offsets into the UTF-8 text, from the shell's own
// entries and from every Wayland client it serves through the text-input
// protocol (GTK 3 and 4 on GNOME Wayland), all through its one input context;
// in 46, characters from Wayland clients but bytes from its own entries until
// mutter 46.3, which nothing on the bus tells apart; from 47, characters.
enum class SurroundingPositionUnit {
  characters,
  bytes,
  // Either, not known which: a position counts only where both readings
  // give the same place.
  charactersOrBytes,
};

// The unit of the positions of an input context's client as IBus names it
// (none where it names none: any client, the shell among them), given the
// running GNOME shell's version ("ShellVersion"; empty where none answered).
SurroundingPositionUnit surroundingPositionUnit(const std::optional<std::string>& client,
                                                std::string_view shellVersion);

// The character offset in `utf8` of a reported position; none where the
// position is not a place in the text (inside a character, or past the end
// in bytes). A position in characters past the end stays as reported: IBus
// takes it as the end.
std::optional<std::int64_t> characterOffset(std::string_view utf8, std::uint32_t position,
                                            SurroundingPositionUnit unit);

}  // namespace tolv::platform
