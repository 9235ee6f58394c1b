// The application's AI provider as it is put together: the settings and the
// model store decide where recognition runs, the service answers on the
// loopback address, and dictation takes the account's token.
#include "TolvType/Offline/ai_router.h"

#include <filesystem>
#include <fstream>
#include <mutex>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QNetworkRequest>
#include <QUuid>
#include <nlohmann/json.hpp>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Backend/ai_service.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/tests/Voice/scripted_transport.h"

namespace tolv::app {
namespace {

using core::AiError;
using core::AiSource;
using core::AsrStreamEvent;
using core::testing::accountToken;
using core::testing::Handover;
using core::testing::LoopbackClient;
using core::testing::LoopbackServer;
using core::testing::MemorySession;
using core::testing::waitFor;
using TextResult = core::Result<std::string, AiError>;

struct Answer {
  TextResult result;
  AiSource source;
};

// Answers with one recognised line, or fails as the library would.
class ScriptedBackend final : public core::LocalInferenceBackend {
 public:
  void ocr(std::string_view, std::string_view sdkLang, const std::filesystem::path& resDir,
           core::AiTextCompletion completion) override {
    // Recorded before the outcome is decided, so a failing call counts as an attempt too.
    models.emplace_back(sdkLang);
    folders.push_back(resDir);
    if (!line) return completion(AiError::keyed("offlineAi.err.local"));
    // The reply is JSON with one box under "content"; the tests expect the provider to hand on its
    // "txt" alone.
    completion(
        nlohmann::json{{"content", {{{"h", 20}, {"txt", *line}, {"w", 80}, {"x", 4}, {"y", 2}}}}}.dump());
  }

  // Reset to make the device fail; an empty string is a successful reading with no text in it.
  std::optional<std::string> line = "ཀ་ཁ";
  std::vector<std::string> models;
  std::vector<std::filesystem::path> folders;
};

// Puts the real provider between a scripted device library and a loopback service, with settings
// and model store in a folder of the test's own. Members are built in the order written: `loop`
// uses `server` and `session`, and `service` uses `loop`.
class AiRouterTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installEdition("full");
    // One test compares English messages; TearDown goes back to Chinese for the tests that follow.
    core::L10n::apply(core::UiLanguage::en);
    // A random name keeps tests that run at the same time out of each other's settings and models.
    const auto name = "ai-router-" + QUuid::createUuid().toString(QUuid::Id128).toStdString();
    folder = core::testing::testFolder(name);
    paths = core::OfflinePaths(folder / "store", folder / "cache");
    settings =
        std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"), false);
    settings->set(core::SettingsKey::offlineAiEnabled, true);
    session.signIn(accountToken(3));
    // The same reply serves recognition and translation, so "cloud words" in a result shows that
    // it came from the service.
    server.reply = [](const LoopbackServer::Request&) {
      return LoopbackServer::Reply{200, R"({"text":"cloud words"})"};
    };
    // The source change notices are collected in order. The callback captures the fixture, so
    // TearDown must remove it.
    observer = center.addObserver(std::string(core::RoutingAiProvider::sourceDidChangeNotification), nullptr,
                                  [this](const platform::Notification& notification) {
                                    notices.push_back(notification.userInfo.at("source"));
                                  });
  }
  void TearDown() override {
    center.removeObserver(observer);
    core::L10n::apply(core::UiLanguage::zh);
    std::filesystem::remove_all(folder);
  }

  // Built on demand, after a test has set `paths`, `settings` and the model store. Token,
  // transport and consent go through the fixture at the time they are asked for, so changing those
  // members later still takes effect. Without the library the backend is null.
  std::shared_ptr<core::RoutingAiProvider> router(bool withLibrary = true) {
    return AiRouter::make({.service = &service,
                           .localBackend = withLibrary ? backend : nullptr,
                           .paths = paths,
                           .settings = settings,
                           .requestToken = [this] { return requestToken(); },
                           .transportFactory =
                               [this](const QNetworkRequest& request) {
                                 // The dictation test polls `requests` under the same lock while
                                 // the factory may be adding to it.
                                 std::lock_guard lock(mutex);
                                 requests.push_back(request);
                                 return transport;
                               },
                           .center = &center,
                           .uploadConsent =
                               [this](std::function<void(bool)> answer) {
                                 ++consentAsked;
                                 answer(consentGiven);
                               }});
  }
  void installModel(std::string_view model) {
    // The place where a model counts as installed: "tib" goes to cache/plain/ocr/tib. One small
    // file is enough, because the scripted backend does not read it.
    const auto dir = paths.cacheRoot() / "plain" / "ocr" / model;
    std::filesystem::create_directories(dir);
    std::ofstream(dir / "ocr_model.dat") << "weights";
  }
  Answer ocr(core::RoutingAiProvider& provider, std::string_view lang) {
    // The completion refers to `answer`, so this must not return before take has the result.
    Handover<Answer> answer;
    provider.ocr("\xff\xd8jpeg", lang,
                 core::RoutingAiProvider::SourcedCompletion([&](TextResult r, AiSource s) {
                   answer.receiver()(Answer{std::move(r), s});
                 }));
    return answer.take();
  }

  std::filesystem::path folder;
  core::OfflinePaths paths{""};
  std::shared_ptr<core::ImeSettings> settings;
  LoopbackServer server;
  MemorySession session;
  // The store asked for tokens. Separate from `session`, so a test can swap in another session
  // without touching the one `loop` uses.
  std::shared_ptr<core::AccountSessionStore> tokens = session.store;
  LoopbackClient loop{server, session.store};
  core::AiService service{loop.client};
  std::shared_ptr<ScriptedBackend> backend = std::make_shared<ScriptedBackend>();
  std::shared_ptr<testing::ScriptedTransport> transport = std::make_shared<testing::ScriptedTransport>();
  // The account store's answer unless a test says otherwise.
  AiRouter::TokenRequest requestToken = [this] { return tokens->state().requestToken(); };
  std::mutex mutex;
  std::vector<QNetworkRequest> requests;
  platform::NotificationCenter center;
  platform::NotificationCenter::ObserverId observer = 0;
  std::vector<std::string> notices;
  // The user's answer when asked to send an image the device failed on.
  bool consentGiven = true;
  int consentAsked = 0;
};

// The language decides the model: "bo" is looked up as "tib", which is installed, while "zh" finds
// no model here and goes to the service.
TEST_F(AiRouterTest, AnInstalledModelServesItsLanguageOnTheDeviceAndOtherLanguagesGoToTheService) {
  installModel("tib");
  const auto provider = router();

  const auto local = ocr(*provider, "bo");
  ASSERT_TRUE(local.result) << local.result.error().message;
  EXPECT_EQ(*local.result, "ཀ་ཁ");
  EXPECT_EQ(local.source, AiSource::local);
  EXPECT_EQ(backend->models, std::vector<std::string>{"tib"});
  EXPECT_EQ(backend->folders.at(0), folder / "cache" / "plain" / "ocr" / "tib");
  EXPECT_TRUE(server.requests.empty());

  const auto cloud = ocr(*provider, "zh");
  ASSERT_TRUE(cloud.result) << cloud.result.error().message;
  EXPECT_EQ(*cloud.result, "cloud words");
  EXPECT_EQ(cloud.source, AiSource::cloud);
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].requestLine, "POST /api/v1/ai/ocr HTTP/1.1");
  EXPECT_EQ(notices, (std::vector<std::string>{"local", "cloud"}));

  // Pages of a document are recognised like single images.
  Handover<Answer> page;
  provider->ocrDocumentPage("\xff\xd8page", "bo", "/docs/a.pdf", [&](TextResult r, AiSource s) {
    page.receiver()(Answer{std::move(r), s});
  });
  const auto paged = page.take();
  ASSERT_TRUE(paged.result);
  EXPECT_EQ(*paged.result, "ཀ་ཁ");
  EXPECT_EQ(paged.source, AiSource::local);
}

TEST_F(AiRouterTest, AFailureOnTheDeviceIsRetriedOnceByTheServiceWithOneNotice) {
  installModel("mon_i");
  backend->line.reset();
  const auto provider = router();

  const auto answer = ocr(*provider, "mvf");
  ASSERT_TRUE(answer.result);
  EXPECT_EQ(*answer.result, "cloud words");
  EXPECT_EQ(answer.source, AiSource::cloud);
  EXPECT_EQ(backend->models, std::vector<std::string>{"mon_i"});
  EXPECT_EQ(server.requests.size(), 1u);
  // The fixture says yes by default, so the one question leads to one request.
  EXPECT_EQ(consentAsked, 1);

  // A second answer from the same source is not announced again.
  ASSERT_TRUE(ocr(*provider, "mvf").result);
  // The device fails again and the service answers again; since the source is still the service,
  // no notice joins the first.
  EXPECT_EQ(server.requests.size(), 2u);
  EXPECT_EQ(notices, std::vector<std::string>{"cloud"});
}

TEST_F(AiRouterTest, AnImageTheDeviceFailedOnLeavesItOnlyWithTheUsersConsent) {
  installModel("mon_i");
  backend->line.reset();
  const auto provider = router();
  consentGiven = false;
  const auto kept = ocr(*provider, "mvf");
  ASSERT_FALSE(kept.result);
  // On refusal the caller gets the device's own error, reported as local.
  EXPECT_EQ(kept.result.error(), core::AiError::keyed("offlineAi.err.local"));
  EXPECT_EQ(kept.source, AiSource::local);
  EXPECT_EQ(consentAsked, 1);
  EXPECT_TRUE(server.requests.empty());

  // The device read the region and found no text: nothing to ask or send.
  backend->line = "";
  const auto empty = ocr(*provider, "mvf");
  // An empty reading is an error of its own and not a device failure, so the count stays at 1 and
  // nothing is sent.
  EXPECT_EQ(empty.result.error(), core::AiError::emptyResult());
  EXPECT_EQ(consentAsked, 1);
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(AiRouterTest, WithoutAUsableModelImagesGoToTheServiceAndPagesAreRefused) {
  struct Case {
    const char* name;
    bool library;
    bool enabled;
    bool installed;
  };
  // In each case exactly one of the three conditions for reading on the device is missing.
  const Case cases[] = {
      {"model missing", true, true, false},
      {"local recognition switched off", true, false, true},
      {"build without the OCR library", false, true, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Separate roots, or a model installed for one case would still be there in the next.
    paths = core::OfflinePaths(folder / c.name / "store", folder / c.name / "cache");
    if (c.installed) installModel("mon_o");
    settings->set(core::SettingsKey::offlineAiEnabled, c.enabled);
    backend->models.clear();
    notices.clear();
    server.requests.clear();
    const auto provider = router(c.library);

    Handover<Answer> page;
    provider->ocrDocumentPage("\xff\xd8page", "mn_cyrl", "/docs/b.pdf", [&](TextResult r, AiSource s) {
      page.receiver()(Answer{std::move(r), s});
    });
    const auto refused = page.take();
    // Without a model a page is refused outright, whereas the single image below goes to the
    // service: the two calls have different fallbacks.
    ASSERT_FALSE(refused.result);
    EXPECT_EQ(refused.result.error().message, core::L10n::t("batchOcr.needsModel"));
    EXPECT_TRUE(notices.empty()) << "a refused page records no source";

    const auto answer = ocr(*provider, "mn_cyrl");
    EXPECT_EQ(answer.source, AiSource::cloud);
    EXPECT_EQ(server.requests.size(), 1u);
    EXPECT_TRUE(backend->models.empty());
    EXPECT_EQ(notices, std::vector<std::string>{"cloud"});
  }
}

TEST_F(AiRouterTest, TranslationGoesToTheServiceEvenWhereRecognitionRunsOnTheDevice) {
  // This model would serve "mvf" for recognition, so the untouched backend below shows that
  // translation ignores it.
  installModel("mon_i");
  const auto provider = router();
  Handover<Answer> answer;
  provider->translate("сайн", "auto", "mvf", [&](TextResult r, AiSource s) {
    answer.receiver()(Answer{std::move(r), s});
  });
  const auto translated = answer.take();
  ASSERT_TRUE(translated.result) << translated.result.error().message;
  EXPECT_EQ(*translated.result, "cloud words");
  EXPECT_EQ(translated.source, AiSource::cloud);
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].requestLine, "POST /api/v1/ai/translate HTTP/1.1");
  EXPECT_TRUE(backend->models.empty());
  EXPECT_EQ(notices, std::vector<std::string>{"cloud"});
}

TEST_F(AiRouterTest, ATokenThatCannotBeHadIsOneErrorEventBeforeTheStreamIsReturned) {
  struct Case {
    const char* name;
    std::function<void(MemorySession&)> arrange;
    std::string message;
    int status;
  };
  // The first two cases act on the fresh session's store; the third leaves it alone and replaces
  // the whole token answer. Only the expired session carries status 401, the others 0.
  const Case cases[] = {
      {"session still being read", [](MemorySession&) {}, "Reading sign-in status…", 0},
      {"session expired", [](MemorySession& s) { s.signIn(accountToken(5, 1000.0)); },
       "Your session has expired; please sign in again", 401},
      {"reading the session failed",
       [this](MemorySession&) {
         requestToken = [] {
           return core::AccountSessionState::failed(core::accountSessionFailure("keychain locked"))
               .requestToken();
         };
       },
       core::accountSessionFailure("keychain locked").message, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    MemorySession fresh;
    c.arrange(fresh);
    tokens = fresh.store;
    const auto provider = router();
    std::vector<AsrStreamEvent> events;
    // Turns true right after startAsr returns, so the callback can tell an event delivered inside
    // the call from a later one.
    bool returned = false;
    const auto stream = provider->startAsr("bo", [&](AsrStreamEvent event) {
      EXPECT_FALSE(returned) << "the event comes before the stream";
      events.push_back(std::move(event));
    });
    returned = true;
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].kind, AsrStreamEvent::Kind::error);
    EXPECT_EQ(events[0].error.message, c.message);
    EXPECT_EQ(events[0].error.statusCode, c.status);

    const std::byte pcm[4]{};
    // The stream is still a real object after the error: audio, finish and cancel must be accepted
    // and cause neither a second event nor a connection.
    stream->send(pcm);
    stream->finish();
    stream->cancel();
    // Expected to time out: the check passes when nothing happens.
    EXPECT_FALSE(waitFor([&] { return events.size() > 1 || !requests.empty(); }, 100));
    // The service is recorded as the source although no connection was made.
    EXPECT_EQ(provider->lastSource(), AiSource::cloud);
    // Undone for the next case, since `fresh` ends with this round and the last case replaced
    // `requestToken`.
    tokens = session.store;
    requestToken = [this] { return tokens->state().requestToken(); };
  }
}

TEST_F(AiRouterTest, DictationConnectsToTheConfiguredServiceWithTheTokenOnlyWhenSignedIn) {
  // The https base address is expected to turn into a wss connection to the same host.
  settings->setApiBaseURL("https://asr.example.cn");
  const auto token = accountToken(9);
  struct Case {
    const char* name;
    std::optional<std::string> signedInWith;
  };
  const Case cases[] = {{"signed out", std::nullopt}, {"signed in", token}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    if (c.signedInWith) {
      session.signIn(*c.signedInWith);
    } else {
      session.signOut();
    }
    {
      // The block releases the lock before startAsr, whose transport factory takes it too.
      std::lock_guard lock(mutex);
      requests.clear();
    }
    // A new transport for each round, set before startAsr because the factory returns the current
    // one.
    transport = std::make_shared<testing::ScriptedTransport>();
    const auto provider = router();
    std::mutex eventsLock;
    std::vector<AsrStreamEvent> events;
    const auto stream = provider->startAsr("zh", [&](AsrStreamEvent event) {
      std::lock_guard lock(eventsLock);
      events.push_back(std::move(event));
    });
    ASSERT_TRUE(waitFor([&] {
      std::lock_guard lock(mutex);
      return !requests.empty();
    }));
    std::lock_guard lock(mutex);
    EXPECT_EQ(requests[0].url().host().toStdString(), "asr.example.cn");
    EXPECT_EQ(requests[0].url().scheme().toStdString(), "wss");
    if (c.signedInWith) {
      EXPECT_EQ(requests[0].rawHeader("Authorization").toStdString(), "Bearer " + *c.signedInWith);
    } else {
      EXPECT_FALSE(requests[0].hasRawHeader("Authorization"));
    }
    stream->cancel();
    // Taken after cancel: the event callback locks the same mutex, so holding it across the call
    // would block an event delivered from there.
    std::lock_guard eventsGuard(eventsLock);
    EXPECT_TRUE(events.empty());
  }
}

}  // namespace
}  // namespace tolv::app
