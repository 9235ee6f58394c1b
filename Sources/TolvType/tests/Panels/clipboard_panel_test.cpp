/*
 * Drives the clipboard panel with key codes and button clicks over a real history stored under the
 * test's root directory, and checks the history, the list and the client's text field afterwards.
 * The panel reads entries through a plain pointer to the history, takes the time from a fixed
 * clock, and reports pulls and settings requests into counters. Inserting a pick and refreshing an
 * open list both finish on the scripted queue, so tests run the queue before they look at the
 * result.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QLabel>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Panels/clipboard_panel.h"
#include "TolvType/Panels/tool_list_row.h"
#include "TolvType/Panels/tool_list_view.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

constexpr std::uint16_t kDown = 125;
constexpr std::uint16_t kReturn = 36;
// Entries are dated and ages computed relative to this value, so results do not depend on the real
// clock.
constexpr double kNow = 1'800'000'000;

class ClipboardPanelTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    settings->setInputLanguage(core::Language::mnCyrl);
    settings->set(core::SettingsKey::clipboardEnabled, true);
    queue.runPending();
    id = connect(field);
    server->activate(id);
    field->setText("Сайн ");
    history = std::make_unique<core::ClipboardHistory>(root / "clipboard_history.json", &center);
    history->setRecordingEnabled(true);
    NonActivatingToolPanel::Environment environment;
    environment.tracker = &active;
    environment.mainQueue = &queue;
    environment.settings = sharedSettings;
    environment.screens = {[this] { return screens; }, [] { return QPointF(700, 400); }};
    ClipboardPanel::Services services;
    // The panel gets a raw pointer and the fixture keeps ownership, which is why TearDown resets
    // the panel before the history.
    services.history = history.get();
    services.now = [] { return kNow; };
    services.pullClips = [this] { ++pulls; };
    services.openClipboardSettings = [this] { ++settingsOpened; };
    clips = std::make_unique<ClipboardPanel>(environment, services);
  }
  void TearDown() override {
    clips.reset();
    history.reset();
    ControllerTest::TearDown();
  }
  // Returns whether the panel consumed the key. False means the key is left for others to handle.
  bool press(std::uint16_t keyCode) { return clips->handleKeyDown(key(keyCode, "")); }
  std::vector<std::string> texts() const {
    std::vector<std::string> result;
    for (const auto& entry : history->list()) result.push_back(entry.text);
    return result;
  }
  // Finds a button by its translated label and by whether it is shown within the window, and
  // returns null if there is none. Visibility has to be part of the search because the clear
  // button and its confirmation carry the same label.
  WeButton* button(const std::string& key, bool visible = true) const {
    for (auto* candidate : clips->window()->findChildren<WeButton*>()) {
      if (candidate->text() == QString::fromStdString(core::L10n::t(key)) && candidate->isVisibleTo(clips->window()) == visible) {
        return candidate;
      }
    }
    return nullptr;
  }

  std::unique_ptr<core::ClipboardHistory> history;
  std::unique_ptr<ClipboardPanel> clips;
  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
  int pulls = 0;
  int settingsOpened = 0;
};

TEST_F(ClipboardPanelTest, DownAndReturnInsertTheSecondNewestTextExactlyAsCopied) {
  history->add(" first\n", kNow - 10, core::CopyMarking::plain);
  history->add("second", kNow - 5, core::CopyMarking::plain);
  clips->show();
  EXPECT_EQ(pulls, 1);
  EXPECT_EQ(clips->navigation().selectedIndex(), 0);
  EXPECT_TRUE(press(kDown));
  // The list is newest first: "second" is at index 0 and " first\n" at index 1, so one Down and
  // Return pick the older one. Its leading space and line break are kept, giving two spaces after
  // "Сайн" in the field.
  EXPECT_TRUE(press(kReturn));
  EXPECT_FALSE(clips->isVisible());
  queue.runPending();
  EXPECT_EQ(field->rendering(), "Сайн  first\n|");
  EXPECT_EQ(texts(), (std::vector<std::string>{"second", " first\n"})) << "a pick is no new copy";
}

TEST_F(ClipboardPanelTest, WithHistoryOffThePanelExplainsAndLeavesEveryKey) {
  settings->set(core::SettingsKey::clipboardEnabled, false);
  settings->setClipboardLimit(100);
  history->add("kept", kNow, core::CopyMarking::plain);
  clips->show();
  EXPECT_FALSE(press(kDown));
  EXPECT_FALSE(press(kReturn));
  bool found = false;
  for (auto* label : clips->window()->findChildren<QLabel*>()) {
    // The flag accumulates over the labels, so it is enough that one of them carries the text.
    // "20" is expected although the limit was just set to 100.
    found = found || label->text().toStdString() == core::L10n::t("clip.panel.disabledBody", "20");
  }
  EXPECT_TRUE(found) << "the factory limit, not the configured one";
  ASSERT_NE(button("clip.openSettings"), nullptr);
  button("clip.openSettings")->click();
  EXPECT_EQ(settingsOpened, 1);
  EXPECT_FALSE(clips->isVisible());
}

TEST_F(ClipboardPanelTest, ClearingTakesTwoPressesAndCancelKeepsTheHistory) {
  history->add("a", kNow, core::CopyMarking::plain);
  history->add("b", kNow, core::CopyMarking::plain);
  clips->show();
  ASSERT_NE(button("common.clear"), nullptr);
  // The first press only asks for confirmation, so both entries are still there.
  button("common.clear")->click();
  EXPECT_EQ(texts().size(), 2u);
  button("common.cancel")->click();
  EXPECT_EQ(texts().size(), 2u);
  button("common.clear")->click();
  auto* confirm = button("common.clear");
  ASSERT_NE(confirm, nullptr);
  // Both buttons read the same, so being primary is what shows that the lookup returned the
  // confirmation and not the button pressed before.
  ASSERT_TRUE(confirm->isPrimary());
  confirm->click();
  EXPECT_TRUE(texts().empty());
  EXPECT_TRUE(clips->navigation().items().empty());
}

TEST_F(ClipboardPanelTest, ACopyWhileOpenIsListedOnTheNextTurnKeepingTheSelectedPosition) {
  history->add("old", kNow, core::CopyMarking::plain);
  history->add("older", kNow, core::CopyMarking::plain);
  clips->show();
  press(kDown);
  history->add("new", kNow, core::CopyMarking::plain);
  clips->refreshIfVisible();
  EXPECT_EQ(clips->navigation().items().size(), 2u) << "not inside the caller";
  queue.runPending();
  EXPECT_EQ(clips->navigation().items().front(), "new");
  // The position is kept, not the entry: index 1 was the last of two rows, and with "new" in front
  // a different entry now sits under the selection.
  EXPECT_EQ(clips->navigation().selectedIndex(), 1);
}

TEST_F(ClipboardPanelTest, AgesAreTruncatedToTheirUnit) {
  struct Case {
    double age;
    std::string text;
  };
  // Each pair sits on both sides of a unit boundary. 3599 / 60 is 59.98 and gives 59 minutes,
  // 86399 / 3600 is just under 24 and gives 23 hours. An age of -30 is a copy dated in the future
  // and reads as just now.
  const Case cases[] = {
      {59, core::L10n::t("time.justNow")},         {60, core::L10n::t("time.minutesAgo", "1")},
      {3599, core::L10n::t("time.minutesAgo", "59")}, {3600, core::L10n::t("time.hoursAgo", "1")},
      {86399, core::L10n::t("time.hoursAgo", "23")},  {86400, core::L10n::t("time.daysAgo", "1")},
      {-30, core::L10n::t("time.justNow")},
  };
  for (const auto& c : cases) EXPECT_EQ(ClipboardPanel::relativeTime(kNow - c.age, kNow), c.text) << c.age;
}

}  // namespace
}  // namespace tolv::app::testing
