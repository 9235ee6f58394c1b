// The client-configuration syncer against a server on the loopback address,
// with its main queue and clock run by hand.
#include "TolvCore/Backend/client_config_syncer.h"

#include <gtest/gtest.h>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using namespace std::chrono_literals;
using testing::Handover;
using testing::LoopbackServer;
using testing::waitFor;
using Reply = LoopbackServer::Reply;
using Outcome = Result<bool, ClientConfigSyncer::Failure>;

// The smallest body the syncer accepts: config(3) gives {"schema":1,"config_version":3}.
Reply config(std::int64_t version) {
  return {200, R"({"schema":1,"config_version":)" + std::to_string(version) + "}"};
}

// Runs the syncer with a hand-driven queue that is also its clock. Time stands still unless a test
// calls advance(), and work posted to the main queue waits until a test runs it.
class ClientConfigSyncerTest : public testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    // Ends in a slash on purpose, while baseAddress() is used without one elsewhere; the request
    // path and the stored origin must come out the same for both forms.
    base = server.baseAddress() + "/";
    server.reply = [](const LoopbackServer::Request&) { return config(3); };
    ClientConfigSyncer::Environment environment;
    // The deleter does nothing because the fixture keeps ownership of the settings. The syncer
    // must therefore not outlive them.
    environment.settings = std::shared_ptr<ImeSettings>(settings.get(), [](ImeSettings*) {});
    environment.baseURL = [this] {
      // Locked because a reply handler may change the address while a request is under way.
      std::lock_guard guard(baseLock);
      return base;
    };
    environment.mainQueue = &mainQueue;
    // Taken from the same scheduler as the timers, so one advance(60s) moves both the refresh
    // timer and the spacing between attempts.
    environment.now = [this] { return std::chrono::steady_clock::time_point(mainQueue.now()); };
    syncer = ClientConfigSyncer::make(std::move(environment));
  }
  void TearDown() override {
    // Before the base class's tear-down, since the syncer holds a pointer to the settings that
    // does not keep them alive.
    syncer.reset();
    SettingsTest::TearDown();
  }

  // Refreshes and runs the main queue until the outcome comes.
  Outcome refresh(bool force) {
    Handover<Outcome> received;
    syncer->refresh(force, received.receiver());
    EXPECT_TRUE(waitFor([&] {
      // Running the queue inside the wait is what lets the reply be handled; merely waiting would
      // never deliver the outcome.
      mainQueue.runPending();
      return received.arrived();
    }));
    return received.take();
  }
  // The outcome of a refresh that must be decided before it returns.
  Outcome refreshAtOnce(bool force) {
    // Does not run the main queue, so an outcome that needed a posted task would not have arrived
    // and the check would fail.
    Handover<Outcome> received;
    syncer->refresh(force, received.receiver());
    EXPECT_TRUE(received.arrived());
    return received.take();
  }
  std::optional<std::int64_t> storedVersion(const std::string& origin) const {
    const auto stored = settings->clientConfig().snapshot(origin);
    // Absent both when nothing was stored and when the record belongs to another origin.
    if (!stored) return std::nullopt;
    return stored->configVersion;
  }
  long announcements() const {
    // Counts over the whole test, so the expected numbers are running totals and not the change
    // since the last check.
    return std::ranges::count(postedKeys(), std::string(ClientConfigSyncer::changeKey));
  }
  void setBase(std::string address) {
    std::lock_guard guard(baseLock);
    base = std::move(address);
  }

  LoopbackServer server;
  std::mutex baseLock;
  std::string base;
  platform::ManualScheduler mainQueue;
  std::shared_ptr<ClientConfigSyncer> syncer;
};

TEST_F(ClientConfigSyncerTest, KeepsANewerConfigurationPerOriginAndAnnouncesIt) {
  const auto origin = server.baseAddress();
  server.reply = [](const LoopbackServer::Request&) {
    return Reply{200, R"({"schema":1,"config_version":3,"features":{"x":true}})"};
  };
  const auto first = refresh(false);
  ASSERT_TRUE(first);
  // True means that a newer configuration was kept; a successful outcome of false means that
  // nothing was.
  EXPECT_TRUE(*first);
  EXPECT_EQ(storedVersion(origin), 3);
  EXPECT_EQ(announcements(), 1);
  const auto& request = server.requests.front();
  EXPECT_EQ(request.requestLine, "GET /api/v1/client-config HTTP/1.1");
  EXPECT_EQ(request.headers.count("authorization"), 0u);
  EXPECT_TRUE(request.headers.contains("x-tolv-ui-language"));

  server.reply = [](const LoopbackServer::Request&) { return config(3); };
  // Forced, because the clock has not moved and an unforced refresh would stop at the spacing.
  // Version 3 equals the stored one, so it is not newer and is not announced.
  EXPECT_FALSE(*refresh(true));
  EXPECT_EQ(announcements(), 1);
  server.reply = [](const LoopbackServer::Request&) { return config(4); };
  EXPECT_TRUE(*refresh(true));
  // Asking with a trailing slash finds the same record.
  EXPECT_EQ(storedVersion(origin + "/"), 4);
  EXPECT_EQ(announcements(), 2);

  // Another origin replaces the record whatever its version.
  setBase("http://localhost:" + origin.substr(origin.rfind(':') + 1));
  server.reply = [](const LoopbackServer::Request&) { return config(1); };
  EXPECT_TRUE(*refresh(true));
  // Just one record is held, so the former origin no longer finds its own.
  EXPECT_EQ(storedVersion(origin), std::nullopt);
  EXPECT_EQ(storedVersion("http://localhost:" + origin.substr(origin.rfind(':') + 1)), 1);
}

TEST_F(ClientConfigSyncerTest, ARefreshWithoutCompletionStillKeepsTheConfiguration) {
  syncer->refresh(false, nullptr);
  EXPECT_TRUE(waitFor([&] {
    mainQueue.runPending();
    return storedVersion(server.baseAddress()).has_value();
  }));
  EXPECT_EQ(announcements(), 1);
  // Answered at once, with nobody to answer.
  syncer->refresh(false, nullptr);
  // Makes the next call take the refusal path, which must cope with a null completion as well.
  settings->set(SettingsKey::offlineMode, true);
  syncer->refresh(true, nullptr);
}

TEST_F(ClientConfigSyncerTest, SpacesAttemptsAMinuteApartUnlessForcedAndRunsOneAtATime) {
  EXPECT_TRUE(*refresh(false));
  mainQueue.advance(10s);
  // Ten seconds after the first attempt is within the minute: the answer is a plain false, not an
  // error, and no request is sent.
  EXPECT_FALSE(*refreshAtOnce(false));
  EXPECT_EQ(server.requests.size(), 1u);

  server.reply = [](const LoopbackServer::Request&) { return Reply{200, config(5).body, {}, 300}; };
  Handover<Outcome> running;
  syncer->refresh(true, running.receiver());
  // The forced refresh above is still running, and force lifts the spacing but not the rule of one
  // at a time. This call is answered false at once and adds no request.
  EXPECT_FALSE(*refreshAtOnce(true));
  ASSERT_TRUE(waitFor([&] {
    mainQueue.runPending();
    return running.arrived();
  }));
  EXPECT_TRUE(*running.take());
  EXPECT_EQ(server.requests.size(), 2u);

  // Failed attempts count for the spacing too.
  server.reply = [](const LoopbackServer::Request&) { return Reply{503, ""}; };
  mainQueue.advance(60s);
  // The clock reads 70s here, 60s after the forced attempt at 10s, so this one goes out and fails.
  // Counted from it, 129s is still too early and 130s is allowed.
  EXPECT_EQ(std::get<AiError>(refresh(false).error()), AiError::fromResponse(503, ""));
  mainQueue.advance(59s);
  EXPECT_FALSE(*refreshAtOnce(false));
  mainQueue.advance(1s);
  server.reply = [](const LoopbackServer::Request&) { return config(6); };
  EXPECT_TRUE(*refresh(false));
  // The requests went out at 0s, 10s, 70s and 130s.
  EXPECT_EQ(server.requests.size(), 4u);
}

TEST_F(ClientConfigSyncerTest, RefusesConfigurationsItCannotUseAndKeepsTheRecord) {
  // Stores version 3 first. The cases that carry version 9 would replace it if they were accepted,
  // so the unchanged 3 at the end shows that they were refused.
  ASSERT_TRUE(*refresh(true));
  struct Case {
    const char* name;
    std::string body;
    ClientConfigError::Kind kind;
  };
  // About 200 KB: a reply any client may be sent, read at launch and every
  // few minutes.
  const std::string deep = std::string(100'000, '[') + std::string(100'000, ']');
  // A readable object with an unacceptable schema or version is invalidConfig; a missing or
  // mistyped field, or a body of the wrong shape, is decoding. The nested arrays sit in a field
  // the syncer has no need of, and must still end as an ordinary error instead of exhausting the
  // stack.
  const Case cases[] = {
      {"another schema", R"({"schema":2,"config_version":9})", ClientConfigError::Kind::invalidConfig},
      {"negative version", R"({"schema":1,"config_version":-1})", ClientConfigError::Kind::invalidConfig},
      {"no version", R"({"schema":1})", ClientConfigError::Kind::decoding},
      {"version a string", R"({"schema":1,"config_version":"9"})", ClientConfigError::Kind::decoding},
      {"not an object", "[1]", ClientConfigError::Kind::decoding},
      {"arrays nested 100,000 deep", R"({"schema":1,"config_version":9,"extra":)" + deep + "}",
       ClientConfigError::Kind::decoding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply = [&](const LoopbackServer::Request&) { return Reply{200, c.body}; };
    // Forced, since the clock stands still and the spacing would otherwise answer false without a
    // request.
    const auto outcome = refresh(true);
    ASSERT_FALSE(outcome);
    EXPECT_EQ(std::get<ClientConfigError>(outcome.error()).kind, c.kind);
  }
  EXPECT_EQ(storedVersion(server.baseAddress()), 3);
  // The one announcement is from the first refresh.
  EXPECT_EQ(announcements(), 1);
}

TEST_F(ClientConfigSyncerTest, OfflineModeAndChangesDuringTheRequestKeepNothing) {
  settings->set(SettingsKey::offlineMode, true);
  // Offline mode is reported as an error before anything is sent, unlike the false that a dropped
  // reply gives below.
  EXPECT_EQ(std::get<AiError>(refreshAtOnce(false).error()), AiError::keyed("offline.blocked"));
  EXPECT_TRUE(server.requests.empty());

  // Going offline while the request runs drops the reply.
  settings->set(SettingsKey::offlineMode, false);
  server.reply = [this](const LoopbackServer::Request&) {
    settings->set(SettingsKey::offlineMode, true);
    return config(3);
  };
  EXPECT_FALSE(*refresh(false));
  EXPECT_EQ(storedVersion(server.baseAddress()), std::nullopt);

  // So does a switch to another service; the attempt is over either way.
  settings->set(SettingsKey::offlineMode, false);
  server.reply = [this](const LoopbackServer::Request&) {
    setBase("http://localhost:1");
    return config(3);
  };
  // Forced because the attempt just made counts for the spacing although its reply was dropped.
  EXPECT_FALSE(*refresh(true));
  EXPECT_EQ(storedVersion(server.baseAddress()), std::nullopt);
  EXPECT_EQ(announcements(), 0);
  // Both requests did reach the server, so it was the replies that were dropped.
  EXPECT_EQ(server.requests.size(), 2u);
}

TEST_F(ClientConfigSyncerTest, StartsOnceThenRefreshesEveryFiveMinutesAndOnTheSettingsThatMatter) {
  // Every reply is newer, so every finished attempt is announced.
  std::int64_t served = 0;
  server.reply = [&](const LoopbackServer::Request&) { return config(++served); };
  syncer->start();
  // The second start must add neither a request nor a timer.
  syncer->start();
  ASSERT_TRUE(waitFor([&] {
    mainQueue.runPending();
    return announcements() == 1;
  }));
  EXPECT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(mainQueue.pendingCount(), 1u);  // one timer

  // The requests made once `action` and what it started are over.
  const auto requestsAfter = [&](auto action, std::size_t expected) {
    action();
    // The result is ignored on purpose. When no request should come, the caller asks for one more
    // than it expects, the wait runs out, and the count returned shows that nothing was sent.
    waitFor(
        [&] {
          mainQueue.runPending();
          // Each reply has a higher version than the last, so equal counts mean that each request
          // made so far has been answered and kept. Otherwise the next action could meet a refresh
          // still running and be turned away.
          return server.requests.size() >= expected &&
                 announcements() == static_cast<long>(server.requests.size());
        },
        500);
    return server.requests.size();
  };
  // One second short of five minutes sends nothing; the next second completes the 300 and sends
  // the second request.
  EXPECT_EQ(requestsAfter([&] { mainQueue.advance(299s); }, 2), 1u);
  EXPECT_EQ(requestsAfter([&] { mainQueue.advance(1s); }, 2), 2u);
  EXPECT_EQ(requestsAfter([&] { mainQueue.advance(300s); }, 3), 3u);
  // Forced by the settings that name the service; within the minute too.
  EXPECT_EQ(requestsAfter([&] { settings->setApiBaseURL("https://api.example.com"); }, 4), 4u);
  // A setting unrelated to the service: a fifth request is waited for and the count stays at 4.
  EXPECT_EQ(requestsAfter([&] { settings->set(SettingsKey::zhTraditional, true); }, 5), 4u);
  // The fixture's own baseURL callback ignores the settings, so these requests still arrive at the
  // loopback server.
  EXPECT_EQ(requestsAfter([&] { settings->resetToDefaults(); }, 5), 5u);
  // The refreshes forced by settings have not added a second timer.
  EXPECT_EQ(mainQueue.pendingCount(), 1u);
}

TEST_F(ClientConfigSyncerTest, AReplyForASyncerThatIsGoneIsDropped) {
  Handover<Outcome> received;
  syncer->refresh(false, received.receiver());
  // start() was not called, so there is no timer and the pending task is the reply. It is left
  // unrun until the syncer is gone.
  ASSERT_TRUE(waitFor([&] { return mainQueue.pendingCount() > 0; }));
  syncer.reset();
  mainQueue.runPending();
  // The queued task finds no syncer, and so neither calls the completion nor stores anything.
  EXPECT_FALSE(received.arrived());
  EXPECT_EQ(storedVersion(server.baseAddress()), std::nullopt);
}

}  // namespace
}  // namespace tolv::core
