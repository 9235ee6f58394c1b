// The voice and image inputs of the translation model: dictation through a
// synthetic microphone, and pictures through the capture command, the
// pasteboard and drops, each ending in a translation.
#include <sys/wait.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>
#include <QClipboard>
#include <QGuiApplication>
#include <QMimeData>
#include <QUrl>

#include "Platform/Files/folders.h"
#include "TolvCore/Base/l10n.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"
#include "TolvType/tests/Translate/translate_model_fixture.h"

namespace tolv::app {
namespace {

using namespace std::chrono_literals;
using core::AiError;
using core::AiSource;
using core::AsrStreamEvent;
using core::L10n;
using testing::TranslateModelTest;
using Event = AsrStreamEvent::Kind;

// For each session started, the base fixture adds one language, one handler and one stream, so the
// size of `asrLanguages` counts the sessions.
class TranslateVoiceTest : public TranslateModelTest {
 protected:
  // Delivers an event of the last dictation, as the stream does: from its
  // own thread, reaching the model on the main queue.
  void event(Event kind, std::string text = {}, AiError error = {}) {
    ASSERT_FALSE(asrHandlers.empty());
    asrHandlers.back()(AsrStreamEvent{kind, std::move(text), std::move(error)});
    queue.runPending();
  }
};

TEST_F(TranslateVoiceTest, ADictationIsShapedPinnedToItsLanguageAndTranslatedAtOnce) {
  // The source is not set, so the dictation takes its language from this setting.
  settings->setInputLanguage(core::Language::zh);
  model->startRecording();
  ASSERT_EQ(asrLanguages, std::vector<std::string>{"zh"});
  EXPECT_TRUE(model->recording());
  EXPECT_EQ(model->status(), L10n::t("voice.status.listening"));
  ASSERT_NE(audio.engine, nullptr);
  EXPECT_TRUE(audio.engine->running);
  // Played before the release, so that the stream has bytes to count further down.
  audio.engine->play(4410, 441);
  event(Event::partial, "你好");
  EXPECT_EQ(model->transcript(), "你好");

  // Each stop moves this number on by one, and so does a stream error.
  const auto generation = model->voiceCancelGeneration();
  model->stopRecording(true);
  EXPECT_FALSE(model->recording());
  EXPECT_EQ(model->voiceCancelGeneration(), generation + 1);
  EXPECT_EQ(model->status(), L10n::t("status.recognizing"));
  // Stopping with true finishes the stream and waits for its last results; stopping with false
  // cancels it.
  EXPECT_EQ(streams[0]->finished, 1);
  EXPECT_GT(streams[0]->bytesSent, 0u) << "the recording reached the stream";
  EXPECT_FALSE(audio.engine->running);
  // The session is over only when the stream reports closed, so a press before that is ignored.
  model->startRecording();
  EXPECT_EQ(asrLanguages.size(), 1u) << "no new session while the last one finishes";

  event(Event::final, "  你好   世界 ");
  EXPECT_EQ(model->transcript(), "  你好   世界 ") << "a final result after the release still counts";
  event(Event::closed);
  // The text stays as it was heard until the stream closes. Only then are the outer spaces cut and
  // the three inner ones reduced to one: "  你好   世界 " becomes "你好 世界".
  EXPECT_EQ(model->transcript(), "你好 世界");
  EXPECT_EQ(model->sourceLang(), "zh");
  EXPECT_EQ(model->targetLang(), "mvf") << "a target equal to the spoken language moves away";
  ASSERT_EQ(translations.size(), 1u) << "no debounce";
  EXPECT_EQ(translations[0].text, "你好 世界");
  EXPECT_EQ(translations[0].from, "zh");
  EXPECT_EQ(translations[0].to, "mvf");
  // Gives a debounce left over from the new input time to fire; the count must stay at one.
  queue.advance(10s);
  EXPECT_EQ(translations.size(), 1u);
}

TEST_F(TranslateVoiceTest, SilenceTranslatesNothing) {
  model->startRecording();
  model->stopRecording(true);
  // The stream closes without having sent any text, so the recognizing status is cleared and there
  // is nothing to translate.
  event(Event::closed);
  EXPECT_EQ(model->transcript(), "");
  EXPECT_EQ(model->status(), "");
  queue.advance(10s);
  EXPECT_TRUE(translations.empty());
}

TEST_F(TranslateVoiceTest, CancellingDropsEverythingThatFollows) {
  // A source language that was chosen is used for dictation in place of the input language.
  model->setSourceLang("mn_cyrl");
  model->startRecording();
  ASSERT_EQ(asrLanguages, std::vector<std::string>{"mn_cyrl"});
  model->stopRecording(false);
  EXPECT_EQ(streams[0]->cancelled, 1);
  EXPECT_FALSE(model->recording());
  EXPECT_EQ(model->status(), "");
  // The stored handler can still be called after the cancel, as a stream may already have events
  // under way; the model has to drop them.
  event(Event::final, "сайн");
  event(Event::closed);
  EXPECT_EQ(model->transcript(), "");
  EXPECT_TRUE(translations.empty());

  model->startRecording();
  EXPECT_EQ(asrLanguages.size(), 2u) << "a new press starts a new session";
}

TEST_F(TranslateVoiceTest, AStreamErrorEndsTheSessionAndOffersItsAction) {
  model->startRecording();
  event(Event::partial, "half");
  const auto generation = model->voiceCancelGeneration();
  // The code 401 is what makes the model offer a new sign-in.
  event(Event::error, {}, AiError{"token expired", 401, std::nullopt});
  EXPECT_EQ(model->status(), "token expired");
  EXPECT_EQ(model->errorAction(), core::AiErrorAction::reLogin);
  EXPECT_FALSE(model->recording());
  EXPECT_EQ(model->voiceCancelGeneration(), generation + 1);
  EXPECT_EQ(model->transcript(), "half");
  EXPECT_EQ(streams[0]->cancelled, 0) << "the failed stream is dropped, not cancelled";
  // The transcript still holds "half", but a close that follows an error must not send it for
  // translation.
  event(Event::closed);
  EXPECT_TRUE(translations.empty());
}

TEST_F(TranslateVoiceTest, ThePermissionDecidesWhetherListeningStarts) {
  // Access already denied: the message appears at once and no session is opened.
  audio.access = platform::MicrophoneAccess::denied;
  model->startRecording();
  EXPECT_TRUE(asrLanguages.empty());
  EXPECT_EQ(model->status(), L10n::t("voice.err.noMicPermission"));

  // Asked now: held through the answer, listening starts without a second
  // press.
  audio.access = platform::MicrophoneAccess::notDetermined;
  model->startRecording();
  // The answer to the permission request arrives in real time and not by the manual clock. The
  // wait therefore keeps calling runPending, which runs the work as well as counting it.
  ASSERT_TRUE(testing::waitFor([&] { return queue.runPending() > 0 || !asrLanguages.empty(); }));
  queue.runPending();
  EXPECT_EQ(asrLanguages.size(), 1u);
  // Ends this session; otherwise the next press would be ignored as one made during a recording.
  model->stopRecording(false);

  // Released before the answer: a later grant starts nothing.
  model->startRecording();
  model->stopRecording(true);
  ASSERT_TRUE(testing::waitFor([&] { return queue.runPending() > 0; }));
  // Still the one session from before: the grant came after the release.
  EXPECT_EQ(asrLanguages.size(), 1u);

  audio.grantOnRequest = false;
  model->startRecording();
  ASSERT_TRUE(testing::waitFor([&] { return queue.runPending() > 0; }));
  // A refusal given now ends in the same message as one given earlier.
  EXPECT_EQ(model->status(), L10n::t("voice.err.noMicPermission"));
  EXPECT_EQ(asrLanguages.size(), 1u);
}

TEST_F(TranslateVoiceTest, ACaptureThatCannotStartShowsWhyAndCancelsTheStream) {
  audio.engine->startFailure = "device busy";
  model->startRecording();
  // The stream is opened before the microphone starts, so a capture that fails leaves an open
  // stream that has to be cancelled.
  ASSERT_EQ(streams.size(), 1u);
  EXPECT_EQ(model->status(), L10n::t("voice.err.start", "device busy"));
  EXPECT_EQ(streams[0]->cancelled, 1);
  EXPECT_FALSE(model->recording());
}

TEST_F(TranslateVoiceTest, OfflineModeAndAnUnsettledAccountRecordNothing) {
  // While the account is still loading nothing starts. Being signed out is no obstacle: the other
  // voice tests record with the fixture's signed-out account.
  account = core::AccountSessionState::loading();
  model->startRecording();
  EXPECT_TRUE(asrLanguages.empty());
  account = core::AccountSessionState::signedOut();
  settings->set(core::SettingsKey::offlineMode, true);
  model->startRecording();
  EXPECT_EQ(model->status(), L10n::t("offline.blocked"));
  EXPECT_TRUE(asrLanguages.empty());
  EXPECT_FALSE(audio.engine->running);
}

TEST_F(TranslateVoiceTest, StoppingWhenIdleOnlyMovesTheGeneration) {
  model->stopRecording(true);
  model->stopRecording(false);
  // The number starts at zero, and each of the two stops adds one although nothing was recording.
  EXPECT_EQ(model->voiceCancelGeneration(), 2u);
  EXPECT_EQ(model->status(), "");
  EXPECT_FALSE(model->recording());
}

class TranslateImageTest : public TranslateModelTest {
 protected:
  // The recogniser is a fake, so the drawn words do not matter; a test supplies the text through
  // recognized().
  QImage picture() { return testing::textPicture({"图片里的字"}); }
  void recognized(const std::string& text) {
    ASSERT_FALSE(recognitions.empty());
    // Answers the latest request as the on-device recogniser would, then runs the queue so that
    // the model sees it.
    recognitions.back().completion(text, AiSource::local);
    queue.runPending();
  }
};

TEST_F(TranslateImageTest, ARecognisedPictureIsPinnedToItsLanguageAndTranslatedAtOnce) {
  settings->setInputLanguage(core::Language::bo);
  // Set equal to the language to be recognised, so that the target has to move away, here to zh.
  model->setTargetLang("bo");
  model->recognize(picture());
  ASSERT_EQ(recognitions.size(), 1u);
  EXPECT_EQ(recognitions[0].from, "bo");
  // A JPEG begins with the bytes FF D8.
  EXPECT_TRUE(recognitions[0].text.starts_with("\xFF\xD8")) << "sent as JPEG";
  EXPECT_EQ(model->mode(), TranslateModel::Mode::image);
  EXPECT_TRUE(model->recognizing());
  EXPECT_FALSE(model->image().isNull());
  EXPECT_EQ(model->status(), L10n::t("status.recognizing"));

  recognized("བཀྲ་ཤིས་བདེ་ལེགས།");
  EXPECT_FALSE(model->recognizing());
  EXPECT_EQ(model->sourceLang(), "bo");
  EXPECT_EQ(model->targetLang(), "zh");
  EXPECT_EQ(model->input(), "བཀྲ་ཤིས་བདེ་ལེགས།");
  // The queue was not advanced, so the request did not wait for the debounce.
  ASSERT_EQ(translations.size(), 1u);
  EXPECT_EQ(translations[0].from, "bo");
}

TEST_F(TranslateImageTest, AFailedRecognitionKeepsInputAndOutput) {
  // Puts a finished translation in place first, so that there is something the failure could wipe
  // out.
  typeAndWait("earlier");
  answer("以前");
  model->recognize(picture());
  // The completion takes either a text or an error.
  recognitions[0].completion(AiError{"sign in", 401, std::nullopt}, AiSource::cloud);
  queue.runPending();
  EXPECT_EQ(model->status(), "sign in");
  EXPECT_EQ(model->errorAction(), core::AiErrorAction::reLogin);
  EXPECT_FALSE(model->recognizing());
  EXPECT_EQ(model->input(), "earlier");
  EXPECT_EQ(model->output(), "以前");
}

TEST_F(TranslateImageTest, RefusesAnUnreadablePictureAndOfflineMode) {
  model->recognize(QImage());
  EXPECT_EQ(model->status(), L10n::t("ocr.unreadable"));
  EXPECT_FALSE(model->offlineBlocked());
  settings->set(core::SettingsKey::offlineMode, true);
  EXPECT_TRUE(model->offlineBlocked()) << "the view's check follows the setting";
  model->recognize(picture());
  EXPECT_EQ(model->status(), L10n::t("offline.blocked"));
  // The unreadable picture was never shown, and the refused one is turned away before it is
  // stored, so there is still no image.
  EXPECT_TRUE(model->image().isNull()) << "the picture shown is not replaced";
  EXPECT_TRUE(recognitions.empty());
  account = core::AccountSessionState::loading();
  // With offline mode off again, only the loading account is left to stop the recognition.
  settings->set(core::SettingsKey::offlineMode, false);
  model->recognize(picture());
  EXPECT_TRUE(recognitions.empty());
}

TEST_F(TranslateImageTest, TheCaptureCommandsPictureIsRecognisedAndRemoved) {
  const auto source = folder / "shot.png";
  ASSERT_TRUE(picture().save(QString::fromStdString(source.string())));
  struct Case {
    const char* name;
    platform::ScreenCapture::Command command;
    std::size_t recognitions;
    std::string status;
  };
  // The model adds the path for the picture to each command: cp takes it as its destination and
  // the shell sees it as $0. A tool that writes nothing counts as cancelled and shows no message,
  // as does one that writes a broken picture; only a tool that cannot be started reports a
  // failure. The first case stays at recognizing because the fake is never answered.
  const Case cases[] = {
      {"a capture", {"/bin/cp", source.string()}, 1, L10n::t("status.recognizing")},
      {"a cancelled capture", {"/bin/true"}, 0, ""},
      {"a tool that writes no picture", {"/bin/sh", "-c", "echo broken > \"$0\""}, 0, ""},
      {"no tool", {"/nonexistent/screenshot-tool"}, 0, L10n::t("ocr.captureFailed")},
  };
  // Other tests of the process leave their own files in the temporary folder.
  const auto screenshots = [temporary = platform::Folders::temporary().value()] {
    std::vector<std::string> names;
    for (auto& name : testing::fileNames(temporary))
      if (name.starts_with("tolvtype-translate-")) names.push_back(std::move(name));
    return names;
  };
  // Each case waits until its tool has ended and that end was handled (Qt
  // reaps a tool as it reports its end), then lets the tool's process object
  // go, which is deleted later: one left would outlive the test.
  const auto noToolLeft = [] {
    siginfo_t child{};
    // WNOWAIT only looks, leaving an ended child for Qt to reap, and WNOHANG returns at once. The
    // call fails with ECHILD only when the process has no child left, running or ended. P_ALL
    // looks at all children, so one started elsewhere would also hold up the wait.
    return waitid(P_ALL, 0, &child, WEXITED | WNOHANG | WNOWAIT) == -1 && errno == ECHILD;
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recognitions.clear();
    captureCommand = c.command;
    // A model keeps the command it was built with, so each case needs its own.
    model = makeModel();
    model->captureScreenshot();
    // In the cases that expect no recognition, the other two conditions can hold before the tool
    // has even run; noToolLeft is what makes the wait mean something there.
    EXPECT_TRUE(testing::waitFor(
        [&] { return noToolLeft() && recognitions.size() == c.recognitions && screenshots().empty(); }, 5s));
    // Deferred deletions are otherwise left to the event loop; this carries them out now, for all
    // objects.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(model->status(), c.status);
    EXPECT_EQ(recognitions.size(), c.recognitions);
    EXPECT_EQ(screenshots(), std::vector<std::string>{}) << "no screenshot is left behind";
  }
}

TEST_F(TranslateImageTest, PastesAPictureOrAnImageFileFromTheClipboard) {
  auto* clipboard = QGuiApplication::clipboard();
  clipboard->setImage(picture());
  model->pasteImage();
  EXPECT_EQ(recognitions.size(), 1u);

  const auto file = folder / "copied.png";
  ASSERT_TRUE(picture().save(QString::fromStdString(file.string())));
  // Not deleted here: the clipboard takes ownership of the data in setMimeData.
  auto* copied = new QMimeData;
  copied->setUrls({QUrl::fromLocalFile(QString::fromStdString(file.string()))});
  clipboard->setMimeData(copied);
  model->pasteImage();
  // The first recognition was never answered, and a second paste starts another all the same.
  EXPECT_EQ(recognitions.size(), 2u);

  clipboard->setText("only text");
  model->pasteImage();
  EXPECT_EQ(recognitions.size(), 2u);
  EXPECT_EQ(model->status(), L10n::t("translate.image.noneInClipboard"));
}

TEST_F(TranslateImageTest, ADropIsJudgedByItsFirstItem) {
  const auto image = folder / "dropped.png";
  const auto text = folder / "notes.txt";
  const auto pdf = folder / "paper.pdf";
  ASSERT_TRUE(picture().save(QString::fromStdString(image.string())));
  // Each stream is a temporary that closes at the end of its statement, so the file is complete
  // before the drop.
  std::ofstream(text) << "just text";
  std::ofstream(pdf) << "%PDF-1.4";
  const auto url = [](const std::filesystem::path& path) {
    return QUrl::fromLocalFile(QString::fromStdString(path.string()));
  };
  struct Case {
    const char* name;
    std::function<void(QMimeData&)> fill;
    // Whether the drop is taken, which is not the same as a picture being recognised: a text file
    // is accepted and leads to no recognition.
    bool accepted;
    std::size_t recognitions;
  };
  const Case cases[] = {
      {"an image file before a text file",
       [&](QMimeData& d) {
         d.setUrls({url(image), url(text)});
       },
       true, 1},
      {"a text file before an image file",
       [&](QMimeData& d) {
         d.setUrls({url(text), url(image)});
       },
       true, 0},
      {"a PDF file", [&](QMimeData& d) { d.setUrls({url(pdf)}); }, true, 0},
      {"a picture", [&](QMimeData& d) { d.setImageData(picture()); }, true, 1},
      {"plain text", [&](QMimeData& d) { d.setText("words"); }, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    recognitions.clear();
    QMimeData drop;
    // Filled in place, because QMimeData cannot be copied out of the table.
    c.fill(drop);
    EXPECT_EQ(model->handleDrop(drop), c.accepted);
    EXPECT_TRUE(recognitions.empty()) << "recognised on a later turn of the main queue";
    // Runs while `drop` still exists; the checks on either side show that the recognition starts
    // here and not inside handleDrop.
    queue.runPending();
    EXPECT_EQ(recognitions.size(), c.recognitions);
  }
}

}  // namespace
}  // namespace tolv::app
