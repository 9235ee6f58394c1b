// Screen-region recognition end to end: a picture taken by the capture
// command is read on the device by the real OCR library with the installed
// model (the Chinese pack standing in for the traditional Mongolian model)
// and typed into a scripted client.
#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Backend/ai_service.h"
#include "TolvCore/Base/graphemes.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Offline/offline_paths.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvType/Ocr/screenshot_ocr.h"
#include "TolvType/Offline/ai_router.h"
#include "TolvType/Offline/local_sdk_runtime.h"
#include "TolvType/Panels/ime_result_destination.h"
#include "TolvType/tests/Controller/controller_fixture.h"
#include "TolvType/tests/Ocr/ocr_test_files.h"

namespace tolv::app::testing {
namespace {

namespace fs = std::filesystem;
using core::L10n;
using core::testing::LoopbackClient;
using core::testing::LoopbackServer;
using namespace std::chrono_literals;

const std::string kLine = "今天天气很好，我们一起去公园散步。";

// Runs the real application parts on top of the controller fixture; the loopback service stands by
// to show that nothing was sent. The fields are built in order: `loop` needs `service` and
// `session`, and `aiService` needs `loop`, so they must stay declared this way.
class ScreenshotOcrModelTest : public ControllerTest {
 protected:
  void SetUp() override {
    ControllerTest::SetUp();
    const auto store =
        core::OfflinePaths::defaultPaths().plainModelDir(core::OfflineFeature::ocr, "mon_i").value();
    fs::create_directories(store);
    // Installed for this test only, when another test has not installed it.
    if (!fs::exists(store / "ocr_mon_i_m.dat")) {
      // Recorded only when this test makes the link, so TearDown leaves a pack alone that was
      // there before.
      installedPack = store / "ocr_mon_i_m.dat";
      fs::create_symlink(TOLV_TEST_OCR_PACK, installedPack);
    }
    settings->set(core::SettingsKey::offlineAiEnabled, true);
    settings->setInputLanguage(core::Language::mvf);
    // Whatever the two settings changes queued runs before the client connects.
    queue.runPending();
    id = connect(field);
    server->activate(id);
    // The service is never asked: the device reads the picture.
    service.reply = [](const LoopbackServer::Request&) { return LoopbackServer::Reply{500, "{}"}; };
  }
  void TearDown() override {
    // Removes the link itself; the pack it points to stays.
    if (!installedPack.empty()) fs::remove(installedPack);
    ControllerTest::TearDown();
  }

  fs::path installedPack;
  fs::path folder = freshFolder("screenshot-ocr-model");
  std::shared_ptr<platform::ScriptedTextField> field;
  platform::InputMethodServer::ConnectionId id = 0;
  LoopbackServer service;
  core::testing::MemorySession session;
  LoopbackClient loop{service, session.store};
  core::AiService aiService{loop.client};
  std::shared_ptr<const platform::Bundle> bundle = platform::Bundle::main();
  std::vector<std::pair<std::string, std::string>> notices;
};

TEST_F(ScreenshotOcrModelTest, AScreenshotIsReadOnTheDeviceAndTypedIntoTheClient) {
  const auto screenshot = folder / "screen.png";
  ASSERT_TRUE(textPicture({kLine}).save(QString::fromStdString(screenshot.string())));
  const auto router = AiRouter::make({.service = &aiService,
                                      .localBackend = LocalSdkRuntime::shared(),
                                      .paths = core::OfflinePaths::defaultPaths(),
                                      .settings = sharedSettings,
                                      .requestToken = [] { return std::optional<std::string>(); },
                                      .transportFactory = {},
                                      .center = nullptr});
  // Kept apart from the folder holding the source picture, so that it can be checked for leftovers
  // at the end.
  const auto temporary = freshFolder("screenshot-ocr-model-tmp");
  // The environment borrows the queue, the router and the bundle as plain pointers, so they must
  // outlive the recogniser. The router is a local declared earlier and is therefore destroyed
  // later.
  ScreenshotOcr::Environment environment;
  environment.settings = sharedSettings;
  environment.activeClient = &active;
  environment.mainQueue = &queue;
  environment.ocr = router.get();
  environment.bundle = bundle.get();
  // The recogniser adds the path it wants the capture at as the last argument, so cp acts as the
  // screenshot tool.
  environment.captureCommand = {"/bin/cp", screenshot.string()};
  environment.temporaryFolder = [temporary](std::string*) { return std::optional(temporary); };
  environment.availability = [this] {
    return AiRouter::availability(*settings, core::OfflinePaths::defaultPaths());
  };
  environment.makeDestination = [this] {
    return std::shared_ptr<ResultDestination>(ImeResultDestination::make(active, false));
  };
  environment.postUserNotification = [this](const std::string& title, const std::string& body) {
    notices.emplace_back(title, body);
  };
  ScreenshotOcr recogniser(std::move(environment));

  recogniser.captureAndRecognize();
  // waitFor runs Qt's events alone, so the condition has to run the scripted main queue itself;
  // without that, work queued there would stay undone and the recogniser could seem to run until
  // the limit.
  ASSERT_TRUE(waitFor(
      [&] {
        queue.runPending();
        return !recogniser.running();
      },
      120s));

  const std::string typed = field->text();
  // The line has 17 characters: one wrong character scores 16/17, about 0.94, and passes; two
  // score 15/17, about 0.88, and fail.
  EXPECT_GE(characterAccuracy(kLine, typed), 0.9) << typed;
  ASSERT_FALSE(notices.empty());
  // The count is taken from what was typed, so a tolerated misreading does not fail the notice as
  // well.
  EXPECT_EQ(notices.back(), std::pair(L10n::t("menu.ocr"),
                                      L10n::t("ocr.inserted", std::to_string(core::characterCount(typed)))));
  EXPECT_TRUE(service.requests.empty()) << "recognised on the device";
  EXPECT_EQ(fileNames(temporary), std::vector<std::string>{}) << "the capture is removed";
}

}  // namespace
}  // namespace tolv::app::testing
