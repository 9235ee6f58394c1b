// Image and PDF translation end to end: a picture taken by the capture
// command, or the pages of a PDF document, are recognised on the device by the
// real OCR library with the installed model (the Chinese pack standing in for
// the traditional Mongolian model), and their text goes to the translation
// service on the loopback address; the model ends with the service's
// translation.
#include <chrono>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Backend/ai_service.h"
#include "TolvCore/Offline/offline_paths.h"
#include "TolvCore/Service/lang_codes.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Offline/ai_router.h"
#include "TolvType/Offline/local_sdk_runtime.h"
#include "TolvType/Translate/translate_history_store.h"
#include "TolvType/Translate/translate_model.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using core::testing::LoopbackClient;
using core::testing::LoopbackServer;

// Drawn into the screenshot and the first PDF page. Results are compared with it by character
// accuracy, because real recognition may misread a character.
const std::string kLine = "今天天气很好，我们一起去公园散步。";
const std::string kTranslation = "The weather is fine today; let us walk in the park.";

// The model's service functions forward to a real router, which can use the on-device runtime or
// the service client. That client talks to the loopback server, so `server.requests` shows exactly
// what would have left the device.
class TranslateOcrTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    // The router below is built from the same default paths, so a pack linked here is where it
    // looks for the model.
    const auto store =
        core::OfflinePaths::defaultPaths().plainModelDir(core::OfflineFeature::ocr, "mon_i").value();
    fs::create_directories(store);
    // Installed for this test only, when the batch test has not installed it.
    if (!fs::exists(store / "ocr_mon_i_m.dat")) {
      // Remembered only when this test makes the link, so that TearDown leaves a pack alone that
      // was there before.
      installedPack = store / "ocr_mon_i_m.dat";
      fs::create_symlink(TOLV_TEST_OCR_PACK, installedPack);
    }
    settings->set(core::SettingsKey::offlineAiEnabled, true);
    // Neither test sets a source language; recognition takes mvf from this setting, and the source
    // ends pinned to it.
    settings->setInputLanguage(core::Language::mvf);
    // The reply is the same whatever is sent, so the translated text alone proves nothing about
    // the request; the tests check the request bodies as well.
    server.reply = [](const LoopbackServer::Request&) {
      return LoopbackServer::Reply{200, nlohmann::json{{"text", kTranslation}}.dump()};
    };
  }

  void TearDown() override {
    // Removes the link, not the pack it points to.
    if (!installedPack.empty()) fs::remove(installedPack);
  }

  // The PDF test passes no capture command because it takes no screenshot. No main queue is given
  // either, so the tests wait in real time instead of advancing a manual clock. The functions hold
  // the router by shared pointer, but the router still points to the fixture's `service` and
  // `center`.
  std::unique_ptr<TranslateModel> makeModel(platform::ScreenCapture::Command captureCommand = {}) {
    return std::make_unique<TranslateModel>(
        [identity = identity] { return core::AccountSessionState::signedIn(identity); },
        TranslateModel::Environment{
            .center = &center,
            .settings = settings,
            .historyFile = folder / TranslateHistoryStore::fileName,
            .captureCommand = std::move(captureCommand),
            .translate =
                [router = router](std::string text, std::string from, std::string to,
                                  TranslateModel::SourcedCompletion done) {
                  router->translate(text, from, to, std::move(done));
                },
            .ocr = [router = router](
                       std::string jpeg, std::string lang,
                       TranslateModel::SourcedCompletion done) { router->ocr(jpeg, lang, std::move(done)); },
            .documentOcr =
                [router = router](std::string jpeg, std::string lang, std::string fileKey,
                                  TranslateModel::SourcedCompletion done) {
                  router->ocrDocumentPage(jpeg, lang, fileKey, std::move(done));
                },
            .startAsr = {},
        });
  }

  // Empty unless this test made the link.
  fs::path installedPack;
  // The fields from here on are initialised in this order and build on one another: settings need
  // the folder and the centre, the client needs the server and the session, the service needs the
  // client, and the router needs the service and the settings. Moving one above what it uses would
  // hand over an object not yet constructed.
  fs::path folder = testing::freshFolder("translate-ocr");
  platform::NotificationCenter center;
  std::shared_ptr<core::ImeSettings> settings = std::make_shared<core::ImeSettings>(
      platform::UserDefaults::atFile(folder / "defaults.ini"), true, &center);
  LoopbackServer server;
  core::testing::MemorySession session;
  // Signed in on the session whose store the client uses, and also reported to the model as its
  // account, so both sides speak of the same sign-in.
  core::AccountSessionIdentity identity = session.signIn(core::testing::accountToken(7));
  LoopbackClient loop{server, session.store};
  core::AiService service{loop.client};
  std::shared_ptr<core::RoutingAiProvider> router =
      AiRouter::make({.service = &service,
                      .localBackend = LocalSdkRuntime::shared(),
                      .paths = core::OfflinePaths::defaultPaths(),
                      .settings = settings,
                      .requestToken = [] { return std::optional<std::string>(); },
                      .transportFactory = {},
                      .center = &center});
};

TEST_F(TranslateOcrTest, AScreenshotIsRecognisedOnTheDeviceAndTranslatedByTheService) {
  const auto screenshot = folder / "screen.png";
  ASSERT_TRUE(testing::textPicture({kLine}).save(QString::fromStdString(screenshot.string())));
  // The command has no destination: the model adds the path where it wants the picture, so cp
  // stands in for a screenshot tool.
  const auto owned = makeModel({"/bin/cp", screenshot.string()});
  auto& model = *owned;

  model.captureScreenshot();
  // Output appears only after both recognition and translation, so one wait covers the whole
  // chain; a timeout prints the status.
  ASSERT_TRUE(testing::waitFor([&] { return !model.output().empty(); }, 120s)) << model.status();

  EXPECT_EQ(model.output(), kTranslation);
  EXPECT_EQ(model.source(), core::AiSource::cloud);
  EXPECT_FALSE(model.image().isNull());
  EXPECT_EQ(model.mode(), TranslateModel::Mode::image);
  EXPECT_EQ(model.sourceLang(), "mvf") << "pinned to the language recognised";
  EXPECT_GE(testing::characterAccuracy(kLine, model.input()), 0.9) << model.input();

  // The picture was read on the device: the service saw only the translation.
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_NE(server.requests[0].requestLine.find(core::AiService::kTranslatePath), std::string::npos);
  const auto body = nlohmann::json::parse(server.requests[0].body);
  // Compared with the recognised input rather than kLine, since the two may differ by a misread
  // character.
  EXPECT_EQ(body["text"], model.input());
  EXPECT_EQ(body["source"], core::LangCodes::mtCode("mvf"));
  // The test sets no target; zh is what the model uses by itself here.
  EXPECT_EQ(body["target"], core::LangCodes::mtCode("zh"));

  ASSERT_EQ(model.history().size(), 1u);
  EXPECT_EQ(model.history()[0].output, kTranslation);
  EXPECT_EQ(TranslateHistoryStore::load(folder / TranslateHistoryStore::fileName), model.history());
  // This looks at the whole temporary folder, so a file left there by another test in the same
  // process would fail it too.
  EXPECT_EQ(testing::fileNames(platform::Folders::temporary().value()), std::vector<std::string>{})
      << "the screenshot is removed";
}

TEST_F(TranslateOcrTest, EveryPageOfAPdfIsRecognisedOnTheDeviceAndTranslatedByTheService) {
  // The two texts differ, so pages taken in the wrong order would show in the accuracy checks.
  const std::vector<std::string> pages = {kLine, "识别结果按照阅读顺序逐行返回。"};
  const auto file = folder / "letter.pdf";
  testing::writeTextPdf(file, {{pages[0]}, {pages[1]}});
  const auto model = makeModel();

  // Opening is enough to have the first page recognised and translated; no further call is made
  // before the wait.
  model->openPdf(file);
  ASSERT_TRUE(testing::waitFor([&] { return model->pdf() && !model->output().empty(); }, 120s))
      << model->status();
  EXPECT_EQ(model->pdf()->fileKey(), testing::sha256sum(file));
  EXPECT_EQ(model->pdf()->language(), "mvf");
  EXPECT_EQ(model->sourceLang(), "mvf") << "pinned to the document's language";
  EXPECT_GE(testing::characterAccuracy(pages[0], model->input()), 0.9) << model->input();
  EXPECT_EQ(model->output(), kTranslation);
  EXPECT_EQ(model->source(), core::AiSource::cloud);
  EXPECT_FALSE(model->image().isNull());

  model->togglePdfTranslateAll();
  ASSERT_TRUE(testing::waitFor([&] { return !model->pdf()->runningAll() && !model->busy(); }, 120s))
      << model->status();
  // Pages count from zero, so this is the second and last page: the run over all pages ends there.
  EXPECT_EQ(model->pdf()->current(), 1);
  ASSERT_TRUE(model->pdf()->page(1).has_value());
  EXPECT_GE(testing::characterAccuracy(pages[1], model->pdf()->page(1)->text), 0.9);
  EXPECT_EQ(model->pdf()->page(1)->translated, kTranslation);

  // The pages were read on the device: the service saw only their text.
  ASSERT_EQ(server.requests.size(), 2u);
  // Two requests for two pages: the run did not send the first page again, and request i carries
  // the text of page i.
  for (std::size_t i = 0; i < pages.size(); ++i) {
    EXPECT_NE(server.requests[i].requestLine.find(core::AiService::kTranslatePath), std::string::npos);
    EXPECT_EQ(nlohmann::json::parse(server.requests[i].body)["text"],
              model->pdf()->page(static_cast<int>(i))->text);
  }

  // Read before closing, because the path is needed afterwards to see that closePdf removed the
  // folder.
  const auto directory = model->pdfDirectory().value();
  EXPECT_TRUE(fs::exists(directory));
  model->closePdf();
  EXPECT_FALSE(fs::exists(directory));
}

}  // namespace
}  // namespace tolv::app
