/*
 * Tests the shortcuts page through its check boxes, key chips and recorder, with a fake registry
 * in place of the system's. A click on a box changes the settings and the page shows the result,
 * so the tests look a widget up again after each change instead of keeping its pointer. Recording
 * is begun on the page's recorder, and ends when its action is turned off or the page is hidden.
 */
#include "TolvType/Settings/Pages/hotkeys_page.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/key_chip.h"
#include "TolvType/Kit/we_check_box.h"
#include "TolvType/Settings/Pages/shortcut_recorder.h"
#include "TolvType/tests/Hotkeys/fake_hotkey_registry.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;
using Strings = std::vector<std::string>;

class HotkeysPageTest : public testing::SettingsModelTest {
 protected:
  // The base creates the model, so it has to run before the reload.
  void SetUp() override {
    SettingsModelTest::SetUp();
    model->reload();
  }
  // The kit's widgets have no meta-object of their own: told apart by type.
  template <class W>
  static std::vector<W*> all(const QWidget& root) {
    // Widgets handed to deleteLater stay in the tree until this event is delivered. Delivering it
    // first keeps replaced rows out of the result, and means that pointers from an earlier call
    // may be gone.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    std::vector<W*> found;
    for (QWidget* widget : root.findChildren<QWidget*>())
      if (auto* typed = dynamic_cast<W*>(widget)) found.push_back(typed);
    return found;
  }
  // Finds a box by its translated title. Null means that there is no such row, which the emoji
  // test relies on.
  static WeCheckBox* box(const QWidget& root, std::string_view titleKey) {
    for (WeCheckBox* check : all<WeCheckBox>(root))
      if (check->accessibleTitle().toStdString() == core::L10n::t(titleKey)) return check;
    return nullptr;
  }
  static bool showsChip(const QWidget& root, const QString& text) {
    for (const KeyChip* chip : all<KeyChip>(root))
      if (chip->text() == text) return true;
    return false;
  }

  testing::FakeHotkeyRegistry registry;
  // Holds a pointer to the registry above, which has to outlive each page built from it.
  PagesEnvironment environment{.hotkeyRegistry = &registry};
};

TEST_F(HotkeysPageTest, TheEmojiRowFollowsTheEmojiPanelSetting) {
  HotkeysPage page(*model, environment);
  EXPECT_NE(box(page, "hotkey.emoji"), nullptr);
  model->setSetting(Key::emojiPanel, false);
  EXPECT_EQ(box(page, "hotkey.emoji"), nullptr);
  EXPECT_NE(box(page, "menu.ocr"), nullptr);
}

TEST_F(HotkeysPageTest, TurningAnActionWithoutASettingOffWritesItsMarkerAndEndsItsRecording) {
  QWidget window;
  auto* page = new HotkeysPage(*model, environment, &window);
  window.show();
  // A recording has to be running for this action, or the cleared target after the click would
  // prove nothing.
  page->recorder().start(DesktopShortcut::clipboard, *settings, &window);
  ASSERT_EQ(page->recorder().target(), DesktopShortcut::clipboard);
  EXPECT_TRUE(showsChip(*page, QString::fromStdString(core::L10n::t("hotkey.record"))));

  box(*page, "hotkey.clipboard")->click();
  EXPECT_FALSE(page->recorder().target());
  // This action has no setting of its own, so being off is kept as a marker in the list of
  // combinations. Turning it on again removes the marker and leaves the list empty.
  EXPECT_EQ(settings->get(Key::shortcutCombos), Strings{"disabled:1"});
  EXPECT_FALSE(box(*page, "hotkey.clipboard")->isOn());
  // The chip keeps showing the combination while the action is off.
  EXPECT_TRUE(showsChip(*page, QStringLiteral("Super+Shift+V")));

  box(*page, "hotkey.clipboard")->click();
  EXPECT_TRUE(settings->get(Key::shortcutCombos).empty());
  EXPECT_TRUE(box(*page, "hotkey.clipboard")->isOn());
}

TEST_F(HotkeysPageTest, AnActionWithASettingOfItsOwnStoresThatSetting) {
  HotkeysPage page(*model, environment);
  // This action has a setting of its own, so the list must stay without a marker.
  box(page, "hotkey.ai")->click();
  EXPECT_FALSE(settings->get(Key::hotkeyAiEnabled));
  EXPECT_TRUE(settings->get(Key::shortcutCombos).empty());
  EXPECT_FALSE(box(page, "hotkey.ai")->isOn());
}

TEST_F(HotkeysPageTest, ARecordedCombinationShowsOnItsChip) {
  QWidget window;
  auto* page = new HotkeysPage(*model, environment, &window);
  window.show();
  page->recorder().start(DesktopShortcut::ocr, *settings, &window);
  // Key code 0 with option and control is shown as Ctrl+Alt+A: the modifiers appear under their
  // names on this platform, with Ctrl first.
  page->recorder().handleKeyDown({.keyCode = 0, .option = true, .control = true}, false);
  EXPECT_TRUE(showsChip(*page, QStringLiteral("Ctrl+Alt+A")));
  page->hide();
  EXPECT_FALSE(page->recorder().target());
}

}  // namespace
}  // namespace tolv::app
