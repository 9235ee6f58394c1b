/*
 * Drives the global hot keys from registration to action with an in-memory register, a hand-run
 * main queue and a recording log. Installing registers a combination for each enabled action. An
 * event from the register is only queued, and the action runs when the test runs the queue;
 * settings changes take the same way to a new registration. Tests therefore look at the state both
 * before and after running the queue.
 */
#include "TolvType/Hotkeys/global_hotkeys.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/tests/Hotkeys/fake_hotkey_registry.h"

namespace tolv::app {
namespace {

using core::SettingsKey;
using Kind = HotkeyRegistry::EventKind;
using Strings = std::vector<std::string>;

class GlobalHotkeysTest : public core::testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // The log is in place before the hot keys are built, so whatever they write ends up in the
    // recording.
    log = std::make_shared<core::testing::RecordingLog>();
    core::Log::useSystemLog(log);
    GlobalHotkeys::Actions actions;
    // Each action only appends its name, so calls shows what ran and in which order. The inner
    // lambda holds its own copy of the name, as the actions are used long after SetUp has
    // returned.
    const auto record = [this](std::string name) { return [this, name] { calls.push_back(name); }; };
    actions.toggleClipboardPanel = record("clipboard");
    actions.beginVoiceInput = record("begin");
    actions.endVoicePush = record("pushEnded");
    actions.recognizeScreenRegion = record("ocr");
    actions.togglePhrasePanel = record("phrases");
    actions.toggleEmojiPanel = record("emoji");
    actions.toggleAiPanel = record("ai");
    actions.toggleTranslationWindow = record("translate");
    actions.flash = [this](const std::string& text) { calls.push_back("flash " + text); };
    hotkeys = std::make_unique<GlobalHotkeys>(registry, *settings, actions, queue);
  }
  void TearDown() override {
    // The hot keys were given references to the settings and work through the register and the
    // queue, so they go first, before the base class tears its part down.
    hotkeys.reset();
    core::Log::useSystemLog(nullptr);
    SettingsTest::TearDown();
  }
  std::vector<std::uint32_t> registeredIds() const {
    std::vector<std::uint32_t> ids;
    for (const auto& entry : hotkeys->entries()) {
      if (registry.registered.contains(entry.id)) ids.push_back(entry.id);
    }
    return ids;
  }
  // Presses (and releases) a hot key and lets the main queue run.
  void press(std::uint32_t id, Kind kind = Kind::pressed) {
    // Delivery alone only queues the action, so a test that skips the next step can look at the
    // state in between.
    registry.deliver(id, kind);
    queue.runPending();
  }

  testing::FakeHotkeyRegistry registry;
  platform::ManualScheduler queue;
  std::shared_ptr<core::testing::RecordingLog> log;
  std::unique_ptr<GlobalHotkeys> hotkeys;
  Strings calls;
};

TEST_F(GlobalHotkeysTest, FactorySettingsRegisterTenHotKeysInOrderWithTheirLabels) {
  hotkeys->install();
  // The order is not that of the ids. It decides which action wins when two want the same
  // combination, and the labels and the log line follow it.
  EXPECT_EQ(registry.order, (std::vector<std::uint32_t>{1, 2, 4, 11, 3, 5, 10, 7, 8, 9}));
  const Strings labels{"Super+Shift+V 剪贴板历史", "Super+Shift+R 语音输入",      "Super+Shift+O 截图识字",
                       "Super+Shift+P 常用语面板", "Super+Shift+E 表情 / 颜文字", "Super+Shift+A AI 工具箱",
                       "Ctrl+Alt+T 翻译",          "Alt+Shift+F 简繁切换",        "Alt+Shift+H 全半角切换",
                       "Alt+Shift+. 中英标点切换"};
  EXPECT_EQ(hotkeys->currentLabels(), labels);
  // The input-mode toggle (Ctrl+Space) is the input controller's.
  EXPECT_FALSE(registry.registered.contains(12));
  // Rebuilds the single log line from the labels, with " / " between them and nothing before the
  // first.
  std::string joined;
  for (const auto& label : labels) joined += (joined.empty() ? "" : " / ") + label;
  EXPECT_EQ(log->take(), Strings{"快捷键已注册:" + joined});
}

TEST_F(GlobalHotkeysTest, WhichEntriesArePresentFollowsTheirSwitchOrMarker) {
  struct Case {
    const char* name;
    std::function<void(core::ImeSettings&)> change;
    std::vector<std::uint32_t> ids;
  };
  // The ids are in registration order. Emoji depends on its panel setting; ai, translate and the
  // three output toggles go by their own switches and ignore markers; clipboard and voice are
  // taken out by markers.
  const Case cases[] = {
      {"emoji panel off, no marker",
       [](auto& s) { s.set(SettingsKey::emojiPanel, false); },
       {1, 2, 4, 11, 5, 10, 7, 8, 9}},
      {"marker of the ai action is ignored",
       [](auto& s) { s.set(SettingsKey::shortcutCombos, Strings{"disabled:5"}); },
       {1, 2, 4, 11, 3, 5, 10, 7, 8, 9}},
      {"ai switch off",
       [](auto& s) { s.set(SettingsKey::hotkeyAiEnabled, false); },
       {1, 2, 4, 11, 3, 10, 7, 8, 9}},
      {"markers of clipboard and voice",
       [](auto& s) {
         s.set(SettingsKey::shortcutCombos, Strings{"disabled:1", "disabled:2"});
       },
       {4, 11, 3, 5, 10, 7, 8, 9}},
      {"the four toggle switches off",
       [](auto& s) {
         s.set(SettingsKey::hotkeyTranslateEnabled, false);
         s.set(SettingsKey::hotkeyZhTradEnabled, false);
         s.set(SettingsKey::hotkeyFullwidthEnabled, false);
         s.set(SettingsKey::hotkeyZhPunctEnabled, false);
       },
       {1, 2, 4, 11, 3, 5}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // All cases share one settings object, so without the reset the changes of earlier cases would
    // pile up.
    settings->resetToDefaults();
    c.change(*settings);
    // The first round has nothing installed before it, and later rounds must drop what the
    // previous case registered.
    hotkeys->reinstall();
    std::vector<std::uint32_t> ids;
    for (const auto& [id, combo] : registry.registered) ids.push_back(id);
    std::vector<std::uint32_t> inOrder;
    for (const auto& entry : hotkeys->entries()) inOrder.push_back(entry.id);
    // The entries are compared in order, the register's ids only as a set. An id left over from
    // the previous case would show up in the second comparison.
    EXPECT_EQ(inOrder, c.ids);
    std::ranges::sort(ids);
    auto expected = c.ids;
    std::ranges::sort(expected);
    EXPECT_EQ(ids, expected);
    EXPECT_EQ(hotkeys->currentLabels().size(), c.ids.size());
  }
}

TEST_F(GlobalHotkeysTest, ARefusedCombinationIsLoggedAndLeftOutWhileTheOthersRegister) {
  // Code 15 is R and 0x300 is Super+Shift. The fake answers with -9878, the status that must
  // appear in the log message.
  registry.heldByOthers.insert({15, 0x300});  // Super+Shift+R, the voice hot key
  hotkeys->install();
  EXPECT_FALSE(registry.registered.contains(2));
  EXPECT_EQ(hotkeys->currentLabels().size(), 9u);
  const auto messages = log->take();
  ASSERT_EQ(messages.size(), 2u);
  EXPECT_EQ(messages[0], "快捷键注册失败(可能被其他 app 占用):Super+Shift+R 语音输入 OSStatus=-9878");
  // A search that may only start at position 0 finds the text just when the message begins with
  // it. The screenshot label directly follows the clipboard's, so the refused voice label is
  // missing between them.
  EXPECT_EQ(messages[1].rfind("快捷键已注册:Super+Shift+V 剪贴板历史 / Super+Shift+O 截图识字", 0), 0u)
      << messages[1];
  // The fake passes on any id as long as a handler is set, so it is the hot keys themselves that
  // must ignore an action that did not register.
  press(2);
  EXPECT_TRUE(calls.empty());
}

TEST_F(GlobalHotkeysTest, TwoActionsOnOneCombinationRegisterOnlyTheFirst) {
  // Stored behind the settings page's back, as another program might.
  store("hotkey_combinations", nlohmann::json::array({"4:768:9"}));  // ocr on Super+Shift+V, the clipboard's
  // The clipboard comes first in the registration order and takes the combination; the fake then
  // refuses it under id 4.
  hotkeys->install();
  EXPECT_TRUE(registry.registered.contains(1));
  EXPECT_FALSE(registry.registered.contains(4));
  EXPECT_EQ(log->take().front(), "快捷键注册失败(可能被其他 app 占用):Super+Shift+V 截图识字 OSStatus=-9878");
}

TEST_F(GlobalHotkeysTest, NoHotKeyRegisteredLogsAnEmptyList) {
  // Markers take out five of the ten entries. The other five ignore markers and need their
  // switches turned off below.
  settings->set(SettingsKey::shortcutCombos,
                Strings{"disabled:1", "disabled:2", "disabled:3", "disabled:4", "disabled:11"});
  for (const auto key :
       {SettingsKey::hotkeyAiEnabled, SettingsKey::hotkeyTranslateEnabled, SettingsKey::hotkeyZhTradEnabled,
        SettingsKey::hotkeyFullwidthEnabled, SettingsKey::hotkeyZhPunctEnabled})
    settings->set(key, false);
  // Empties the log, so the check at the end sees only what install() writes.
  log->take();
  hotkeys->install();
  EXPECT_TRUE(hotkeys->currentLabels().empty());
  EXPECT_EQ(log->take(), Strings{"快捷键已注册:"});
}

TEST_F(GlobalHotkeysTest, PressesRunActionsOnTheMainQueueAndOnlyVoiceHasARelease) {
  hotkeys->install();
  registry.deliver(1, Kind::pressed);
  EXPECT_TRUE(calls.empty()) << "never inside the register's call";
  queue.runPending();
  EXPECT_EQ(calls, Strings{"clipboard"});
  calls.clear();
  press(2);
  // Only voice reacts to a release, which ends push-to-talk. The releases of 1 and 4 and the
  // unknown id 99 must leave nothing in calls.
  press(2, Kind::released);
  press(1, Kind::released);
  press(4);
  press(4, Kind::released);
  press(11);
  press(3);
  press(5);
  press(10);
  press(99);
  EXPECT_EQ(calls, (Strings{"begin", "pushEnded", "ocr", "phrases", "emoji", "ai", "translate"}));
}

TEST_F(GlobalHotkeysTest, OutputTogglesWriteTheSettingAndFlashTheirHint) {
  hotkeys->install();
  // Traditional output starts off and Chinese punctuation starts on, so each pair of presses flips
  // a setting and brings it back. Every press writes once, which gives six notices for six hints.
  press(7);
  EXPECT_TRUE(settings->get(SettingsKey::zhTraditional));
  press(7);
  EXPECT_FALSE(settings->get(SettingsKey::zhTraditional));
  press(8);
  press(8);
  press(9);
  EXPECT_FALSE(settings->get(SettingsKey::zhPunctChinese));
  press(9);
  EXPECT_EQ(calls, (Strings{"flash 已切换为繁体输出", "flash 已切换为简体输出", "flash 全角字母数字",
                            "flash 半角字母数字", "flash 英文标点", "flash 中文标点"}));
  EXPECT_EQ(postedKeys(), (Strings{"zh.traditional", "zh.traditional", "zh_fullwidth_ascii",
                                   "zh_fullwidth_ascii", "zh.punctChinese", "zh.punctChinese"}));
}

TEST_F(GlobalHotkeysTest, SettingsChangesReRegisterOnTheMainQueue) {
  hotkeys->install();
  // From here on a settings change schedules a new registration by itself; the test never calls
  // reinstall().
  hotkeys->reinstallOnSettingsChanges();
  save(DesktopShortcut::clipboard, {8, 0x1800}, *settings);  // Ctrl+Alt+C
  setEnabled(DesktopShortcut::phrases, false, *settings);
  EXPECT_EQ(registry.registered.at(1).label(), "Super+Shift+V") << "not before the main queue runs";
  queue.runPending();
  EXPECT_EQ(registry.registered.at(1).label(), "Ctrl+Alt+C");
  EXPECT_FALSE(registry.registered.contains(11));
  EXPECT_EQ(hotkeys->currentLabels().front(), "Ctrl+Alt+C 剪贴板历史");
  // Re-registering swaps the combinations only. A count of 2 would mean that the event handler had
  // been set up again.
  EXPECT_EQ(registry.handlerInstalls, 1) << "the handler stays";
  // A toggle's own write re-registers too, and the running action survives it.
  press(9);
  // The toggle's write to the settings schedules another registration, so the queue runs once
  // more. Nine labels remain, because the phrases action was disabled above.
  queue.runPending();
  EXPECT_EQ(calls, Strings{"flash 英文标点"});
  EXPECT_EQ(hotkeys->currentLabels().size(), 9u);
}

TEST_F(GlobalHotkeysTest, UninstallForgetsEverythingAndLateEventsDoNothing) {
  hotkeys->install();
  registry.deliver(1, Kind::pressed);
  // The press is already queued when everything is uninstalled, so the queued step has to notice
  // that its hot key is gone.
  hotkeys->uninstall();
  queue.runPending();
  EXPECT_TRUE(calls.empty());
  EXPECT_TRUE(registry.registered.empty());
  EXPECT_TRUE(hotkeys->currentLabels().empty());
  EXPECT_FALSE(registry.hasHandler());
  EXPECT_FALSE(hotkeys->hasHandler());
  // Uninstalling is not final: the handler and all ten registrations come back.
  hotkeys->reinstall();
  EXPECT_TRUE(registry.hasHandler());
  EXPECT_EQ(registry.registered.size(), 10u);
  // An event queued when the object goes away never runs.
  registry.deliver(1, Kind::pressed);
  // The queued step outlives the object and must find that out without touching it.
  hotkeys.reset();
  queue.runPending();
  EXPECT_TRUE(calls.empty());
}

// Decides whether the system's own shortcuts leave a combination free. When the list cannot be
// read or an entry has the wrong shape, the answer is no, since a clash could not be ruled out.
TEST_F(GlobalHotkeysTest, SystemAllowsFailsClosed) {
  using nlohmann::json;
  const DesktopKeyCombo commandShiftV{9, 0x300};
  // Takes raw JSON values so that a case can put a wrong type into any field.
  const auto entry = [](json enabled, json code, json modifiers) {
    return json{{"enabled", enabled}, {"code", code}, {"modifiers", modifiers}};
  };
  struct Case {
    const char* name;
    std::optional<json> list;
    bool allowed;
  };
  // With the two lock bits, 0x300 | 0x400 | 0x10000 is 0x10700, which must still count as 0x300
  // and clash. Bad entries refuse the combination even when the entries before them are well
  // formed and do not match, so the whole list has to hold up.
  const Case cases[] = {
      {"unreadable", std::nullopt, false},
      {"no list", json::object(), false},
      {"empty list", json::array(), true},
      {"enabled entry, lock bits ignored", json::array({entry(true, 9, 0x300 | 0x400 | 0x10000)}), false},
      {"disabled entry", json::array({entry(false, 9, 0x300)}), true},
      {"other modifiers", json::array({entry(true, 9, 0x100)}), true},
      {"other key", json::array({entry(true, 8, 0x300)}), true},
      {"entry not an object", json::array({entry(false, 1, 0), 3}), false},
      {"enabled not Boolean", json::array({entry(1, 9, 0x300)}), false},
      {"code missing", json::array({json{{"enabled", true}, {"modifiers", 0}}}), false},
      {"modifiers a text", json::array({entry(true, 1, "768")}), false},
      {"bad entry after a match-free one", json::array({entry(true, 1, 0), entry(true, "9", 0)}), false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(GlobalHotkeys::systemAllows(commandShiftV, c.list), c.allowed);
    // The same list goes through the register as well, so the member function must reach the same
    // answer as the static one.
    registry.system = c.list;
    EXPECT_EQ(hotkeys->systemAllows(commandShiftV), c.allowed);
  }
}

}  // namespace
}  // namespace tolv::app
