/*
 * Builds the input menu through the server for a connected field and checks its items, their ticks
 * and what their actions do. The menu is a value made from the settings, the Latin mode and the
 * installed edition at the moment of asking, so a test changes the state first, lets the queue run
 * and then asks. Actions are called directly; their effect shows in the settings, the log or the
 * list of tool calls.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using core::L10n;
using core::Language;
using core::SettingsKey;
using platform::InputMenu;
using platform::InputMenuItem;
using ::testing::ElementsAre;

class InputMenuTest : public FieldControllerTest {
 protected:
  void SetUp() override {
    FieldControllerTest::SetUp();
    // Drops what setting up the field has logged, so that later checks see the test's own entries.
    log->take();
  }
  InputMenu menu() { return server->menu(id); }
  static std::vector<std::string> titles(const std::vector<InputMenuItem>& items) {
    std::vector<std::string> result;
    for (const auto& item : items) result.push_back(item.separator ? "—" : item.title);
    return result;
  }
  // The result refers into `menu`, which must outlive it; a temporary menu lasts to the end of the
  // statement. A missing title is reported as a failure and the first item returned, so the list
  // must not be empty.
  const InputMenuItem& item(const InputMenu& menu, const std::string& title) {
    for (const auto& entry : menu.items) {
      if (entry.title == title) return entry;
    }
    ADD_FAILURE() << "no item " << title;
    return menu.items.front();
  }
  // An item's shortcut is part of its title, two spaces behind the name, so titles are compared
  // with the label the settings give now.
  std::string suffix(DesktopShortcut shortcut) { return "  " + combo(shortcut, *settings).label(); }
};

// The order matters beyond this test: others pick items by index, with 0 to 5 the languages, 6 the
// Latin mode, 7 the encodings and 9 onwards the tools.
TEST_F(InputMenuTest, ListsLanguagesLatinModeEncodingsToolsAndTheApplicationInOrder) {
  const auto shown = menu();
  EXPECT_EQ(shown.title, "TolvType");
  const std::vector<std::string> expected{
      core::displayName(Language::mvf),
      core::displayName(Language::mnCyrl),
      core::displayName(Language::bo),
      core::displayName(Language::ug),
      core::displayName(Language::kkArab),
      core::displayName(Language::zh),
      L10n::t("latin.toggle") + "  " + L10n::t("latinKey.shift"),
      L10n::t("lang.mvfEncoding.group"),
      "—",
      L10n::t("hotkey.phrases") + suffix(DesktopShortcut::phrases),
      L10n::t("hotkey.clipboard") + suffix(DesktopShortcut::clipboard),
      L10n::t("panel.emoji.title") + suffix(DesktopShortcut::emoji),
      L10n::t("menu.voice") + suffix(DesktopShortcut::voice),
      L10n::t("menu.ocr") + suffix(DesktopShortcut::ocr),
      L10n::t("menu.aiToolbox") + suffix(DesktopShortcut::ai),
      L10n::t("translate.title") + suffix(DesktopShortcut::translate),
      "—",
      L10n::t("menu.settings"),
      L10n::t("menu.help"),
      L10n::t("menu.checkUpdates"),
      L10n::t("menu.about"),
  };
  EXPECT_EQ(titles(shown.items), expected);
  EXPECT_TRUE(shown.items[1].checked) << "the input language is ticked";
  EXPECT_FALSE(shown.items[0].checked);
  EXPECT_FALSE(shown.items[6].checked);
  const auto& encodings = shown.items[7];
  EXPECT_FALSE(encodings.action) << "a group heading is no choice";
  EXPECT_EQ(titles(encodings.submenu),
            (std::vector<std::string>{L10n::t("enc.unicode"), L10n::t("enc.gb2010"), L10n::t("enc.android"),
                                      L10n::t("enc.menksoft")}));
  EXPECT_TRUE(encodings.submenu[0].checked);
}

TEST_F(InputMenuTest, DisabledShortcutsAndPanelsChangeTheirItems) {
  settings->set(SettingsKey::emojiPanel, false);
  // A disabled shortcut takes the label off the item and leaves the item, whereas the disabled
  // emoji panel takes its whole item away.
  setEnabled(DesktopShortcut::phrases, false, *settings);
  settings->set(SettingsKey::hotkeyAiEnabled, false);
  settings->set(SettingsKey::hotkeyTranslateEnabled, false);
  settings->set(SettingsKey::latinSwitchKey, core::LatinSwitchKey::capsLock);
  queue.runPending();
  const auto shown = titles(menu().items);
  EXPECT_THAT(shown, ::testing::Contains(L10n::t("hotkey.phrases")));
  EXPECT_THAT(shown, ::testing::Not(
                         ::testing::Contains(L10n::t("panel.emoji.title") + suffix(DesktopShortcut::emoji))));
  // With their shortcuts off, these two titles end in an ellipsis where the label stood, while the
  // phrases item above has its bare title.
  EXPECT_THAT(shown, ::testing::Contains(L10n::t("menu.aiToolbox") + "…"));
  EXPECT_THAT(shown, ::testing::Contains(L10n::t("translate.title") + "…"));
  EXPECT_THAT(shown, ::testing::Contains(L10n::t("latin.toggle") + "  " + L10n::t("latinKey.capsLock")));
  // One fewer than the 21 items of the full menu: the emoji item.
  EXPECT_EQ(shown.size(), 20u);
}

TEST_F(InputMenuTest, TheMongolianEditionOffersThreeLanguagesNoneTickedInLatinMode) {
  controller(id).toggleLatinMode();
  core::testing::installEdition("mongolian");
  const auto shown = menu();
  // The edition is needed just while the menu is built. The build's own bundle is put back before
  // the checks, so that it also holds for what runs afterwards.
  core::testing::installBuildBundle();
  EXPECT_THAT(titles({shown.items.begin(), shown.items.begin() + 4}),
              ElementsAre(core::displayName(Language::mvf), core::displayName(Language::mnCyrl),
                          core::displayName(Language::zh),
                          L10n::t("latin.toggle") + "  " + L10n::t("latinKey.shift")));
  EXPECT_FALSE(shown.items[1].checked);
  // With three languages the Latin item moves from index 6 to 3, and it carries the tick that a
  // language would otherwise have.
  EXPECT_TRUE(shown.items[3].checked);
}

TEST_F(InputMenuTest, ChoosingAnEncodingRestartsOnlyATraditionalMongolianSession) {
  for (const Language language : {Language::mnCyrl, Language::mvf}) {
    SCOPED_TRACE(core::languageCode(language));
    settings->setInputLanguage(language);
    queue.runPending();
    // The first round leaves the Android encoding set; without this reset the second round would
    // choose what is already chosen.
    settings->set(SettingsKey::mvfEncoding, core::MongolianEncoding::unicode);
    queue.runPending();
    // Emptied after the language and encoding changes, so a restart they may have logged is not
    // counted as one caused by the menu.
    log->take();
    menu().items[7].submenu[2].action();
    queue.runPending();
    EXPECT_EQ(settings->get(SettingsKey::mvfEncoding), core::MongolianEncoding::androidLegacy);
    const auto restarts = logged("IMK session started reason=mvfEncodingChange");
    // The setting changes in both rounds, but the Cyrillic session goes on, with no restart
    // logged, and the traditional one restarts once.
    EXPECT_EQ(restarts.size(), language == Language::mvf ? 1u : 0u);
  }
}

TEST_F(InputMenuTest, ItemsOpenTheirToolsAndChooseLanguages) {
  const auto shown = menu();
  // Starts behind the languages, the Latin mode, the encodings and the first separator. The second
  // separator has no action and is skipped, which leaves eleven calls, with help and about opening
  // the same settings page.
  for (std::size_t i = 9; i < shown.items.size(); ++i) {
    if (shown.items[i].action) shown.items[i].action();
  }
  EXPECT_THAT(toolCalls,
              ElementsAre("togglePhrasePanel", "toggleClipboardPanel", "toggleEmojiPanel", "toggleVoice",
                          "recognizeScreenRegion", "showAiPanel", "showTranslateWindow", "settings:input",
                          "settings:about", "checkForUpdates", "settings:about"));

  // The menu was built before the tools were opened, and its language and Latin items still work.
  shown.items[5].action();
  queue.runPending();
  EXPECT_EQ(settings->inputLanguage(), Language::zh);
  EXPECT_EQ(controller(id).language(), Language::zh);
  shown.items[6].action();
  EXPECT_TRUE(latin.isOn());
}

TEST_F(InputMenuTest, UpdateChecksInOfflineModeOnlyLog) {
  settings->set(SettingsKey::offlineMode, true);
  queue.runPending();
  // The change to offline mode is applied and its log entries dropped before the item is chosen,
  // so the one entry expected below belongs to the choice.
  log->take();
  item(menu(), L10n::t("menu.checkUpdates")).action();
  EXPECT_TRUE(toolCalls.empty());
  EXPECT_THAT(logged(""), ElementsAre("单机模式:跳过更新检查"));
}

// The desktop may still show a menu when its field is gone. After the disconnect the actions kept
// in `shown` are called, languages and Latin mode included, and must neither open a tool nor
// switch the mode.
TEST_F(InputMenuTest, AMenuOutlivingItsControllerDoesNothing) {
  const auto shown = menu();
  server->disconnect(id);
  for (const auto& entry : shown.items) {
    if (entry.action) entry.action();
  }
  EXPECT_TRUE(toolCalls.empty());
  EXPECT_FALSE(latin.isOn());
}

}  // namespace
}  // namespace tolv::app::testing
