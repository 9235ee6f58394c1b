/*
 * Two table-driven tests fix how a caret position reported through IBus is read. The first checks
 * which unit surroundingPositionUnit picks from the client's name and the GNOME Shell version. The
 * second checks how characterOffset turns a position in a given unit into a count of characters,
 * or refuses it; its rows name the unit directly, so neither test depends on the other.
 */
#include "Platform/InputMethod/ibus/ibus_surrounding_positions.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using Unit = SurroundingPositionUnit;

TEST(IBusSurroundingPositions, GnomeShellCountsBytesBefore46AndCharactersFrom47) {
  struct Case {
    std::optional<std::string> client;
    std::string_view shellVersion;
    Unit unit;
  };
  // An empty version gives charactersOrBytes for gnome-shell but characters when no client is
  // named, so the two cannot be merged into one unknown case.
  const Case cases[] = {
      {"gnome-shell", "43.9", Unit::bytes},
      {"gnome-shell", "3.38.6", Unit::bytes},
      {"gnome-shell", "46.2", Unit::charactersOrBytes},  // its own entries bytes until mutter 46.3
      {"gnome-shell", "47.alpha", Unit::characters},
      {"gnome-shell", "48.4", Unit::characters},
      {"gnome-shell", "", Unit::charactersOrBytes},  // the shell has not answered
      {"gnome-shell", "unknown", Unit::charactersOrBytes},
      // IBus named no client: the shell's context or any other.
      {std::nullopt, "43.9", Unit::charactersOrBytes},
      {std::nullopt, "47.1", Unit::characters},
      {std::nullopt, "", Unit::characters},
      // Applications' own IBus contexts (X11 and Xwayland) count characters.
      {"gtk3-im:gedit", "43.9", Unit::characters},
      {"gtk4-im:gnome-text-editor", "43.9", Unit::characters},
      {"QIBusInputContext", "43.9", Unit::characters},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.client.value_or("(none)") + " on " + std::string(c.shellVersion));
    EXPECT_EQ(surroundingPositionUnit(c.client, c.shellVersion), c.unit);
  }
}

// In bytes a position must fall between characters: those of 你好世界 take three bytes each, so 6
// gives 2 and 4 is refused. With charactersOrBytes, 6 in 你好 exceeds its two characters, so only
// the byte reading is left and gives 2; 2 in 你好世界 is refused although it would fit as characters.
TEST(IBusSurroundingPositions, ReadsAPositionInItsUnitAndRefusesOneThatIsNoPlaceInTheText) {
  struct Case {
    std::string_view name;
    std::string_view text;
    std::uint32_t position;
    Unit unit;
    // Empty means the position is refused, which differs from 0, the start of the text.
    std::optional<std::int64_t> characters;
  };
  const Case cases[] = {
      {"ASCII in bytes", "nihao", 3, Unit::bytes, 3},
      {"start", "医生", 0, Unit::bytes, 0},
      {"CJK after the first character", "你好世界", 6, Unit::bytes, 2},
      {"CJK at the end", "医", 3, Unit::bytes, 1},
      {"Mongolian at the end", "ᠮᠣᠩᠭᠣᠯ", 18, Unit::bytes, 6},
      {"Mongolian after two letters", "ᠮᠣᠩᠭᠣᠯ", 6, Unit::bytes, 2},
      {"emoji, four bytes, after it", "a😀b", 5, Unit::bytes, 2},
      {"mixed scripts", "ab你好", 5, Unit::bytes, 3},
      {"inside a CJK character", "你好世界", 4, Unit::bytes, std::nullopt},
      {"inside an emoji", "a😀b", 3, Unit::bytes, std::nullopt},
      {"past the end in bytes", "医", 4, Unit::bytes, std::nullopt},
      {"past an empty text", "", 1, Unit::bytes, std::nullopt},
      {"characters as reported", "你好世界", 2, Unit::characters, 2},
      {"characters past the end, which IBus takes as the end", "医", 3, Unit::characters, 3},
      {"either: after ASCII alone", "ab你好", 2, Unit::charactersOrBytes, 2},
      {"either: the end in bytes", "你好", 6, Unit::charactersOrBytes, 2},
      {"either: after CJK, the readings differ", "你好世界", 2, Unit::charactersOrBytes, std::nullopt},
      {"either: past the end in bytes", "你好", 7, Unit::charactersOrBytes, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(characterOffset(c.text, c.position, c.unit), c.characters);
  }
}

}  // namespace
}  // namespace tolv::platform
