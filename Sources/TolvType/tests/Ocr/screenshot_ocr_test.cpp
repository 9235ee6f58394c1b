// Screen-region recognition through the capture command (a script copying a
// rendered picture) into a scripted client, with a recogniser the test
// answers by hand.
#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QByteArray>
#include <QImage>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Ocr/screenshot_ocr.h"
#include "TolvType/Panels/ime_result_destination.h"
#include "TolvType/tests/Controller/controller_fixture.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"

namespace tolv::app::testing {
namespace {

namespace fs = std::filesystem;
using core::L10n;
using namespace std::chrono_literals;

// Keeps every request until the test answers it.
struct HeldOcr final : core::OcrProvider {
  // One request with its input copied and its completion kept, so that a test can answer at a
  // moment of its choosing.
  struct Call {
    std::string jpeg;
    std::string language;
    core::AiTextCompletion completion;
  };
  void ocr(std::string_view imageJPEG, std::string_view imeLang, core::AiTextCompletion completion) override {
    // The views are copied because the request outlives this call. Nothing is completed here,
    // which keeps the recogniser running until the test answers.
    calls.push_back({std::string(imageJPEG), std::string(imeLang), std::move(completion)});
  }
  std::vector<Call> calls;
};

// A notice as its three channels show it.
struct Notice {
  std::string title;
  std::string body;
  bool operator==(const Notice&) const = default;
};

// GoogleTest finds this by the argument's namespace and prints it when a comparison of notices
// fails.
void PrintTo(const Notice& notice, std::ostream* out) { *out << notice.title << " / " << notice.body; }

// An editor's field with "Сайн |" whose controller owns the panels, in front.
class ScreenshotOcrTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    settings->setInputLanguage(core::Language::mnCyrl);
    queue.runPending();
    id = connect(field);
    server->activate(id);
    field->setText("Сайн ");
    ASSERT_TRUE(textPicture({"截图识字"}).save(QString::fromStdString(picture.string())));
  }

  // The environment points at fixture members, and its callbacks capture the fixture, so changes
  // to `localModel` or `active` after this call are still seen. The recogniser must be destroyed
  // before the fixture is.
  std::unique_ptr<ScreenshotOcr> make(platform::ScreenCapture::Command command) {
    ScreenshotOcr::Environment environment;
    environment.settings = sharedSettings;
    environment.activeClient = &active;
    environment.mainQueue = &queue;
    environment.ocr = &ocr;
    environment.bundle = bundle.get();
    environment.captureCommand = std::move(command);
    environment.temporaryFolder = [this](std::string*) { return std::optional(temporary); };
    environment.availability = [this] {
      core::LocalAvailability availability;
      availability.enabled = localModel;
      availability.modelReady = [this](core::OfflineFeature, std::string_view) { return localModel; };
      return availability;
    };
    environment.makeDestination = [this] {
      return std::shared_ptr<ResultDestination>(ImeResultDestination::make(active, false));
    };
    environment.flashHint = [this](const std::string& text) { hints.push_back(text); };
    environment.postUserNotification = [this](const std::string& title, const std::string& body) {
      notices.push_back({title, body});
    };
    return std::make_unique<ScreenshotOcr>(std::move(environment));
  }
  // Copies the rendered picture to the path the recogniser names.
  platform::ScreenCapture::Command copying() const { return {"/bin/cp", picture.string()}; }

  // Runs a capture until the capture tool has ended and was handled.
  void capture(ScreenshotOcr& recogniser, std::size_t calls = 1) {
    // `calls` is a running total, since `ocr.calls` is not cleared: a test that captures
    // repeatedly passes the current size plus one. A capture that fails sends no request, and the
    // wait then ends because the recogniser has stopped.
    recogniser.captureAndRecognize();
    ASSERT_TRUE(waitFor([&] { return ocr.calls.size() == calls || !recogniser.running(); }, 10s));
  }
  // Answers the last request and runs the main queue.
  void answer(core::Result<std::string, core::AiError> result) {
    // Needs a held request. The completion may queue its work, so the main queue runs before the
    // caller looks at the field or the notices.
    ocr.calls.back().completion(std::move(result));
    queue.runPending();
  }
  // For notices titled with the menu entry; `body` is a text key, not the text.
  static Notice notice(std::string_view body) { return {L10n::t("menu.ocr"), L10n::t(body)}; }

  std::shared_ptr<platform::ScriptedTextField> field;
  std::shared_ptr<platform::ScriptedTextField> other;
  platform::InputMethodServer::ConnectionId id = 0;
  fs::path temporary = freshFolder("screenshot-ocr-tmp");
  // A folder of its own, so that `temporary` holds nothing but captures and can be compared with
  // an empty list.
  fs::path picture = freshFolder("screenshot-ocr-picture") / "shot.png";
  std::shared_ptr<const platform::Bundle> bundle = platform::Bundle::main();
  HeldOcr ocr;
  bool localModel = false;
  std::vector<std::string> hints;
  std::vector<Notice> notices;
};

// Each case replays one capture and answer with the same recogniser, and expects a count of
// graphemes rather than bytes or code points: a flag is two code points and a hand with a skin
// tone two more, yet together they count as 2.
TEST_F(ScreenshotOcrTest, TheRecognisedTextIsTypedAndItsUserPerceivedCharactersCounted) {
  struct Case {
    const char* name;
    std::string text;
    int characters;
  };
  const Case cases[] = {
      {"three CJK characters and an emoji", "中文字😀", 4},
      {"Cyrillic with a space", "бай на", 6},
      {"a family joined by zero-width joiners", "👨‍👩‍👧", 1},
      {"a flag and a skin tone", "🇲🇳👍🏽", 2},
      {"a letter with a combining accent", "e\u0301", 1},
      {"Tibetan syllables with stacked vowels", "བོད་ཡིག", 5},
      {"lines kept as recognised", "a\nb", 3},
  };
  auto recogniser = make(copying());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    field->setText("Сайн ");
    notices.clear();
    capture(*recogniser, ocr.calls.size() + 1);
    EXPECT_EQ(notices, std::vector<Notice>{notice("status.recognizing")});
    answer(std::string(c.text));
    EXPECT_EQ(field->text(), "Сайн " + c.text);
    const Notice inserted{L10n::t("menu.ocr"), L10n::t("ocr.inserted", std::to_string(c.characters))};
    EXPECT_EQ(notices.back(), inserted);
    EXPECT_EQ(hints.back(), inserted.title + " · " + inserted.body);
    EXPECT_FALSE(recogniser->running());
  }
  // The last case is an "a", a newline and a "b", with the newline counted, hence 3.
  EXPECT_EQ(logged("[OCR] ").back(), "[OCR] " + L10n::t("menu.ocr") + ":" + L10n::t("ocr.inserted", "3"));
  // The capture went to recognition whole, in the language of its start.
  const QImage sent = QImage::fromData(QByteArray::fromStdString(ocr.calls.front().jpeg), "JPEG");
  // JPEG loses detail, so the sizes are compared and not the pixels.
  EXPECT_EQ(sent.size(), QImage(QString::fromStdString(picture.string())).size());
  EXPECT_EQ(ocr.calls.front().language, "mn_cyrl");
  EXPECT_EQ(fileNames(temporary), std::vector<std::string>{}) << "no capture file is left behind";
}

TEST_F(ScreenshotOcrTest, ACancelledOrFailedCaptureWritesNothing) {
  struct Case {
    const char* name;
    platform::ScreenCapture::Command command;
    std::vector<Notice> notices;
  };
  // sh -c hands the first word after the script to it as $0. With the picture given, $0 is the
  // source and $1 the path the recogniser adds; with no extra word, that path is $0 itself. An
  // error status counts as unreadable even though a good file was written, whereas a missing file
  // ends in silence.
  const Case cases[] = {
      {"cancelled: no file", {"/bin/true"}, {}},
      {"an error status",
       {"/bin/sh", "-c", "cp \"$0\" \"$1\"; exit 1", picture.string()},
       {notice("ocr.unreadable")}},
      {"not a picture", {"/bin/sh", "-c", "echo broken > \"$0\""}, {notice("ocr.unreadable")}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    auto recogniser = make(c.command);
    capture(*recogniser);
    EXPECT_FALSE(recogniser->running());
    EXPECT_EQ(notices, c.notices);
    EXPECT_TRUE(ocr.calls.empty());
    EXPECT_EQ(field->text(), "Сайн ");
    EXPECT_EQ(fileNames(temporary), std::vector<std::string>{}) << "no capture file is left behind";
  }
}

TEST_F(ScreenshotOcrTest, ACaptureToolThatCannotStartIsReportedWithTheSystemsReason) {
  auto recogniser = make({"/nonexistent/screenshot-tool"});
  recogniser->captureAndRecognize();
  // The failure is known when the call returns, so there is no wait.
  EXPECT_FALSE(recogniser->running());
  ASSERT_EQ(notices.size(), 1U);
  EXPECT_EQ(notices[0].title, L10n::t("ocr.captureFailed"));
  EXPECT_FALSE(notices[0].body.empty());
}

TEST_F(ScreenshotOcrTest, ASecondPressWhileACaptureRunsIsIgnored) {
  // The sleep keeps the tool alive across the second call.
  auto recogniser = make({"/bin/sh", "-c", "sleep 0.3; cp \"$0\" \"$1\"", picture.string()});
  recogniser->captureAndRecognize();
  recogniser->captureAndRecognize();
  ASSERT_TRUE(waitFor([&] { return !ocr.calls.empty(); }, 10s));
  // Gives a second request, had one been queued, the chance to show before the count.
  queue.runPending();
  EXPECT_EQ(ocr.calls.size(), 1U);
  EXPECT_EQ(notices, std::vector<Notice>{notice("status.recognizing")});
  answer(std::string("好"));
  EXPECT_EQ(field->text(), "Сайн 好");
}

TEST_F(ScreenshotOcrTest, RecognitionKeepsTheLanguageOfTheStart) {
  auto recogniser = make(copying());
  recogniser->captureAndRecognize();
  // The switch falls between the start of the capture and the request, so a language read as late
  // as the request would be the new one.
  settings->setInputLanguage(core::Language::zh);
  ASSERT_TRUE(waitFor([&] { return !ocr.calls.empty(); }, 10s));
  EXPECT_EQ(ocr.calls[0].language, "mn_cyrl");
}

TEST_F(ScreenshotOcrTest, EveryEndOfARecognitionHasItsOneNotice) {
  const auto error = [](int status, std::string message) {
    core::AiError failure;
    failure.statusCode = status;
    failure.message = std::move(message);
    return failure;
  };
  struct Case {
    const char* name;
    core::Result<std::string, core::AiError> result;
    Notice notice;
  };
  // Status 401 changes the title to the sign-in text; other failures keep the general title, and
  // both pass the message on as the body. A success with no text has its own notice.
  const Case cases[] = {
      {"sign-in needed", error(401, "token expired"), {L10n::t("ocr.reloginRequired"), "token expired"}},
      {"the service failed", error(500, "server down"), {L10n::t("ocr.failed"), "server down"}},
      {"the device failed", error(0, "no model"), {L10n::t("ocr.failed"), "no model"}},
      {"nothing recognised", std::string(), notice("ai.err.noContent")},
  };
  // One recogniser serves all cases, so each failure must leave it ready for the next capture.
  auto recogniser = make(copying());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    capture(*recogniser, ocr.calls.size() + 1);
    answer(c.result);
    EXPECT_EQ(notices, (std::vector<Notice>{notice("status.recognizing"), c.notice}));
    EXPECT_FALSE(recogniser->running());
    EXPECT_EQ(field->text(), "Сайн ");
  }
}

TEST_F(ScreenshotOcrTest, TextForAClientTheUserLeftIsDropped) {
  auto recogniser = make(copying());
  capture(*recogniser);
  // Activating another client between capture and answer makes the destination stale. The text
  // must reach neither field.
  server->activate(connect(other));
  answer(std::string("好"));
  EXPECT_EQ(notices.back(), notice("ocr.targetUnavailable"));
  EXPECT_EQ(field->text(), "Сайн ");
  EXPECT_TRUE(other->insertions().empty());
  EXPECT_FALSE(recogniser->running());
}

TEST_F(ScreenshotOcrTest, NoCaptureStartsWithoutATargetOrOfflineWithoutAModelOnTheDevice) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<Notice> notice;  // none: the capture starts
  };
  // The capture starts only in the last case: offline mode is on there too, but a local model is
  // ready.
  const Case cases[] = {
      {"our own window in front", [this] { focus.front = FakeApplicationFocus::ownProcess(); },
       notice("ocr.targetUnavailable")},
      {"offline without a model", [this] { settings->set(core::SettingsKey::offlineMode, true); },
       notice("offline.blocked")},
      {"offline with an installed model",
       [this] {
         settings->set(core::SettingsKey::offlineMode, true);
         localModel = true;
       },
       std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    notices.clear();
    // Back to a state where a capture may start; `arrange` then sets what the case is about.
    focus.front = FakeApplicationFocus::kEditor;
    settings->set(core::SettingsKey::offlineMode, false);
    localModel = false;
    c.arrange();
    // /bin/true writes no file, so a capture that does start ends without a notice.
    auto recogniser = make({"/bin/true"});
    recogniser->captureAndRecognize();
    EXPECT_EQ(recogniser->running(), !c.notice.has_value());
    EXPECT_EQ(notices, c.notice ? std::vector<Notice>{*c.notice} : std::vector<Notice>{});
    // Lets a started tool finish before its recogniser goes out of scope; refused captures pass at
    // once.
    ASSERT_TRUE(waitFor([&] { return !recogniser->running(); }, 10s));
  }
}

TEST_F(ScreenshotOcrTest, ALateAnswerAfterTheRecogniserIsGoneDoesNothing) {
  auto recogniser = make(copying());
  capture(*recogniser);
  recogniser.reset();
  // The completion is still held in `ocr.calls` and is called after its recogniser was destroyed,
  // so it must not reach into it.
  answer(std::string("好"));
  EXPECT_EQ(field->text(), "Сайн ");
}

}  // namespace
}  // namespace tolv::app::testing
