/*
 * Drives a voice controller from permission to committed text with synthetic audio, a scripted
 * recognition stream and a main queue pumped by hand. The environment's startAsr callback stores
 * the controller's event handler, deliver() feeds events into it and then runs the queue, and the
 * tests compare the text field, the model and the stream's counters. In a field's rendering,
 * brackets enclose the provisional dictation and the bar is the caret. Nothing posted to the queue
 * takes effect until a test runs or advances it.
 */
#include "TolvType/Voice/voice_input_controller.h"

#include <atomic>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QMouseEvent>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Voice/held_voice_request.h"
#include "TolvType/Voice/hold_to_talk_control.h"
#include "TolvType/Voice/voice_panel_view.h"
#include "TolvType/tests/Controller/controller_fixture.h"
#include "TolvType/tests/Voice/synthetic_audio.h"

namespace tolv::app::testing {
namespace {

using Phase = VoiceModel::Phase;
using Activation = VoiceInputController::Activation;
using Event = core::AsrStreamEvent;
constexpr std::uint16_t kEscape = 53;

// A recognition stream the test drives: it records what the controller did
// and delivers the events the test scripts.
class ScriptedAsrStream final : public core::AsrStream {
 public:
  // Keeps just the byte count, in an atomic so that the test can read it while another thread
  // sends.
  void send(std::span<const std::byte> pcm) override { sentBytes += pcm.size(); }
  void finish() override { ++finishes; }
  void cancel() override { ++cancels; }
  std::atomic<std::size_t> sentBytes = 0;
  int finishes = 0;
  int cancels = 0;
};

// A client's text field with a voice controller over the fixture's active
// client, whose Escape and typing reach the controller as the application
// wires them.
class VoiceInputControllerTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    // English is applied before the controller exists because the tests compare its status lines
    // and button titles word for word.
    settings->setUiLanguage(core::UiLanguage::en);
    core::L10n::apply(core::UiLanguage::en);
    settings->setVoiceLanguage("zh");
    VoiceInputController::Environment voiceEnvironment{
        .mainQueue = &queue,
        .settings = sharedSettings,
        .activeClient = &active,
        .candidatePanel = panel.get(),
        .audioSystem = &audio,
        .bundle = nullptr,
        .startAsr =
            [this](std::string_view lang, core::AiProvider::AsrEventHandler onEvent) {
              // An empty language list at the end of a test therefore proves that recognition was
              // not started.
              asrLanguages.emplace_back(lang);
              // Kept after the session ends, so a test can still send a late event through the old
              // handler; the next session's handler replaces it.
              emitEvent = std::move(onEvent);
              stream = std::make_shared<ScriptedAsrStream>();
              return stream;
            },
        .voicePolish =
            [this](std::string_view text, std::string_view, core::AiTextCompletion completion) {
              polishRequests.emplace_back(text);
              // Holding the completion back keeps the controller in its polishing state until the
              // test answers.
              polishDone = std::move(completion);
            },
        .refreshStatusBar = [this] { ++statusBarRefreshes; },
        .showLogin = [this] { ++logins; },
        .becomeAccessory = {},
        .reduceMotion = [] { return true; },
    };
    voice = std::make_unique<VoiceInputController>(std::move(voiceEnvironment));
    auto& tools = environment.tools;
    // The hooks look up the controller when they are called, so Escape and typed keys sent through
    // the server reach it as they would a running session.
    tools.voiceRunning = [this] { return voice->hasSession(); };
    tools.stopVoice = [this](bool commit) { voice->stop(commit); };
    tools.cancelVoice = [this] { return voice->cancelExplicitly(); };
    id = connect(field);
    server->activate(id);
    field->setText("Hello world");
    // Selects "world" (start 6, length 5). Dictation replaces it, so renderings begin "Hello [",
    // and a cancelled session has to bring it back.
    field->select({6, 5});
  }
  void TearDown() override {
    // The controller goes first because it was given plain pointers to the fixture's queue, active
    // client and panel, which have to outlive it.
    voice.reset();
    // The interface language is shared by the whole process, so it is set back for the tests that
    // follow.
    core::L10n::apply(core::UiLanguage::zh);
    ControllerTest::TearDown();
  }

  // Starts a shortcut session and lets the permission answer arrive.
  void hold() {
    // begin() alone does not reach the recording phase: the permission answer is handled on the
    // main queue, which has to run first.
    voice->begin(Activation::shortcut);
    queue.runPending();
    ASSERT_EQ(voice->model().phase(), Phase::recording);
  }
  // Needs a session that has started recognition, since the handler is empty before that. Running
  // the queue here lets callers check the result straight after the call.
  void deliver(Event::Kind kind, std::string text = {}, core::AiError error = {}) {
    emitEvent(Event{kind, std::move(text), std::move(error)});
    queue.runPending();
  }

  SyntheticAudioSystem audio;
  std::unique_ptr<VoiceInputController> voice;
  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
  core::AiProvider::AsrEventHandler emitEvent;
  std::shared_ptr<ScriptedAsrStream> stream;
  std::vector<std::string> asrLanguages;
  std::vector<std::string> polishRequests;
  core::AiTextCompletion polishDone;
  int statusBarRefreshes = 0;
  int logins = 0;
};

// Trimming applies at the commit and not to live text: the final "你好。" stays whole between the
// brackets, and "你好" is what goes into the field.
TEST_F(VoiceInputControllerTest, PartialResultsRewriteTheDictationAndTheShapedFinalTextIsCommitted) {
  settings->set(core::SettingsKey::voiceTrimTrailingPunct, true);
  hold();
  EXPECT_EQ(asrLanguages, std::vector<std::string>{"zh"});
  EXPECT_EQ(voice->owner(), Activation::shortcut);
  EXPECT_TRUE(audio.engine != nullptr && audio.engine->running);

  deliver(Event::Kind::partial, "你");
  EXPECT_EQ(field->rendering(), "Hello [你|]");
  deliver(Event::Kind::final, "你好。");
  EXPECT_EQ(field->rendering(), "Hello [你好。|]") << "live text keeps its trailing mark";
  EXPECT_EQ(voice->model().transcript(), "你好。");

  // Releasing the shortcut asks the stream to finish and gives up ownership at once, but the text
  // stays provisional until the stream reports that it has closed.
  voice->pushEnded();
  EXPECT_EQ(stream->finishes, 1);
  EXPECT_EQ(voice->model().phase(), Phase::finishing);
  EXPECT_EQ(voice->model().status(), "Recognizing…");
  EXPECT_FALSE(voice->owner());

  deliver(Event::Kind::closed);
  EXPECT_EQ(field->rendering(), "Hello 你好|") << "the committed text loses it";
  EXPECT_EQ(voice->model().phase(), Phase::completed);
  EXPECT_EQ(voice->model().status(), "Inserted");
  EXPECT_EQ(stream->cancels, 0);
}

TEST_F(VoiceInputControllerTest, EscapeRestoresTheOriginalSelectionAndIsConsumedOnlyWhileDictating) {
  EXPECT_FALSE(voice->cancelExplicitly()) << "nothing to cancel while idle";
  hold();
  deliver(Event::Kind::partial, "你好");
  EXPECT_EQ(field->rendering(), "Hello [你好|]");

  // Sent through the server and not straight to the controller, so this also covers the cancel
  // hook; the true result means the key was consumed and does not reach the client.
  EXPECT_TRUE(server->handle(id, key(kEscape, "\x1b")));
  EXPECT_EQ(field->text(), "Hello world");
  EXPECT_EQ(field->markedText(), "");
  EXPECT_EQ(voice->model().phase(), Phase::completed);
  EXPECT_EQ(voice->model().status(), "");
  EXPECT_EQ(stream->cancels, 1);
  EXPECT_FALSE(audio.engine->running);

  deliver(Event::Kind::partial, "late");  // a late result of the cancelled session
  EXPECT_EQ(field->text(), "Hello world");
  // The session is already gone, so a second cancel has nothing to consume and Escape would be
  // left to the client.
  EXPECT_FALSE(voice->cancelExplicitly());
}

// An error does not throw away what was heard: the partial text is trimmed and committed as at a
// normal end, while the panel shows the error's message and a sign-in action for status 401.
TEST_F(VoiceInputControllerTest, AStreamErrorKeepsTheShapedPartialTextAndFails) {
  settings->set(core::SettingsKey::voiceTrimTrailingPunct, true);
  hold();
  deliver(Event::Kind::partial, "你好。");
  // Read before the error so that the rise can be checked; a new generation is what makes the
  // panel drop a press still held on its button.
  const auto cancelGeneration = voice->model().cancelGeneration();
  deliver(Event::Kind::error, {}, core::AiError{.message = "Signed out", .statusCode = 401, .tolvCode = {}});
  EXPECT_EQ(field->rendering(), "Hello 你好|");
  EXPECT_EQ(voice->model().phase(), Phase::failed);
  EXPECT_EQ(voice->model().status(), "Signed out");
  EXPECT_EQ(voice->model().errorAction(), core::AiErrorAction::reLogin);
  EXPECT_GT(voice->model().cancelGeneration(), cancelGeneration);
  EXPECT_FALSE(voice->owner());
  EXPECT_TRUE(voice->request()->isCancelled());
  EXPECT_EQ(stream->cancels, 0) << "the stream has ended by itself";
  EXPECT_FALSE(audio.engine->running);

  // Well past the one second within which the panel of an empty session has gone.
  queue.advance(std::chrono::seconds(5));
  EXPECT_TRUE(voice->window()->isVisible()) << "the failure stays until the user acts";
}

// The change of client is noticed when the next result arrives: "你好" is written to neither field,
// the first keeps "你" from the earlier result, and the stream is cancelled.
TEST_F(VoiceInputControllerTest, SwitchingToAnotherClientStopsWithoutCommittingAtTheNextResult) {
  hold();
  deliver(Event::Kind::partial, "你");
  std::shared_ptr<platform::ScriptedTextField> other;
  server->activate(connect(other, "org.example.other"));
  deliver(Event::Kind::partial, "你好");
  EXPECT_EQ(field->text(), "Hello 你") << "what was written stays";
  EXPECT_EQ(other->text(), "");
  EXPECT_EQ(voice->model().phase(), Phase::completed);
  EXPECT_EQ(stream->cancels, 1);
}

TEST_F(VoiceInputControllerTest, ReleasingTheShortcutBeforeThePermissionAnswerDropsTheSession) {
  // With access undecided the controller has to ask. The synthetic system would grant it, so it is
  // the early release that drops the session and not a refusal.
  audio.access = platform::MicrophoneAccess::notDetermined;
  voice->begin(Activation::shortcut);
  voice->pushEnded();
  // The answer comes from another thread, so this waits up to a second (200 times 5 ms) for it to
  // be queued. Running an empty queue would let the test pass without the answer having been
  // handled.
  for (int i = 0; i < 200 && queue.pendingCount() == 0; ++i)
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  queue.runPending();
  EXPECT_TRUE(asrLanguages.empty());
  EXPECT_EQ(voice->window(), nullptr) << "no panel was shown";
  EXPECT_EQ(field->text(), "Hello world");
}

struct FailureCase {
  const char* name;
  // Takes the base fixture because the parameterized one is built on this struct and is not
  // declared yet.
  void (*arrange)(VoiceInputControllerTest&);
  Activation activation;
  std::string status;
};

// GoogleTest finds this by argument type and prints the case's name instead of its raw bytes.
void PrintTo(const FailureCase& c, std::ostream* out) { *out << c.name; }

// The arranging functions are static members so that plain function pointers can name them. Each
// casts to this class because the fixture's protected members can be reached from here only
// through an object of this type; the cast holds since the test passes itself.
class VoiceFailureTest : public VoiceInputControllerTest, public ::testing::WithParamInterface<FailureCase> {
 public:
  static void noClient(VoiceInputControllerTest& test) {
    auto& self = static_cast<VoiceFailureTest&>(test);
    self.server->deactivate(self.id);
    // The controller looks for its target through the active client, so that is cleared as well as
    // the connection deactivated.
    self.active.setController(nullptr);
  }
  static void offline(VoiceInputControllerTest& test) {
    static_cast<VoiceFailureTest&>(test).settings->set(core::SettingsKey::offlineMode, true);
  }
  static void refused(VoiceInputControllerTest& test) {
    static_cast<VoiceFailureTest&>(test).audio.access = platform::MicrophoneAccess::denied;
  }
};

// Whatever stops a session before recording, the panel still opens to say why, no gesture is left
// owning the controller and recognition is not started.
TEST_P(VoiceFailureTest, AFailureBeforeRecordingShowsItsMessage) {
  const auto& c = GetParam();
  c.arrange(*this);
  voice->begin(c.activation);
  queue.runPending();
  EXPECT_EQ(voice->model().phase(), Phase::failed);
  EXPECT_EQ(voice->model().status(), c.status);
  EXPECT_FALSE(voice->owner());
  EXPECT_TRUE(asrLanguages.empty());
  ASSERT_NE(voice->window(), nullptr);
  EXPECT_TRUE(voice->window()->isVisible());
}

// The last argument names the tests after their cases, so case names must be unique and free of
// spaces and punctuation.
INSTANTIATE_TEST_SUITE_P(
    Cases, VoiceFailureTest,
    ::testing::Values(FailureCase{"ClickWithoutAClient", &VoiceFailureTest::noClient, Activation::click,
                                  "Click back into the window you want to type in"},
                      FailureCase{"Offline", &VoiceFailureTest::offline, Activation::shortcut,
                                  "Not available in offline mode"},
                      FailureCase{
                          "MicrophoneRefused", &VoiceFailureTest::refused, Activation::shortcut,
                          "No microphone permission. Allow TolvType under Settings → Privacy → Microphone."}),
    [](const auto& info) { return std::string(info.param.name); });

// The answer holds either the tidied text or an error; both end in the completed phase, since the
// dictated text is inserted either way.
struct PolishCase {
  const char* name;
  core::Result<std::string, core::AiError> answer;
  std::string committed;
  std::string status;
};

void PrintTo(const PolishCase& c, std::ostream* out) { *out << c.name; }

class VoicePolishTest : public VoiceInputControllerTest, public ::testing::WithParamInterface<PolishCase> {};

// An empty answer falls back to the dictated text: with "你好" heard and nothing returned, "你好" is
// committed, and the status still says it was tidied. A failed request commits the same text but
// names the error.
TEST_P(VoicePolishTest, PolishingCommitsTheTidiedOrTheOriginalText) {
  const auto& c = GetParam();
  settings->set(core::SettingsKey::voiceAiPolish, true);
  hold();
  deliver(Event::Kind::partial, "你好");
  voice->pushEnded();
  deliver(Event::Kind::closed);
  EXPECT_EQ(polishRequests, std::vector<std::string>{"你好"});
  EXPECT_EQ(voice->model().phase(), Phase::finishing);
  EXPECT_EQ(voice->model().status(), "Tidying up with AI…");
  // The session is still waiting for its answer here, so a new one must not start and take over
  // the text about to be committed.
  voice->begin(Activation::shortcut);
  EXPECT_FALSE(voice->owner()) << "no new gesture while polishing";
  polishDone(c.answer);
  queue.runPending();
  EXPECT_EQ(field->rendering(), c.committed);
  EXPECT_EQ(voice->model().phase(), Phase::completed);
  EXPECT_EQ(voice->model().status(), c.status);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, VoicePolishTest,
    ::testing::Values(PolishCase{"Tidied", std::string("你好吗"), "Hello 你好吗|", "Tidied and inserted"},
                      PolishCase{"EmptyTidiedText", std::string(), "Hello 你好|", "Tidied and inserted"},
                      PolishCase{"Failed",
                                 core::AiError{.message = "busy", .statusCode = 503, .tolvCode = {}},
                                 "Hello 你好|", "Tidy-up failed (busy); inserted the original text"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(VoiceInputControllerTest, AClickTogglesAndTypingEndsTheSessionWithoutCommitting) {
  voice->toggleFromButton();
  queue.runPending();
  EXPECT_EQ(voice->owner(), Activation::click);
  EXPECT_TRUE(voice->model().clickActive());
  EXPECT_EQ(voice->voiceButtonTitle(), "Stop");
  // A release ends a session that the shortcut began; this one began with a click, so it carries
  // on.
  voice->pushEnded();
  EXPECT_EQ(voice->owner(), Activation::click) << "the shortcut's release belongs to another gesture";
  deliver(Event::Kind::partial, "你好");
  EXPECT_TRUE(type(id, "a"));
  // Compares the first 12 bytes (6 for "Hello " and 3 for each character in UTF-8) and leaves open
  // what the typed letter adds after them.
  EXPECT_EQ(field->text().substr(0, std::string("Hello 你好").size()), "Hello 你好");
  EXPECT_EQ(voice->model().phase(), Phase::completed);
  EXPECT_EQ(stream->cancels, 1);
  EXPECT_EQ(voice->voiceButtonTitle(), "Voice Input");
}

// With no result delivered, the selected "world" is not replaced, and there is no message to read,
// so the panel goes without the delay that a status gets.
TEST_F(VoiceInputControllerTest, EmptySpeechCommitsNothingAndHidesAtOnce) {
  hold();
  voice->pushEnded();
  deliver(Event::Kind::closed);
  EXPECT_EQ(field->text(), "Hello world");
  EXPECT_EQ(voice->model().status(), "");
  EXPECT_EQ(voice->model().phase(), Phase::completed);
  queue.advance(std::chrono::seconds(1));
  EXPECT_FALSE(voice->window()->isVisible());
}

TEST_F(VoiceInputControllerTest, ThePanelsHoldButtonDictatesWhileHeld) {
  voice->show();
  queue.runPending();
  EXPECT_EQ(voice->model().phase(), Phase::ready);
  EXPECT_EQ(voice->model().status(), "Voice Input");
  NativeVoiceHoldControl* hold = nullptr;  // the controls have no meta-object of their own
  for (auto* child : voice->window()->findChildren<QWidget*>()) {
    if (auto* control = dynamic_cast<NativeVoiceHoldControl*>(child)) hold = control;
  }
  ASSERT_NE(hold, nullptr);
  ASSERT_TRUE(hold->isVisible());
  // A release reports no button as still down, as Qt does for a real one. The times given make the
  // press last 500 ms.
  const auto mouse = [hold](QEvent::Type type, unsigned long at) {
    QMouseEvent event(type, QPointF(5, 5), QPointF(5, 5), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
    event.setTimestamp(at);
    QApplication::sendEvent(hold, &event);
  };
  // sendEvent goes straight to the control without asking what lies under the pointer, so these
  // checks are what show that a real press would reach it.
  ASSERT_TRUE(hold->isEnabled());
  ASSERT_FALSE(hold->testAttribute(Qt::WA_TransparentForMouseEvents));
  mouse(QEvent::MouseButtonPress, 1000);
  queue.runPending();
  EXPECT_EQ(voice->owner(), Activation::holdButton);
  // While the button is held, the panel's request is the session's own; the release clears it,
  // though the session goes on to finish.
  EXPECT_EQ(voice->panelRequest(), voice->request());
  EXPECT_EQ(voice->model().phase(), Phase::recording);
  deliver(Event::Kind::partial, "你好");
  EXPECT_EQ(field->rendering(), "Hello [你好|]");

  mouse(QEvent::MouseButtonRelease, 1500);
  queue.runPending();
  EXPECT_EQ(voice->panelRequest(), nullptr);
  EXPECT_EQ(voice->model().phase(), Phase::finishing);
  EXPECT_EQ(stream->finishes, 1);
  EXPECT_EQ(voice->window()->width(), static_cast<int>(VoicePanelView::panelWidth(voice->model())))
      << "the next change after the release resizes";
}

// The first session ends with a status that stays for a while before the panel hides. Three
// seconds into the second session that pending hide must have had no effect.
TEST_F(VoiceInputControllerTest, ADelayedHideOfOneSessionLeavesTheNextAlone) {
  hold();
  deliver(Event::Kind::partial, "你");
  // Moves the selection away from the dictated text, so the controller no longer finds its text
  // where it wrote it.
  field->select({0, 0});  // the user clicked elsewhere: the commit is refused
  voice->pushEnded();
  deliver(Event::Kind::closed);
  EXPECT_EQ(voice->model().status(), "Not inserted");
  hold();  // a new session within the delay
  queue.advance(std::chrono::seconds(3));
  EXPECT_TRUE(voice->window()->isVisible());
  EXPECT_EQ(voice->model().phase(), Phase::recording);
}

// Closing the window takes the same path as Escape: the selected "world" comes back and the stream
// is cancelled.
TEST_F(VoiceInputControllerTest, ClosingThePanelCancelsLikeEscape) {
  hold();
  deliver(Event::Kind::partial, "你好");
  voice->window()->close();
  EXPECT_EQ(field->text(), "Hello world");
  EXPECT_EQ(voice->model().phase(), Phase::completed);
  EXPECT_EQ(stream->cancels, 1);
}

TEST_F(VoiceInputControllerTest, AShowDuringTheFadeOutKeepsThePanel) {
  hold();
  voice->stop(false);  // nothing written: the panel fades out at once
  // Lands in the middle of the fade, so the later show has to call off a hide already under way.
  queue.advance(std::chrono::milliseconds(50));
  voice->show();
  queue.advance(std::chrono::seconds(3));
  EXPECT_TRUE(voice->window()->isVisible());
  EXPECT_EQ(voice->model().phase(), Phase::ready);

  // A close notice cancels a running session; in the ready phase there is none, so the panel
  // stays.
  voice->windowWillClose();
  EXPECT_TRUE(voice->window()->isVisible()) << "nothing to cancel while ready";
}

TEST_F(VoiceInputControllerTest, RecordedAudioReachesTheStreamAndTheNewestLevelComesLast) {
  hold();
  // One second of sound in ten buffers of 4410 frames. play() returns once the tap has taken them,
  // but the levels follow later.
  audio.engine->play(44100, 4410);
  // The levels come from the delivery queue through the main queue.
  for (int i = 0; i < 400 && voice->model().levels().back() == 0; ++i) {
    // Waits at most two seconds (400 times 5 ms), running the queue each time since that is where
    // the levels reach the model.
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
    queue.runPending();
  }
  const auto levels = voice->model().levels();
  // The model keeps a fixed row of levels with the newest at the end, so the loop above watches
  // the last one.
  ASSERT_EQ(levels.size(), 7u);
  EXPECT_GT(levels.back(), 0.5) << "a sine at 0.6 of full scale";
  EXPECT_GT(stream->sentBytes.load(), 0u);
}

}  // namespace
}  // namespace tolv::app::testing
