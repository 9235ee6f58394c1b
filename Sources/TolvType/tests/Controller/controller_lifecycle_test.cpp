/*
 * Drives controllers through a scripted server, from activation and rebinding to secure input and
 * language changes, and judges them by their state, the text left in scripted fields and the log.
 * A test connects a field, activates the id it gets back and then acts, since connecting alone
 * leaves a controller inactive. Ownership is tracked apart from activity: the shared `active`
 * object names one controller, which can stay the owner after it was deactivated. Many tests empty
 * the log just before the step they examine, so that an exact match covers that step alone.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using core::Language;
using core::SettingsKey;
using ::testing::ElementsAre;

// What "ab" types on the Cyrillic Mongolian keyboard.
const std::string kTypedAb = "йм";

class ControllerLifecycleTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The language is set and the queue run before any client connects, so controllers start out
    // in Cyrillic Mongolian and nothing queued by this change is left to mix with what a test does
    // later.
    settings->setInputLanguage(Language::mnCyrl);
    queue.runPending();
  }
};

TEST_F(ControllerLifecycleTest, ActivationBindsTheClientStartsASessionAndTakesOwnership) {
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field);
  field->setText("сайн ");
  auto& ctrl = controller(id);
  // The controller already exists after connecting, but it is inactive and owns nothing until the
  // server activates it.
  EXPECT_FALSE(ctrl.isActive());
  EXPECT_EQ(active.controller(), nullptr);

  server->activate(id);
  EXPECT_TRUE(ctrl.isActive());
  EXPECT_TRUE(ctrl.hasNormalEditingTarget());
  EXPECT_FALSE(ctrl.needsPerAppRestore());
  EXPECT_EQ(active.controller(), &ctrl);
  EXPECT_EQ(ctrl.language(), Language::mnCyrl);
  // The match is exact and ordered: activation is logged before the session it starts. A missing
  // engine shows up as engineAvailable=false and does not keep the session from starting.
  EXPECT_THAT(logged("IMK "),
              ElementsAre("IMK activate secure=false",
                          "IMK session started reason=activate engineAvailable=false client=true"));
}

TEST_F(ControllerLifecycleTest, AMissingPackIsLoggedWithTheFolderItWasLookedFor) {
  std::shared_ptr<platform::ScriptedTextField> field;
  server->activate(connect(field));
  const auto warnings = logged("[activate] mn_cyrl 词库未安装 → 无候选;目录 ");
  ASSERT_EQ(warnings.size(), 1u);
  // The folder depends on the machine, so the message is found by its fixed beginning and the path
  // is compared separately, as its ending.
  EXPECT_TRUE(warnings[0].ends_with((core::EngineRegistry::packsRoot() / "mn_cyrl").string())) << warnings[0];
}

TEST_F(ControllerLifecycleTest, AClientWithoutTextInputIsRejectedAndItsEventsPassThrough) {
  std::shared_ptr<platform::ScriptedTextField> owner;
  const auto first = connect(owner);
  server->activate(first);
  std::shared_ptr<platform::ScriptedTextField> dead;
  const auto second = connect(dead);
  // The field goes away after connecting and before activation, so it is the activation that has
  // to notice the loss.
  dead->disconnect();
  log->take();

  server->activate(second);
  EXPECT_FALSE(controller(second).isActive());
  EXPECT_EQ(active.controller(), &controller(first)) << "another controller's ownership stays";
  EXPECT_THAT(logged("IMK client rejected"), ElementsAre("IMK client rejected: invalid editing target"));
  // A rejected controller still receives its events. It returns false for them, which leaves the
  // key to the client, and logs a route of its own.
  EXPECT_FALSE(server->handle(second, letter('a')));
  EXPECT_THAT(logged("IMK keyDown route="), ElementsAre("IMK keyDown route=invalid-client composing=false"));

  // The owner itself losing its client gives ownership up.
  owner->disconnect();
  server->activate(first);
  EXPECT_EQ(active.controller(), nullptr);
}

TEST_F(ControllerLifecycleTest, RebindingKeepsTheAdapterOfTheSameClientAndCommitsIntoTheOldTarget) {
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field);
  server->activate(id);
  auto& ctrl = controller(id);
  // Activating the same client again must return this very adapter, not an equal new one, because
  // identity is what gets compared.
  const auto adapter = ctrl.adapter();
  server->activate(id);
  EXPECT_EQ(ctrl.adapter(), adapter) << "panels compare targets by the adapter's identity";

  ASSERT_TRUE(type(id, "ab"));
  ASSERT_TRUE(ctrl.session().hasComposing());
  // This field is handed straight to the controller rather than connected, since a connected field
  // would get a controller of its own and nothing would be rebound.
  auto other = std::make_shared<platform::ScriptedTextField>(queue);
  ASSERT_TRUE(ctrl.beginEditing(other, false));
  EXPECT_NE(ctrl.adapter(), adapter);
  // The commit has to go through the old adapter before the new one replaces it. In the other
  // order the text would land in the second field, which must stay empty.
  EXPECT_EQ(field->text(), kTypedAb) << "the composition went into the field it was typed in";
  EXPECT_EQ(field->markedText(), "");
  EXPECT_EQ(other->text(), "");
}

TEST_F(ControllerLifecycleTest, DeactivationCommitsAndPutsAwayWhatTheOwnerShows) {
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field);
  server->activate(id);
  ASSERT_TRUE(type(id, "ab"));
  server->deactivate(id);
  EXPECT_FALSE(controller(id).isActive());
  EXPECT_EQ(field->text(), kTypedAb);
  EXPECT_THAT(toolCalls, ElementsAre("dismissToolPanel"));
  // Inactive and owning at the same time is a valid state, so code that needs a working controller
  // has to check both.
  EXPECT_EQ(active.controller(), &controller(id)) << "ownership changes only when another client binds";
}

TEST_F(ControllerLifecycleTest, ALanguageChosenInTheSettingsSwitchesOnlyTheOwningActiveController) {
  std::shared_ptr<platform::ScriptedTextField> idle;
  // This controller is activated and then deactivated before the other one binds, so it is
  // inactive and no longer the owner when the language changes.
  const auto background = connect(idle);
  server->activate(background);
  server->deactivate(background);
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field);
  server->activate(id);
  ASSERT_TRUE(type(id, "ab"));
  log->take();

  settings->setInputLanguage(Language::zh);
  queue.runPending();
  EXPECT_EQ(controller(id).language(), Language::zh);
  EXPECT_EQ(field->text(), kTypedAb) << "the composition is committed before the switch";
  EXPECT_EQ(controller(background).language(), Language::zh) << "an inactive controller records the language";
  // The log was emptied after both activations, so the single line shows that one session
  // restarted, although both controllers now report the new language.
  EXPECT_THAT(logged("IMK session started"),
              ElementsAre("IMK session started reason=languageSwitch engineAvailable=false client=true"));
  // The count is one for the whole test, so neither the activations nor the inactive controller
  // showed a hint.
  EXPECT_EQ(hintBar->presentation(), 1u);
}

TEST_F(ControllerLifecycleTest, AClientConfigChangeRereadsTheShortcutsButRestartsNothing) {
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field);
  server->activate(id);
  auto& ctrl = controller(id);
  EXPECT_EQ(ctrl.clickVolume(), 0);
  // 49 with Control is Control+Space, the combination in force while nothing else is stored.
  EXPECT_EQ(ctrl.inputModeShortcut(), (DesktopKeyCombo{49, DesktopKeyCombo::kControl}));
  store("key_sound", true);
  store("key_sound_volume", 35);
  // With this entry stored the shortcut reads as nullopt, meaning none at all, rather than falling
  // back to the combination checked above.
  store("hotkey_combinations", nlohmann::json::array({"disabled:12"}));
  log->take();

  // The key named in the notification decides what follows: client-config only refreshes the
  // values the controller holds, while key_sound, posted further down, also starts the session
  // afresh.
  center.post(std::string(core::ImeSettings::didChangeNotification), settings.get(),
              {{"key", "client-config"}});
  queue.runPending();
  EXPECT_EQ(ctrl.clickVolume(), 35);
  EXPECT_EQ(ctrl.inputModeShortcut(), std::nullopt);
  EXPECT_TRUE(logged("IMK session started").empty());

  center.post(std::string(core::ImeSettings::didChangeNotification), settings.get(), {{"key", "key_sound"}});
  queue.runPending();
  EXPECT_THAT(logged("IMK session started"),
              ElementsAre("IMK session started reason=settingsChanged engineAvailable=false client=true"));
}

TEST_F(ControllerLifecycleTest, DestroyingTheOwnerClearsOwnership) {
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field);
  server->activate(id);
  server->disconnect(id);
  EXPECT_EQ(active.controller(), nullptr);
  // Runs what may still be queued after the controller is gone. A callback that kept a bare
  // pointer to it would touch a dead object here.
  queue.runPending();
}

TEST_F(ControllerLifecycleTest, SecureInputSuspendsClipboardHistoryHidesThePanelAndPassesKeys) {
  core::ClipboardHistory history(root / "clipboard_history.json");
  environment.clipboard = &history;
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field, "org.example.browser");
  server->activate(id);
  auto& ctrl = controller(id);
  ASSERT_TRUE(type(id, "ab"));
  // The Latin mode is remembered under the application the field was connected with. The active
  // controller does not take it up at once; it is applied when secure input ends.
  settings->rememberLatinMode(true, "org.example.browser");
  log->take();

  server->setSecureInput(true);
  // The state is examined only after a key was sent, as the controller is checked on its handling
  // of an event and not on the switch alone. The composition of "ab" is already over when the
  // route is logged.
  EXPECT_FALSE(server->handle(id, letter('c')));
  EXPECT_TRUE(history.suspended());
  EXPECT_TRUE(ctrl.session().isSecureInput());
  EXPECT_FALSE(ctrl.hasNormalEditingTarget());
  EXPECT_TRUE(ctrl.needsPerAppRestore());
  EXPECT_FALSE(panelVisible());
  EXPECT_EQ(ctrl.panelTarget(), nullptr);
  EXPECT_THAT(logged("IMK keyDown route="), ElementsAre("IMK keyDown route=secure composing=false"));

  // The first key after the password field applies the application's
  // Latin mode and starts the session afresh before it is handled.
  server->setSecureInput(false);
  log->take();
  EXPECT_FALSE(server->handle(id, letter('c')));
  EXPECT_FALSE(history.suspended());
  EXPECT_TRUE(latin.isOn());
  EXPECT_TRUE(ctrl.hasNormalEditingTarget());
  // Several lines are expected here, so only two are pinned down: the restart is among them and
  // the route comes last, which shows that the mode was restored before the key was routed.
  const auto messages = logged("IMK ");
  EXPECT_THAT(messages, ::testing::Contains(
                            "IMK session started reason=secureInputEnded engineAvailable=false client=true"));
  EXPECT_EQ(messages.back(), "IMK keyDown route=latin composing=false") << "typed through in Latin mode";
}

TEST_F(ControllerLifecycleTest, ChoosingTheCurrentLanguageWhileInLatinModeLeavesLatinMode) {
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field, "org.example.notes");
  server->activate(id);
  controller(id).toggleLatinMode();
  ASSERT_TRUE(latin.isOn());
  EXPECT_EQ(settings->rememberedLatinMode("org.example.notes"), true);
  log->take();

  // The chosen language is the one already set, so there is no language change to react to.
  // Leaving Latin mode has to restart the session by itself, hence the reason latinOff instead of
  // languageSwitch.
  active.selectInputLanguage(Language::mnCyrl, *settings);
  EXPECT_FALSE(latin.isOn());
  EXPECT_FALSE(latin.hasIndicator());
  EXPECT_EQ(settings->rememberedLatinMode("org.example.notes"), false);
  EXPECT_THAT(logged("IMK session started"),
              ElementsAre("IMK session started reason=latinOff engineAvailable=false client=true"));
}

TEST_F(ControllerLifecycleTest, WithoutAnOwnerAChosenLanguageTurnsLatinOffAndIsWritten) {
  // No client is connected in this test, so the choice has no controller to go through and must
  // act on the Latin mode and the settings directly.
  latin.setOn(true);
  active.selectInputLanguage(Language::latin, *settings);
  EXPECT_TRUE(latin.isOn()) << "Latin is no language to choose";
  active.selectInputLanguage(Language::bo, *settings);
  EXPECT_FALSE(latin.isOn());
  EXPECT_EQ(settings->inputLanguage(), Language::bo);
}

// The desktop's input source of a language selects it for the field at
// once, the top bar's symbol with it; the one source of every language
// keeps the language, and so does the source chosen last when the desktop
// chooses it once more, after the user's own switch.
TEST_F(ControllerLifecycleTest, ALanguagesInputSourceSelectsItsLanguageWhenAnotherIsChosen) {
  std::shared_ptr<platform::ScriptedTextField> field;
  const auto id = connect(field, "org.example.notes");
  server->activate(id);
  const std::string own = "cn.sarvelun.inputmethod.TolvType";
  const auto choose = [&](const std::string& source) { server->chooseInputSource(id, source); };

  choose(own + ".ug");
  EXPECT_EQ(settings->inputLanguage(), Language::ug);
  EXPECT_EQ(controller(id).modeSymbol(), "UG");
  active.selectInputLanguage(Language::zh, *settings);
  // The same source as last time, so it is ignored and the user's switch to zh stands.
  choose(own + ".ug");
  EXPECT_EQ(settings->inputLanguage(), Language::zh) << "chosen again, not by the user";
  // The source without a suffix changes no language but does count as the source chosen last, so
  // ".ug" is a new choice afterwards and selects its language again.
  choose(own);
  EXPECT_EQ(settings->inputLanguage(), Language::zh);
  choose(own + ".ug");
  EXPECT_EQ(settings->inputLanguage(), Language::ug);

  // Latin is a mode and not an input language: this source turns the mode on, and the next source
  // with a language turns it off again.
  choose(own + ".latin");
  EXPECT_TRUE(latin.isOn());
  EXPECT_EQ(controller(id).modeSymbol(), "En");
  choose(own + ".mn_cyrl");
  EXPECT_FALSE(latin.isOn());
  EXPECT_EQ(controller(id).modeSymbol(), "MN");
  // An unknown suffix is ignored, which leaves the language of the previous choice in place.
  choose(own + ".mongolian");
  EXPECT_EQ(settings->inputLanguage(), Language::mnCyrl) << "no source of today's";
}

}  // namespace
}  // namespace tolv::app::testing
