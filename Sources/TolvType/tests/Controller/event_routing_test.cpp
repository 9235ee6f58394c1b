/*
 * Sends key, modifier and click events to an activated controller and checks which are consumed,
 * what they change and which route the log names. The result of handling decides who gets the
 * event: true keeps it, false lets it reach the client, even where the controller has acted on it
 * first. The language, Latin mode, voice input, tool panel, full screen state and composition in
 * force at that moment all influence the way an event takes, so tests set them up before sending.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/tests/Controller/controller_fixture.h"

namespace tolv::app::testing {
namespace {

using core::Language;
using core::SettingsKey;
using Event = platform::InputMethodEvent;
using ::testing::ElementsAre;

// These codes name physical keys and travel apart from the text a key produces, which is why
// events are built from both.
constexpr std::uint16_t kLeftShift = 56;
constexpr std::uint16_t kRightShift = 60;
constexpr std::uint16_t kCapsLock = 57;
constexpr std::uint16_t kEscape = 53;
constexpr std::uint16_t kPeriod = 47;
constexpr std::uint16_t kSpace = 49;
constexpr std::uint16_t kC = 8;

class EventRoutingTest : public FieldControllerTest {
 protected:
  void SetUp() override {
    FieldControllerTest::SetUp();
    // Drops the lines logged while the field was connected and activated, so a test starts with an
    // empty log.
    log->take();
  }
  std::string lastRoute() {
    const auto routes = logged("IMK keyDown route=");
    return routes.empty() ? std::string() : routes.back();
  }
};

TEST_F(EventRoutingTest, AsksForKeysModifierChangesAndLeftClicks) {
  // 5122 is 4096 + 1024 + 2, so three single bits are set, one for each kind of event asked for.
  EXPECT_EQ(ctrl().recognizedEvents(field), 5122u);
}

TEST_F(EventRoutingTest, ALoneShiftTapTogglesLatinModeAndTheModifierEventAlwaysReachesTheClient) {
  struct Case {
    const char* name;
    std::vector<Event> events;
    bool toggles;
  };
  // The last number of a modifier event is its time. Releases 0.1 and 0.2 after the press count as
  // taps, one 2.0 after it does not, and neither does a Shift used with another key or modifier.
  const Case cases[] = {
      {"left Shift tap", {flags(kLeftShift, Event::kShift, 1.0), flags(kLeftShift, 0, 1.1)}, true},
      {"right Shift tap", {flags(kRightShift, Event::kShift, 1.0), flags(kRightShift, 0, 1.2)}, true},
      {"Shift+A",
       {flags(kLeftShift, Event::kShift, 1.0), key(0, "A", Event::kShift), flags(kLeftShift, 0, 1.1)},
       false},
      {"Shift with Command held",
       {flags(kLeftShift, Event::kShift | Event::kCommand, 1.0), flags(kLeftShift, Event::kCommand, 1.1)},
       false},
      {"a held Shift", {flags(kLeftShift, Event::kShift, 1.0), flags(kLeftShift, 0, 3.0)}, false},
      {"Caps Lock without its trigger", {flags(kCapsLock, Event::kCapsLock, 1.0)}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    latin.setOn(false);
    for (const auto& event : c.events) {
      const bool consumed = server->handle(id, event);
      // Only modifier events must pass in every case; whether the letter in between is consumed
      // depends on the session and is not judged here.
      if (event.type == Event::Type::flagsChanged) {
        EXPECT_FALSE(consumed);
      }
    }
    EXPECT_EQ(latin.isOn(), c.toggles);
  }

  latin.setOn(false);
  server->handle(id, flags(kLeftShift, Event::kShift, 5.0));
  server->handle(id, flags(kLeftShift, 0, 5.1));
  server->handle(id, flags(kLeftShift, Event::kShift, 6.0));
  server->handle(id, flags(kLeftShift, 0, 6.1));
  EXPECT_FALSE(latin.isOn()) << "a second tap turns it back off";
  EXPECT_FALSE(latin.hasIndicator());
}

TEST_F(EventRoutingTest, WhileInLatinModeKeysPassThroughUntouched) {
  ctrl().toggleLatinMode();
  EXPECT_FALSE(server->handle(id, letter('a')));
  EXPECT_EQ(lastRoute(), "IMK keyDown route=latin composing=false");
  EXPECT_EQ(field->markedText(), "");
}

TEST_F(EventRoutingTest, TheInputModeShortcutTogglesOnceAndSwallowsItsRepeats) {
  Event press = key(kSpace, " ", Event::kControl);
  // A held key arrives as further presses marked as repeats. They are consumed so that the client
  // gets no spaces, but only a fresh press toggles, otherwise holding the keys would flip the mode
  // back and forth.
  Event repeat = press;
  repeat.isRepeat = true;
  EXPECT_TRUE(server->handle(id, press));
  EXPECT_TRUE(latin.isOn());
  EXPECT_TRUE(server->handle(id, repeat));
  EXPECT_TRUE(server->handle(id, repeat));
  EXPECT_TRUE(latin.isOn());
  EXPECT_TRUE(server->handle(id, press));
  EXPECT_FALSE(latin.isOn());

  // A combination the desktop keeps for itself is left to it.
  environment.systemAllows = [](DesktopKeyCombo) { return false; };
  std::shared_ptr<platform::ScriptedTextField> other;
  // A second client gets a controller created under the new rule, so the test does not depend on
  // when an existing one would ask again.
  const auto second = connect(other);
  server->activate(second);
  EXPECT_FALSE(server->handle(second, press));
  EXPECT_FALSE(latin.isOn());
}

TEST_F(EventRoutingTest, ControlPeriodTogglesChinesePunctuationOnlyInChinese) {
  settings->setInputLanguage(Language::zh);
  queue.runPending();
  ASSERT_EQ(ctrl().language(), Language::zh);
  struct Case {
    const char* name;
    std::uint32_t flags;
    bool repeat;
    bool consumed;
    bool punctuationChinese;  // afterwards, from true
  };
  // Caps Lock and the numeric pad flag are disregarded when the combination is compared, whereas
  // Shift makes it a different one. A repeat is consumed without toggling.
  const Case cases[] = {
      {"Control+period", Event::kControl, false, true, false},
      {"with Caps Lock on", Event::kControl | Event::kCapsLock, false, true, false},
      {"from the numeric pad", Event::kControl | Event::kNumericPad, false, true, false},
      {"a repeat", Event::kControl, true, true, true},
      {"Control+Shift+period", Event::kControl | Event::kShift, false, false, true},
  };
  const auto hintsBefore = hintBar->presentation();
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Set back to true for every case, since a case that toggles leaves it false.
    settings->set(SettingsKey::zhPunctChinese, true);
    Event event = key(kPeriod, ".", c.flags);
    event.isRepeat = c.repeat;
    EXPECT_EQ(server->handle(id, event), c.consumed);
    EXPECT_EQ(settings->get(SettingsKey::zhPunctChinese), c.punctuationChinese);
  }
  // Three of the five cases toggle, which gives three hints; the repeat and the Shift combination
  // show none.
  EXPECT_EQ(hintBar->presentation() - hintsBefore, 3u) << "every toggle flashes its hint";

  settings->set(SettingsKey::zhPunctChinese, true);
  settings->set(SettingsKey::zhPunctCtrlPeriod, false);
  queue.runPending();
  EXPECT_FALSE(server->handle(id, key(kPeriod, ".", Event::kControl)));
  // The setting is switched on again before the language changes, so the language alone explains
  // why the combination now passes.
  settings->set(SettingsKey::zhPunctCtrlPeriod, true);
  settings->setInputLanguage(Language::mnCyrl);
  queue.runPending();
  EXPECT_FALSE(server->handle(id, key(kPeriod, ".", Event::kControl))) << "elsewhere it is a Control chord";
  EXPECT_TRUE(settings->get(SettingsKey::zhPunctChinese));
}

TEST_F(EventRoutingTest, AChordCommitsTheCompositionAndThenReachesTheClient) {
  ASSERT_TRUE(type(id, "ab"));
  ASSERT_TRUE(ctrl().session().hasComposing());
  // The composition must be committed before false is returned, so that the client runs the
  // command on a field that already holds the text.
  EXPECT_FALSE(server->handle(id, key(kC, "c", Event::kCommand)));
  EXPECT_FALSE(ctrl().session().hasComposing());
  EXPECT_EQ(field->text(), "йм");
  EXPECT_EQ(field->markedText(), "");
}

TEST_F(EventRoutingTest, EscapeCancelsVoiceInputOrHidesTheToolPanel) {
  voiceRunning = true;
  EXPECT_TRUE(server->handle(id, key(kEscape, "\x1b")));
  EXPECT_THAT(toolCalls, ElementsAre("cancelVoice"));

  toolCalls.clear();
  // The panel takes Escape only while nothing is being composed, as the last part of this test
  // shows.
  toolPanelVisible = true;
  EXPECT_TRUE(server->handle(id, key(kEscape, "\x1b")));
  EXPECT_THAT(toolCalls, ElementsAre("hideToolPanel"));
  EXPECT_EQ(lastRoute(), "IMK keyDown route=tool-panel composing=false");

  // With a composition the keys belong to it, not to the panel.
  toolCalls.clear();
  toolPanelVisible = true;
  ASSERT_TRUE(type(id, "a"));
  server->handle(id, key(kEscape, "\x1b"));
  EXPECT_TRUE(toolCalls.empty());
}

TEST_F(EventRoutingTest, AnyOtherKeyStopsRunningVoiceInputWithoutCommitting) {
  voiceRunning = true;
  EXPECT_TRUE(type(id, "a"));
  EXPECT_THAT(toolCalls, ElementsAre("stopVoice"));
  voiceRunning = true;
  toolCalls.clear();
  // A click stops voice input just as a key does, but it is still passed on to the client.
  EXPECT_FALSE(server->handle(id, click({5, 5})));
  EXPECT_THAT(toolCalls, ElementsAre("stopVoice"));
}

TEST_F(EventRoutingTest, GameModePassesKeysInAFullScreenApplicationUnlessComposing) {
  settings->set(SettingsKey::gameMode, true);
  queue.runPending();
  fullscreen = true;
  EXPECT_FALSE(server->handle(id, letter('a')));
  EXPECT_EQ(lastRoute(), "IMK keyDown route=game-mode composing=false");
  fullscreen = false;
  EXPECT_TRUE(server->handle(id, letter('a')));
  fullscreen = true;
  // The first letter was taken outside full screen and started a composition. Passing the second
  // on would split the word between the composition and the client.
  EXPECT_TRUE(server->handle(id, letter('b'))) << "a composition in progress keeps its keys";
  EXPECT_EQ(lastRoute(), "IMK keyDown route=session-handled composing=true");
}

TEST_F(EventRoutingTest, AClickBesideTheCompositionCommitsItAndEveryClickReachesTheClient) {
  ASSERT_TRUE(type(id, "ab"));
  // The scripted field reports this as the text found under the pointer, so the hit decides the
  // outcome and not the click's coordinates.
  field->hit = {.index = 1, .inMarkedText = true};
  EXPECT_FALSE(server->handle(id, click({210, 305})));
  EXPECT_TRUE(ctrl().session().hasComposing()) << "a click inside the marked text changes nothing";

  field->hit = {.index = 0, .inMarkedText = false};
  EXPECT_FALSE(server->handle(id, click({10, 305})));
  EXPECT_FALSE(ctrl().session().hasComposing());
  EXPECT_EQ(field->text(), "йм");

  ASSERT_TRUE(type(id, "a"));
  // An empty hit means that no text was found. It must not be mistaken for a hit outside the
  // marked text, which would commit.
  field->hit = {};
  EXPECT_FALSE(server->handle(id, click({900, 800})));
  EXPECT_TRUE(ctrl().session().hasComposing()) << "a click on no text leaves the composition";
}

TEST_F(EventRoutingTest, HandledKeysClickAtTheSetVolume) {
  EXPECT_TRUE(type(id, "a"));
  EXPECT_TRUE(clicks.empty());
  settings->set(SettingsKey::keySound, true);
  settings->set(SettingsKey::keySoundVolume, 40);
  queue.runPending();
  EXPECT_TRUE(type(id, "b"));
  // The setting is a percentage and the sound is played at a fraction: 40 becomes 0.4. The letter
  // typed before the sound was switched on added no click.
  EXPECT_THAT(clicks, ElementsAre(0.4));
  EXPECT_EQ(lastRoute(), "IMK keyDown route=session-handled composing=true");
}

TEST_F(EventRoutingTest, TheRouteLogNamesHowEachKeyWentAndWhetherItWasComposing) {
  ASSERT_TRUE(type(id, "a"));
  // The route is logged after the key was handled: this first letter begins the composition and
  // its line already says composing=true.
  EXPECT_THAT(logged("IMK keyDown"), ElementsAre("IMK keyDown received active=true",
                                                 "IMK keyDown route=session-handled composing=true"));
}

}  // namespace
}  // namespace tolv::app::testing
