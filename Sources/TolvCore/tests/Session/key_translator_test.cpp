/*
 * Raw key events are turned into key strokes by a static translator that gets the event, an
 * optional layout and a paging flag. Control keys and keypad digits are settled from the key code
 * alone. Printing keys are looked up in the layout under a key name, and the language and flag
 * then decide whether the output is a plain character, a page turn, a stack key or a
 * word-character command. A key that types nothing gives no stroke. The tests share one artificial
 * layout and change only the language, so differences between rows come from the rules and not
 * from the table.
 */
#include "TolvCore/Session/key_translator.h"

#include <gtest/gtest.h>

namespace tolv::core {
namespace {

using Kind = KeyStroke::Kind;

// "m" and "x" both have an empty base and no shift output. Only "m" is listed as a stack key, so
// the pair separates a key with a special role from one that types nothing.
KeyLayout layoutOf(Language language) {
  KeyLayout layout;
  layout.language = language;
  layout.keys = {
      {"a", {"a", "A"}},         {"1", {"༡", "!"}},  {"[", {"【", "{"}}, {"]", {"】", "}"}},
      {"m", {"", std::nullopt}}, {",", {"，", "<"}}, {".", {"。", ">"}}, {"-", {"-", "_"}},
      {"x", {"", std::nullopt}}, {"q", {"ཅ", "ཆ"}},
  };
  layout.stackKeys = {"m"};
  // The plain paging key works without the paging flag, while the two punctuation keys below turn
  // pages only when the flag is set.
  layout.pagePrevKey = "-";
  layout.pagePrevPunctKey = ",";
  layout.pageNextPunctKey = ".";
  return layout;
}

// Leaves the typed characters unset, so these events are identified by their key code alone.
RawKey key(std::uint16_t code, bool shift = false, bool caps = false) {
  return RawKey{code, std::nullopt, shift, caps};
}

TEST(KeyTranslator, FixedKeysNeedNoLayout) {
  struct Case {
    std::uint16_t code;
    Kind kind;
  };
  const Case cases[] = {{36, Kind::enter},       {76, Kind::enter},       {48, Kind::tab},
                        {49, Kind::space},       {51, Kind::backspace},   {53, Kind::escape},
                        {116, Kind::pagePrev},   {121, Kind::pageNext},   {123, Kind::arrowLeft},
                        {124, Kind::arrowRight}, {125, Kind::arrowDown},  {126, Kind::arrowUp},
                        {115, Kind::cursorMove}, {119, Kind::cursorMove}, {117, Kind::cursorMove}};
  const std::optional<KeyLayout> latin = layoutOf(Language::latin);
  for (const Case& c : cases) {
    SCOPED_TRACE(c.code);
    // Each key runs without a layout and with one, because a layout must not change a fixed key.
    // Shift is held to show that it is passed on in the stroke while the text stays empty.
    for (const auto& layout : {std::optional<KeyLayout>{}, latin}) {
      const auto stroke = KeyTranslator::stroke(key(c.code, true), layout, false);
      ASSERT_TRUE(stroke.has_value());
      EXPECT_EQ(stroke->kind, c.kind);
      EXPECT_TRUE(stroke->text.empty());
      EXPECT_TRUE(stroke->shift);
    }
  }
}

TEST(KeyTranslator, KeypadDigitsTypeTheirDigit) {
  // Shift and caps are both on and no layout is given, yet code 92 still types a plain "9".
  const auto nine = KeyTranslator::stroke(key(92, true, true), std::nullopt, false);
  ASSERT_TRUE(nine.has_value());
  EXPECT_EQ(nine->text, "9");
  EXPECT_EQ(nine->digit, 9);
  EXPECT_TRUE(nine->isKeypad);
  // 90 is no keypad digit and no physical key name.
  EXPECT_FALSE(KeyTranslator::stroke(key(90), layoutOf(Language::latin), false).has_value());
  // Code 0 is the "a" key, a printing key, so without a layout there is nothing it could type.
  EXPECT_FALSE(KeyTranslator::stroke(key(0), std::nullopt, false).has_value());
}

TEST(KeyTranslator, TranslatesPrintingKeysThroughTheLayout) {
  struct Case {
    const char* name;
    Language language;
    RawKey raw;
    bool commaPeriodPaging;
    std::optional<KeyStroke> expected;
  };
  // Builds an expected stroke that does not come from the keypad; the word argument is set only
  // for the two Chinese brackets.
  const auto character = [](std::string text, std::optional<int> digit, bool shift,
                            std::optional<KeyStroke::WordCharacter> word = std::nullopt) {
    return KeyStroke::character(std::move(text), digit, shift, false, word);
  };
  // Caps and shift together choose the output, but the stroke reports the real shift key: with
  // both held, "a" is typed and shift is still true. The digit follows the key name and not the
  // output: code 18 is key "1", which types "༡" with digit 1, while its shifted output "!" carries
  // no digit. Page turns keep the text of their key.
  const Case cases[] = {
      {"caps shifts a latin letter", Language::latin, key(0, false, true), false,
       character("A", std::nullopt, false)},
      {"caps and shift cancel", Language::latin, key(0, true, true), false,
       character("a", std::nullopt, true)},
      {"caps leaves tibetan alone", Language::bo, key(12, false, true), false,
       character("ཅ", std::nullopt, false)},
      {"caps leaves punctuation alone", Language::latin, key(27, false, true), false,
       KeyStroke{Kind::pagePrev, "-", std::nullopt, false, false, false, std::nullopt, std::nullopt}},
      {"stack key", Language::bo, key(46), false, KeyStroke::stack},
      {"stack key with shift types nothing", Language::bo, key(46, true), false, std::nullopt},
      {"digit from the key name", Language::bo, key(18), false, character("༡", 1, false)},
      {"shifted digit key has no digit", Language::bo, key(18, true), false,
       character("!", std::nullopt, true)},
      {"chinese first character", Language::zh, key(33), false,
       character("【", std::nullopt, false, KeyStroke::WordCharacter::first)},
      {"chinese last character", Language::zh, key(30), false,
       character("】", std::nullopt, false, KeyStroke::WordCharacter::last)},
      {"chinese bracket with shift", Language::zh, key(33, true), false, character("{", std::nullopt, true)},
      {"bracket outside chinese", Language::latin, key(33), false, character("【", std::nullopt, false)},
      {"empty output gives none", Language::latin, key(7), false, std::nullopt},
      {"comma pages when asked", Language::zh, key(43), true,
       KeyStroke{Kind::pagePrev, "，", std::nullopt, false, false, false, std::nullopt, std::nullopt}},
      {"period pages when asked", Language::zh, key(47), true,
       KeyStroke{Kind::pageNext, "。", std::nullopt, false, false, false, std::nullopt, std::nullopt}},
      {"comma types without paging", Language::zh, key(43), false, character("，", std::nullopt, false)},
      {"shifted paging key types", Language::zh, key(27, true), false, character("_", std::nullopt, true)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The whole optional stroke is compared, so a wrong flag or digit fails the row even when the
    // text is right.
    EXPECT_EQ(KeyTranslator::stroke(c.raw, layoutOf(c.language), c.commaPeriodPaging), c.expected);
  }
}

TEST(KeyTranslator, PassthroughLayoutsAreKeyedByTheTypedCharacters) {
  KeyLayout layout;
  layout.language = Language::latin;
  layout.asciiPassthrough = true;
  layout.keys = {{"a", {"a", "A"}}, {"é", {"é", "É"}}};
  const auto typed = [&](std::optional<std::string> characters, bool shift, bool caps) {
    // The key code is 0 in every call, so a different result can only come from the characters.
    return KeyTranslator::stroke(RawKey{0, std::move(characters), shift, caps}, layout, false);
  };
  // The layout has no entry named "A". The typed capital is found under "a", and shift then
  // selects the capital output.
  EXPECT_EQ(typed("A", true, false)->text, "A");
  EXPECT_EQ(typed("a", false, true)->text, "A");
  EXPECT_EQ(typed("é", false, true)->text, "é");  // caps shifts only ASCII letters here
  // Missing and empty characters give no name to look up, so no stroke results, although code 0
  // alone would name a key in other layouts.
  EXPECT_FALSE(typed(std::nullopt, false, false).has_value());
  EXPECT_FALSE(typed("", false, false).has_value());
}

// Caps may act as shift only if the two outputs are the lower and upper case of one letter.
// Otherwise caps would turn "2" into "-" in this layout. Equal outputs, a missing shift output and
// an unknown key all answer no.
TEST(KeyTranslator, CapsSelectsShiftOnlyForALetterAndItsCapital) {
  KeyLayout layout = layoutOf(Language::mnCyrl);
  layout.keys["y"] = {"у", "У"};
  layout.keys["2"] = {"2", "-"};
  layout.keys["z"] = {"z", "z"};
  EXPECT_TRUE(KeyTranslator::capsSelectsShift("y", layout));
  EXPECT_FALSE(KeyTranslator::capsSelectsShift("2", layout));
  EXPECT_FALSE(KeyTranslator::capsSelectsShift("z", layout));
  EXPECT_FALSE(KeyTranslator::capsSelectsShift("m", layout));
  EXPECT_FALSE(KeyTranslator::capsSelectsShift("nothing", layout));
  // The key still holds the same Cyrillic pair, so the changed answer comes from the language
  // alone.
  layout.language = Language::kkArab;
  EXPECT_FALSE(KeyTranslator::capsSelectsShift("y", layout));
}

}  // namespace
}  // namespace tolv::core
