/*
 * Checks how Latin mode follows the application that has the input. Activating a connection sets
 * the shared latin state from what the settings remember for that application, or else from the
 * automatic list, while a toggle through the owning controller changes the state and its memory.
 * The tests switch between scripted text fields and compare latin, the settings and the hint bar
 * after each step.
 */
#include <gtest/gtest.h>

#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hud/language_hint_pill.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using core::Language;
using core::SettingsKey;

class LatinModeTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // The typed keys are composed in this language, which is why "ab" is expected to commit as
    // "йм".
    settings->setInputLanguage(Language::mnCyrl);
    queue.runPending();
  }
  // connect fills in the field through its first argument; keeping it in fields lets a test read
  // what the host received by connection id.
  platform::InputMethodServer::ConnectionId open(std::string application) {
    std::shared_ptr<platform::ScriptedTextField> field;
    const auto id = connect(field, std::move(application));
    fields[id] = field;
    return id;
  }
  std::map<platform::InputMethodServer::ConnectionId, std::shared_ptr<platform::ScriptedTextField>> fields;
};

TEST_F(LatinModeTest, TurningItOnCommitsOrDiscardsTheCompositionAsSet) {
  for (const bool commits : {true, false}) {
    SCOPED_TRACE(commits ? "commits" : "discards");
    settings->set(SettingsKey::latinSwitchCommitsComposing, commits);
    queue.runPending();
    const auto id = open("org.example.editor");
    server->activate(id);
    // The state outlives one pass. The first pass ends with Latin mode on and remembered for this
    // application name, so the second activation would bring it back and "ab" would not be
    // composed.
    latin.setOn(false);
    ASSERT_TRUE(type(id, "ab"));
    controller(id).toggleLatinMode();
    EXPECT_TRUE(latin.isOn());
    EXPECT_TRUE(latin.hasIndicator());
    EXPECT_FALSE(controller(id).session().hasComposing());
    EXPECT_EQ(fields[id]->text(), commits ? "йм" : "");
    EXPECT_EQ(fields[id]->markedText(), "");
  }
}

TEST_F(LatinModeTest, EachApplicationGetsBackTheStateItWasLeftIn) {
  const auto notes = open("org.example.notes");
  const auto mail = open("org.example.mail");
  server->activate(notes);
  controller(notes).toggleLatinMode();
  ASSERT_TRUE(latin.isOn());
  // Read after the toggle, so the difference of 1 below counts just what activating mail shows.
  const auto hints = hintBar->presentation();

  server->activate(mail);
  EXPECT_FALSE(latin.isOn()) << "an application with no memory starts outside Latin mode";
  EXPECT_EQ(hintBar->presentation(), hints + 1) << "the switch is shown";
  EXPECT_EQ(hintBar->pill()->text(), core::displayName(Language::mnCyrl));

  server->activate(notes);
  EXPECT_TRUE(latin.isOn());
  EXPECT_EQ(settings->rememberedLatinMode("org.example.notes"), true);
  // Activation alone writes no memory: mail was active but never toggled, so it has no value
  // rather than false.
  EXPECT_EQ(settings->rememberedLatinMode("org.example.mail"), std::nullopt);
}

TEST_F(LatinModeTest, AnAutomaticApplicationStartsInLatinModeUntilTheUserToggles) {
  settings->setLatinAutoApps({"org.example.terminal"});
  queue.runPending();
  const auto terminal = open("org.example.terminal");
  const auto notes = open("org.example.notes");
  server->activate(terminal);
  EXPECT_TRUE(latin.isOn());
  server->activate(notes);
  EXPECT_FALSE(latin.isOn());
  server->activate(terminal);
  ASSERT_TRUE(latin.isOn());
  // Turns the mode off and thereby stores false. Leaving and coming back then makes activation
  // choose between that memory and the automatic list.
  controller(terminal).toggleLatinMode();
  server->activate(notes);
  server->activate(terminal);
  EXPECT_FALSE(latin.isOn()) << "the remembered state wins over the list";
}

TEST_F(LatinModeTest, ClickingTheIndicatorTogglesOffThroughTheOwner) {
  const auto id = open("org.example.notes");
  server->activate(id);
  controller(id).toggleLatinMode();
  ASSERT_TRUE(latin.hasIndicator());
  latin.indicatorClicked();
  EXPECT_FALSE(latin.isOn());
  EXPECT_FALSE(latin.hasIndicator());
  // The click names no application; the stored false shows that it reached the controller owning
  // notes and took the same path as a toggle.
  EXPECT_EQ(settings->rememberedLatinMode("org.example.notes"), false);
}

TEST_F(LatinModeTest, AControllerThatOwnsNoUsableNormalClientChangesNothing) {
  const auto first = open("org.example.notes");
  const auto second = open("org.example.mail");
  server->activate(first);
  server->activate(second);
  // first is still connected, but activating second took the ownership away, so its toggle must
  // neither change the shared state nor store anything.
  controller(first).toggleLatinMode();
  EXPECT_FALSE(latin.isOn());
  EXPECT_EQ(settings->rememberedLatinMode("org.example.notes"), std::nullopt);

  server->setSecureInput(true);
  // The controller takes up the changed secure input state here, before the toggle is tried.
  controller(second).refreshSecureInputState();
  controller(second).toggleLatinMode();
  EXPECT_FALSE(latin.isOn());
}

}  // namespace
}  // namespace tolv::app::testing
