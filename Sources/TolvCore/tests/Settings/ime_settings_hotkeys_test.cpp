/*
 * Checks how text is reduced to a usable hotkey character. sanitizeHotkeyLetter takes a single
 * ASCII letter, sanitizeHotkeyKey also some punctuation, and both return the caller's fallback for
 * other input. The hotkey accessors apply such a rule on reading as well as on writing, so an
 * unusable raw value in the defaults does not reach the caller.
 */
#include "TolvCore/Settings/ime_settings.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::SettingsTest;
using Key = ImeSettings::Key;

TEST(HotkeySanitizers, AcceptOneLetterOrTheAllowedPunctuation) {
  struct Case {
    std::optional<std::string_view> raw;
    const char* letter;  // with fallback "a"
    const char* key;     // with fallback "f"
  };
  // Spaces and tabs are trimmed, but a line break is not, so x with a break after it is two
  // characters long and gets the fallback.
  const Case cases[] = {
      {" Q\t", "q", "q"},
      {".", "a", "."},
      {";", "a", ";"},
      {"'", "a", "'"},
      {"-", "a", "f"},
      {"", "a", "f"},
      {std::nullopt, "a", "f"},
      {"ab", "a", "f"},
      {"7", "a", "f"},
      {"F12", "a", "f"},
      {"é", "a", "f"},
      {"x\n", "a", "f"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.raw.value_or("<none>"));
    EXPECT_EQ(ImeSettings::sanitizeHotkeyLetter(c.raw, "a"), c.letter);
    EXPECT_EQ(ImeSettings::sanitizeHotkeyKey(c.raw, "f"), c.key);
  }
  // The fallback is returned unchecked, so the caller has to pass a valid one.
  EXPECT_EQ(ImeSettings::sanitizeHotkeyKey("??", "not sanitized"), "not sanitized");
  EXPECT_EQ(ImeSettings::hotkeyPunctuationKeys().size(), 5u);
}

TEST_F(SettingsTest, HotkeyKeysReadAndWriteThroughTheirSanitizers) {
  store("hotkey_ai_key", " K ");
  EXPECT_EQ(settings->hotkeyAiKey(), "k");
  store("hotkey_ai_key", ".");
  // The AI key takes letters only, so the full stop falls back to a, while the punctuation and
  // full-width keys accept marks.
  EXPECT_EQ(settings->hotkeyAiKey(), "a");
  store("hotkey_zhpunct_key", ".");
  EXPECT_EQ(settings->hotkeyZhPunctKey(), ".");
  store("hotkey_fullwidth_key", ";");
  EXPECT_EQ(settings->hotkeyFullwidthKey(), ";");
  store("hotkey_translate_key", "/");
  EXPECT_EQ(settings->hotkeyTranslateKey(), "t");
  settings->setHotkeyZhTradKey("-");
  EXPECT_EQ(defaults->storedObject("hotkey_zhtrad_key"), "f");
  settings->setHotkeyAiKey("Z");
  EXPECT_EQ(defaults->storedObject("hotkey_ai_key"), "z");
  EXPECT_EQ(postedKeys(), (std::vector<std::string>{"hotkey_zhtrad_key", "hotkey_ai_key"}));
}

TEST_F(SettingsTest, ShortcutCombinationsAreKeptAsGiven) {
  const std::vector<std::string> combos{"b", "a", "b", ""};
  // Order, repeats and empty entries are kept, unlike in the Latin application list.
  settings->set(Key::shortcutCombos, combos);
  EXPECT_EQ(settings->get(Key::shortcutCombos), combos);
}

}  // namespace
}  // namespace tolv::core
