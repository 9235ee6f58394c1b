#pragma once

#include <string_view>

#include "engine/inline_mix/tables.h"

namespace ime::inline_mix::testing {

// A few words chosen for their keys: "hang" reads as whole pinyin, "bus" and
// "ok" as syllables plus the start of one, "zoo" and "hello" as none. On the
// keypad act, bat and cat are all 228 and ball and call 2255; allow and alloy
// share 25569.
inline constexpr std::string_view kFixtureEnglish =
    "# Fixture words.\n"
    "# Fields: key, display, rank.\n"
    "\n"
    "act\tact\t20\n"
    "ai\tAI\t0\n"
    "allow\tallow\t35\n"
    "alloy\talloy\t20\n"
    "ball\tball\t10\n"
    "bat\tbat\t10\n"
    "bus\tbus\t10\n"
    "call\tcall\t10\n"
    "cat\tcat\t10\n"
    "hang\thang\t35\n"
    "hello\thello\t0\n"
    "ok\tOK\t0\n"
    "zoo\tzoo\t40\n";

// "好" stands in for an emoji that equals a candidate; the line of "坏" holds
// nothing else.
inline constexpr std::string_view kFixtureEmoji =
    "# Fixture keywords.\n"
    "cat\t🐱 🐈\n"
    "zoo\t🦁 🐘\n"
    "坏\t好\n"
    "好\t👍 好\n"
    "猫\t🐱 😺\n"
    "狗\t🐶 🐕\n";

// Built once: a syllable table costs a few milliseconds.
inline const Tables& fixture_tables() {
  static const Tables tables(kFixtureEnglish, kFixtureEmoji);
  return tables;
}

}  // namespace ime::inline_mix::testing
