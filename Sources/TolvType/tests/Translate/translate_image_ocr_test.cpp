// Image translation end to end: a picture taken by the capture command is
// recognised on the device by the real OCR library with the installed model
// (the Chinese pack standing in for the traditional Mongolian model), and its
// text goes to the translation service on the loopback address; the model
// ends with the service's translation.
#include <chrono>
#include <filesystem>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "Platform/folders.h"
#include "Platform/notification_center.h"
#include "Platform/user_defaults.h"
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

const std::string kLine = "今天天气很好，我们一起去公园散步。";
const std::string kTranslation = "The weather is fine today; let us walk in the park.";

TEST(TranslateImageOcr, AScreenshotIsRecognisedOnTheDeviceAndTranslatedByTheService) {
  core::testing::installBuildBundle();
  const auto store =
      core::OfflinePaths::defaultPaths().plainModelDir(core::OfflineFeature::ocr, "mon_i").value();
  fs::create_directories(store);
  // Installed for this test only, when the batch test has not installed it.
  struct Installed {
    fs::path pack;
    ~Installed() {
      if (!pack.empty()) fs::remove(pack);
    }
  } installed;
  if (!fs::exists(store / "ocr_mon_i_m.dat")) {
    installed.pack = store / "ocr_mon_i_m.dat";
    fs::create_symlink(TOLV_TEST_OCR_PACK, installed.pack);
  }

  const auto folder = testing::freshFolder("translate-image");
  platform::NotificationCenter center;
  auto settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"),
                                                      true, &center);
  settings->set(core::SettingsKey::offlineAiEnabled, true);
  settings->setInputLanguage(core::Language::mvf);

  LoopbackServer server;
  server.reply = [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, nlohmann::json{{"text", kTranslation}}.dump()};
  };
  core::testing::MemorySession session;
  const auto identity = session.signIn(core::testing::accountToken(7));
  LoopbackClient loop{server, session.store};
  core::AiService service(loop.client);
  const auto router = AiRouter::make({.service = &service,
                                      .localBackend = LocalSdkRuntime::shared(),
                                      .paths = core::OfflinePaths::defaultPaths(),
                                      .settings = settings,
                                      .requestToken = [] { return std::optional<std::string>(); },
                                      .transportFactory = {},
                                      .center = &center});

  const auto screenshot = folder / "screen.png";
  ASSERT_TRUE(testing::textPicture({kLine}).save(QString::fromStdString(screenshot.string())));
  TranslateModel model(
      [identity] { return core::AccountSessionState::signedIn(identity); },
      {.center = &center,
       .settings = settings,
       .historyFile = folder / TranslateHistoryStore::fileName,
       .captureCommand = {"/bin/cp", screenshot.string()},
       .translate =
           [router](std::string text, std::string from, std::string to,
                    TranslateModel::SourcedCompletion done) {
             router->translate(text, from, to, std::move(done));
           },
       .ocr = [router](
                  std::string jpeg, std::string lang,
                  TranslateModel::SourcedCompletion done) { router->ocr(jpeg, lang, std::move(done)); }});

  model.captureScreenshot();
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
  EXPECT_EQ(body["text"], model.input());
  EXPECT_EQ(body["source"], core::LangCodes::mtCode("mvf"));
  EXPECT_EQ(body["target"], core::LangCodes::mtCode("zh"));

  ASSERT_EQ(model.history().size(), 1u);
  EXPECT_EQ(model.history()[0].output, kTranslation);
  EXPECT_EQ(TranslateHistoryStore::load(folder / TranslateHistoryStore::fileName), model.history());
  EXPECT_EQ(testing::fileNames(platform::Folders::temporary().value()), std::vector<std::string>{})
      << "the screenshot is removed";
}

}  // namespace
}  // namespace tolv::app
