/*
 * Checks how `TerminalKeyReader::read` turns a run of terminal bytes into Mac-style key events. A
 * terminal sends no key codes or releases, so the key and its flags are worked out from the bytes
 * alone. The result holds the events in order and `ended`, which tells that the user asked to
 * stop.
 */
#include "Platform/InputMethod/terminal/terminal_key_reader.h"

#include <gtest/gtest.h>

namespace tolv::platform {
namespace {

using Event = InputMethodEvent;

TEST(TerminalKeyReader, BytesBecomeUsKeyDowns) {
  struct Case {
    const char* name;
    std::string bytes;
    std::uint16_t keyCode;
    std::uint32_t flags;
    std::string characters;
    std::string withoutModifiers;
  };
  // Bytes with one meaning are folded together: "\n" reads as Return with "\r", and "\x08" as
  // Delete with "\x7f". A control byte gives its letter back, so byte 2 becomes "b" with
  // `kControl`. Tab and Return are control bytes as well but stay keys of their own.
  const Case cases[] = {
      {"letter", "a", 0, 0, "a", "a"},
      {"capital", "A", 0, Event::kShift, "A", "a"},
      {"shifted digit", "!", 18, Event::kShift, "!", "1"},
      {"space", " ", 49, 0, " ", " "},
      {"return", "\r", 36, 0, "\r", "\r"},
      {"line feed", "\n", 36, 0, "\r", "\r"},
      {"delete", "\x7f", 51, 0, "\x7f", "\x7f"},
      {"backspace", "\x08", 51, 0, "\x7f", "\x7f"},
      {"tab", "\t", 48, 0, "\t", "\t"},
      {"escape alone", "\x1b", 53, 0, "\x1b", "\x1b"},
      {"control period is no key, control b is", "\x02", 11, Event::kControl, "b", "b"},
      {"left arrow", "\x1b[D", 123, Event::kFunction, "", ""},
      {"page down", "\x1b[6~", 121, Event::kFunction, "", ""},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto keys = TerminalKeyReader::read(c.bytes);
    // Exactly one event also proves that an escape sequence is read whole: "\x1b[D" must not come
    // out as Escape, "[" and "D".
    ASSERT_EQ(keys.events.size(), 1U);
    const auto& event = keys.events[0];
    EXPECT_EQ(event.type, Event::Type::keyDown);
    EXPECT_EQ(event.keyCode, c.keyCode);
    EXPECT_EQ(event.modifierFlags, c.flags);
    EXPECT_EQ(event.characters, c.characters);
    EXPECT_EQ(event.charactersWithoutModifiers, c.withoutModifiers);
    EXPECT_FALSE(keys.ended);
  }
}

TEST(TerminalKeyReader, ControlTIsAShiftTapAndUnknownSequencesAreSkippedWhole) {
  const auto keys = TerminalKeyReader::read("a\x14\x1b[1;5Pb\xc3\xa9");
  // "a" gives one event, Control-T two (Shift down and up), and "b" one. The unknown sequence and
  // the two-byte "é" give none, and no stray "P" is left from the sequence.
  ASSERT_EQ(keys.events.size(), 4U);
  EXPECT_EQ(keys.events[0].keyCode, 0);
  EXPECT_EQ(keys.events[1].type, Event::Type::flagsChanged);
  EXPECT_EQ(keys.events[1].keyCode, 56);
  EXPECT_EQ(keys.events[1].modifierFlags, Event::kShift);
  EXPECT_EQ(keys.events[2].type, Event::Type::flagsChanged);
  EXPECT_EQ(keys.events[2].modifierFlags, 0U);
  EXPECT_EQ(keys.events[3].characters, "b");
}

TEST(TerminalKeyReader, ControlCAndControlDEndWhatFollows) {
  // The third input breaks off a sequence with Control-C, which must still end the reading instead
  // of being swallowed as part of the sequence.
  for (const char* bytes : {"ab\x03z", "ab\x04z", "ab\x1b[1\x03z"}) {
    const auto keys = TerminalKeyReader::read(bytes);
    EXPECT_TRUE(keys.ended);
    // The two events are "a" and "b"; "z" comes after the end and is dropped.
    EXPECT_EQ(keys.events.size(), 2U);
  }
}

}  // namespace
}  // namespace tolv::platform
