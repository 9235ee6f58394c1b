/*
 * Checks which provider serves a request, which source is reported with the result and when a
 * change of source is announced. The fixture wires a router to a recording cloud, an optional
 * local recogniser, and callbacks for availability and consent that read and count through fixture
 * fields. Single images may move from the device to the cloud after consent, document pages stay
 * on the device, and translation and dictation go to the cloud. The last test runs the same
 * fallback through the real cloud provider and a loopback server.
 */
#include "TolvCore/Ai/routing_ai_provider.h"

#include <gtest/gtest.h>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Ai/cloud_ai_provider.h"
#include "TolvCore/Backend/ai_service.h"
#include "TolvCore/Engine/mvf_encoder.h"
#include "TolvCore/Translation/translation_input.h"
#include "TolvCore/tests/Ai/fake_ai_providers.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using testing::FakeCloud;
using testing::FakeKeyedOcr;
using testing::FakeOcr;
using testing::OcrCall;
using TextResult = Result<std::string, AiError>;

// Keeps both arguments of a sourced completion together, so the helpers can return them as one
// value.
struct Answer {
  TextResult result;
  AiSource source;
};

// The notification center is declared before the router, so it is destroyed after the router that
// points to it.
class RoutingAiProviderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    testing::installEdition("full");
    observer = center.addObserver(std::string(RoutingAiProvider::sourceDidChangeNotification), nullptr,
                                  [this](const platform::Notification& notification) {
                                    notices.push_back(notification.userInfo.at("source"));
                                    // The pointer is read when the notice arrives, so the check
                                    // follows whichever router the test built last.
                                    EXPECT_EQ(notification.object, router.get());
                                  });
  }
  void TearDown() override { center.removeObserver(observer); }

  // Replaces the router, which also forgets its last source; the counters and notices of the
  // fixture stay as they are. A null provider stands for a device without an OCR library.
  void route(std::shared_ptr<OcrProvider> localProvider) {
    router = std::make_unique<RoutingAiProvider>(
        cloud, std::move(localProvider),
        [this] {
          ++availabilityAsked;
          // The switches are read when the router asks, not when it is built. A test can flip
          // enabled or ready and keep the same router.
          return LocalAvailability{enabled,
                                   [this](OfflineFeature feature, std::string_view model) {
                                     EXPECT_EQ(feature, OfflineFeature::ocr);
                                     // Keeps the model names in the order asked, which shows both
                                     // the language mapping and whether the router asked at all.
                                     readyAsked.emplace_back(model);
                                     return ready;
                                   },
                                   TibetanDialect::amdo};
        },
        &center, [this](std::function<void(bool)> answer) {
          ++consentAsked;
          // Consent is answered inside the call, so a fallback to the cloud also finishes before
          // ocr returns.
          answer(consentGiven);
        });
  }
  Answer ocr(std::string_view lang) {
    std::optional<Answer> answer;
    // Naming the completion type picks the overload that reports a source; the router also has one
    // that takes a plain AiTextCompletion.
    router->ocr("jpeg", lang, RoutingAiProvider::SourcedCompletion([&](TextResult result, AiSource source) {
                  answer = Answer{std::move(result), source};
                }));
    EXPECT_TRUE(answer);
    return answer.value_or(Answer{AiError::parse(), AiSource::local});
  }
  Answer page(std::string_view lang, std::string_view fileKey) {
    std::optional<Answer> answer;
    router->ocrDocumentPage("page", lang, fileKey, [&](TextResult result, AiSource source) {
      answer = Answer{std::move(result), source};
    });
    EXPECT_TRUE(answer);
    // The substitute for a missing answer names the cloud, a source that no document page is
    // expected to report.
    return answer.value_or(Answer{AiError::parse(), AiSource::cloud});
  }

  platform::NotificationCenter center;
  platform::NotificationCenter::ObserverId observer = 0;
  std::vector<std::string> notices;
  std::shared_ptr<FakeCloud> cloud = std::make_shared<FakeCloud>();
  std::unique_ptr<RoutingAiProvider> router;
  bool enabled = true;
  bool ready = true;
  int availabilityAsked = 0;
  std::vector<std::string> readyAsked;
  // The user's answer when asked to send an image the device failed on.
  bool consentGiven = true;
  // Counts the questions, so a test can tell a refusal from never having been asked.
  int consentAsked = 0;
};

// Runs one image through each combination of switches, language and provider results. The table
// shows the order of decisions: the library, the on-device switch and the language come before the
// model is asked about, and consent comes only after the device has tried and failed.
TEST_F(RoutingAiProviderTest, RecognisesOnTheDeviceOnlyWhenItsModelIsReadyAndRetriesInTheCloudOnce) {
  const AiError deviceFailure{"设备失败", 0, std::nullopt};
  const AiError cloudFailure = AiError::fromResponse(503, "");
  struct Case {
    const char* name;
    bool withLocal;
    bool enabled;
    bool ready;
    const char* lang;
    TextResult local;
    TextResult cloud;
    AiSource source;
    TextResult expected;
    std::size_t localCalls;
    std::size_t cloudCalls;
    // Stays empty when the router rules out the device before it needs to know about a model, as
    // for "ug" or with on-device AI off.
    std::vector<std::string> readyAsked;
    // These two come last with defaults, so rows in which nobody is asked can leave them out.
    int consentAsked = 0;
    bool consentGiven = true;
  };
  // Two rows show which error survives. When the device and the cloud both fail, the caller gets
  // the cloud's error with the cloud as source. When the user keeps the image, the caller gets the
  // device's own error with the device as source. An empty result counts as an answer, so it
  // neither asks for consent nor reaches the cloud.
  const Case cases[] = {
      {"on-device AI off",
       true,
       false,
       true,
       "mvf",
       std::string("l"),
       std::string("c"),
       AiSource::cloud,
       std::string("c"),
       0,
       1,
       {}},
      {"no on-device model for the language",
       true,
       true,
       true,
       "ug",
       std::string("l"),
       std::string("c"),
       AiSource::cloud,
       std::string("c"),
       0,
       1,
       {}},
      {"model not ready",
       true,
       true,
       false,
       "mvf",
       std::string("l"),
       std::string("c"),
       AiSource::cloud,
       std::string("c"),
       0,
       1,
       {"mon_i"}},
      {"no OCR library",
       false,
       true,
       true,
       "mvf",
       std::string("l"),
       std::string("c"),
       AiSource::cloud,
       std::string("c"),
       0,
       1,
       {}},
      {"served on the device",
       true,
       true,
       true,
       "mvf",
       std::string("l"),
       std::string("c"),
       AiSource::local,
       std::string("l"),
       1,
       0,
       {"mon_i"}},
      {"device fails, the user sends it, cloud serves",
       true,
       true,
       true,
       "bo",
       deviceFailure,
       std::string("c"),
       AiSource::cloud,
       std::string("c"),
       1,
       1,
       {"tib"},
       1},
      {"device and cloud fail",
       true,
       true,
       true,
       "mn_cyrl",
       deviceFailure,
       cloudFailure,
       AiSource::cloud,
       cloudFailure,
       1,
       1,
       {"mon_o"},
       1},
      {"device fails, the user keeps the image",
       true,
       true,
       true,
       "bo",
       deviceFailure,
       std::string("c"),
       AiSource::local,
       deviceFailure,
       1,
       0,
       {"tib"},
       1,
       false},
      {"an empty region is never sent",
       true,
       true,
       true,
       "mvf",
       AiError::emptyResult(),
       std::string("c"),
       AiSource::local,
       AiError::emptyResult(),
       1,
       0,
       {"mon_i"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto local = std::make_shared<FakeOcr>();
    local->answer = c.local;
    cloud->answer = c.cloud;
    // The cloud fake and the counters belong to the fixture and outlive a case, so they are reset
    // before each one.
    cloud->calls.clear();
    readyAsked.clear();
    availabilityAsked = 0;
    consentAsked = 0;
    consentGiven = c.consentGiven;
    enabled = c.enabled;
    ready = c.ready;
    // The fake is kept even when the router gets null, so its call count can still be checked to
    // be zero.
    route(c.withLocal ? local : nullptr);

    const auto answer = ocr(c.lang);
    EXPECT_EQ(answer.source, c.source);
    // A result tests true when it holds a value; the value and the error are compared separately
    // because only one of them exists.
    if (c.expected) {
      ASSERT_TRUE(answer.result);
      EXPECT_EQ(*answer.result, *c.expected);
    } else {
      EXPECT_EQ(answer.result.error(), c.expected.error());
    }
    EXPECT_EQ(local->calls.size(), c.localCalls);
    EXPECT_EQ(cloud->calls.size(), c.cloudCalls);
    // The guard keeps back() away from an empty list when nothing was sent.
    if (c.cloudCalls > 0) {
      EXPECT_EQ(cloud->calls.back(), (OcrCall{"jpeg", c.lang, std::nullopt}));
    }
    EXPECT_EQ(readyAsked, c.readyAsked);
    // Availability is fetched once per request, even without a local provider, so one request is
    // decided on a single snapshot.
    EXPECT_EQ(availabilityAsked, 1);
    EXPECT_EQ(consentAsked, c.consentAsked);
    // The router is new for each case, so this source can only come from the request just made.
    EXPECT_EQ(router->lastSource(), c.source);
  }
}

// Follows one router through cloud, cloud, local, cloud and cloud again. Five requests give three
// notices, because a notice is sent only when the source differs from the last one.
TEST_F(RoutingAiProviderTest, AnnouncesTheFirstSourceAndEveryChange) {
  auto local = std::make_shared<FakeOcr>();
  route(local);
  // Before the first request there is no source at all, which is why even a first answer from the
  // cloud is announced.
  EXPECT_FALSE(router->lastSource());

  ocr("ug");
  ocr("ug");
  EXPECT_EQ(notices, (std::vector<std::string>{"cloud"}));
  ocr("mvf");
  EXPECT_EQ(notices, (std::vector<std::string>{"cloud", "local"}));
  // The fall-back to the cloud is announced once, as the cloud.
  local->answer = AiError::keyed("offlineAi.err.provision");
  const auto fallBack = ocr("mvf");
  EXPECT_EQ(fallBack.source, AiSource::cloud);
  EXPECT_EQ(notices, (std::vector<std::string>{"cloud", "local", "cloud"}));

  // The form without a source routes alike.
  std::optional<TextResult> plain;
  router->ocr("jpeg", "ug", AiTextCompletion([&](TextResult result) { plain = std::move(result); }));
  EXPECT_EQ(plain->value(), "cloud text");
  // The source was already the cloud after the fallback, so this request adds no notice.
  EXPECT_EQ(notices.size(), 3u);
}

// A page that the device cannot read is refused with a request for the model, whether the library
// or the model is lacking. The refusal names the device as its source but neither sets the last
// source nor sends a notice.
TEST_F(RoutingAiProviderTest, DocumentPagesAreRecognisedOnTheDeviceOnly) {
  const auto needsModel = AiError::keyed("batchOcr.needsModel");
  route(nullptr);
  auto refused = page("mvf", "file-1");
  EXPECT_EQ(refused.result.error(), needsModel);
  EXPECT_EQ(refused.source, AiSource::local);

  auto keyed = std::make_shared<FakeKeyedOcr>();
  route(keyed);
  // Changed after the router was built; it still applies, since readiness is asked for on each
  // page.
  ready = false;
  EXPECT_EQ(page("mvf", "file-1").result.error(), needsModel);
  EXPECT_FALSE(router->lastSource());
  EXPECT_TRUE(cloud->calls.empty());
  EXPECT_TRUE(notices.empty());

  ready = true;
  const auto read = page("mvf", "file-1");
  EXPECT_EQ(read.result.value(), "page text");
  // A recogniser that takes file keys receives the key of the document along with the page.
  EXPECT_EQ(keyed->calls, (std::vector<OcrCall>{{"page", "mvf", "file-1"}}));
  EXPECT_EQ(router->lastSource(), AiSource::local);

  // A device failure stays a failure: no cloud for documents.
  auto plain = std::make_shared<FakeOcr>();
  plain->answer = AiError::emptyResult();
  route(plain);
  const auto failed = page("bo", "file-2");
  EXPECT_EQ(failed.result.error(), AiError::emptyResult());
  EXPECT_EQ(failed.source, AiSource::local);
  // FakeOcr has no form with a key, so the router calls the plain one and the file key is left
  // out.
  EXPECT_EQ(plain->calls, (std::vector<OcrCall>{{"page", "bo", std::nullopt}}));
  EXPECT_TRUE(cloud->calls.empty());
}

// Sends one text with legacy code points and one without, and compares what reaches the cloud. The
// language codes pass through unchanged, "auto" included.
TEST_F(RoutingAiProviderTest, TranslatesInTheCloudWithLegacyMongolianConvertedAndControlsStripped) {
  route(std::make_shared<FakeOcr>());
  const std::string legacy = "\uE234\uE2F1 ok";
  const std::string clean = "\u182E\u180B\u1823 \uE350";
  for (const auto& text : {legacy, clean}) {
    std::optional<Answer> answer;
    router->translate(text, "auto", "zh",
                      RoutingAiProvider::SourcedCompletion([&](TextResult result, AiSource source) {
                        answer = Answer{std::move(result), source};
                      }));
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->source, AiSource::cloud);
  }
  ASSERT_EQ(cloud->translations.size(), 2u);
  // The expected text is built with the same two steps, conversion first and stripping second, so
  // this test checks that the router applies them and not what the encoder produces.
  const auto converted = TranslationInput::stripMongolianFormatControls(MvfEncoder::toUnicode(legacy));
  // Without this check, a conversion that changed nothing would let the next comparison pass for
  // the raw text.
  EXPECT_NE(converted, legacy);
  EXPECT_EQ(cloud->translations[0], (FakeCloud::Translation{converted, "auto", "zh"}));
  // U+E350 is past the legacy range: only the selector goes.
  EXPECT_EQ(cloud->translations[1], (FakeCloud::Translation{"\u182E\u1823 \uE350", "auto", "zh"}));
  // Both translations came from the cloud, so only the first one is announced.
  EXPECT_EQ(notices, (std::vector<std::string>{"cloud"}));
}

TEST_F(RoutingAiProviderTest, DictationIsAnnouncedAsTheCloudBeforeItsStreamExists) {
  route(std::make_shared<FakeOcr>());
  // Makes the device the last source, so that the switch to the cloud shows up as a second notice.
  ocr("mvf");
  // Runs inside startAsr, so these checks see the router's state before the stream is returned.
  cloud->onStartAsr = [&] {
    EXPECT_EQ(router->lastSource(), AiSource::cloud);
    EXPECT_EQ(notices, (std::vector<std::string>{"local", "cloud"}));
  };
  EXPECT_NE(router->startAsr("zh", [](AsrStreamEvent) {}), nullptr);
  // Shows that the cloud was really reached, and with it the hook that holds the checks above.
  EXPECT_EQ(cloud->dictations, (std::vector<std::string>{"zh"}));
}

TEST(AiRouting, NothingAvailableAsksNoModel) {
  testing::installEdition("full");
  const auto none = LocalAvailability::none();
  EXPECT_FALSE(none.enabled);
  EXPECT_EQ(none.dialect, TibetanDialect::weizang);
  // The readiness function can be called even when nothing is available; it answers false.
  EXPECT_FALSE(none.modelReady(OfflineFeature::ocr, "mon_i"));
  for (const auto* lang : {"mvf", "mn_cyrl", "bo", "ug", "zh"}) {
    EXPECT_FALSE(AiRouting::canServeLocally(lang, none));
  }
  // With every model reported ready, the language alone decides: "bo" can be served on the device,
  // "zh" cannot.
  const LocalAvailability all{true, [](OfflineFeature, std::string_view) { return true; },
                              TibetanDialect::kham};
  EXPECT_TRUE(AiRouting::canServeLocally("bo", all));
  EXPECT_FALSE(AiRouting::canServeLocally("zh", all));
}

// The cloud provider over the AI service and a loopback server: a failed
// on-device recognition is answered by the service.
TEST(RoutingOverTheService, FallsBackToTheServicesOcr) {
  testing::installEdition("full");
  testing::LoopbackServer server;
  testing::MemorySession session;
  // Settles the session as signed out; the OCR request below still reaches the server.
  session.signOut();
  testing::LoopbackClient loop(server, session.store);
  AiService service(loop.client);
  server.reply = [](const testing::LoopbackServer::Request&) {
    return testing::LoopbackServer::Reply{200, R"({"text":"ᠰᠠᠶᠢᠨ"})"};
  };
  auto local = std::make_shared<FakeOcr>();
  // The device's failure starts the fallback; the consent callback given to the router below
  // always agrees.
  local->answer = AiError::keyed("offlineAi.err.unsupported");
  auto cloud = std::make_shared<CloudAiProvider>(service, [](std::string_view, AiProvider::AsrEventHandler) {
    return std::make_shared<testing::FakeAsrStream>();
  });
  platform::NotificationCenter center;
  // Atomic, so the observer may count on a different thread from the one that reads the total.
  std::atomic<int> notices = 0;
  center.addObserver(std::string(RoutingAiProvider::sourceDidChangeNotification), nullptr,
                     [&](const platform::Notification& notification) {
                       EXPECT_EQ(notification.userInfo.at("source"), "cloud");
                       ++notices;
                     });
  RoutingAiProvider router(
      cloud, local,
      [] {
        return LocalAvailability{true, [](OfflineFeature, std::string_view) { return true; }};
      },
      &center, [](std::function<void(bool)> answer) { answer(true); });

  // The reply comes back through the HTTP client, so the result is handed over and not read from a
  // local as with the fakes.
  testing::Handover<Answer> received;
  router.ocr("\xff\xd8", "mvf",
             RoutingAiProvider::SourcedCompletion([deliver = received.receiver()](TextResult r, AiSource s) {
               deliver(Answer{std::move(r), s});
             }));
  const auto answer = received.take();
  EXPECT_EQ(answer.source, AiSource::cloud);
  EXPECT_EQ(answer.result.value(), "ᠰᠠᠶᠢᠨ");
  EXPECT_EQ(local->calls.size(), 1u);
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].requestLine, "POST /api/v1/ai/ocr HTTP/1.1");
  // This router had no source before, so a single notice shows that the failed attempt on the
  // device was not announced.
  EXPECT_EQ(notices, 1);
}

}  // namespace
}  // namespace tolv::core
