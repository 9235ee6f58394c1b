// The sync driver against a loopback sync service and its notice websocket,
// on a manual clock, with every device's folders of its own.
#include "TolvType/Sync/sync_center.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QNetworkRequest>
#include <QUrl>
#include <QUrlQuery>
#include <QUuid>
#include <QWebSocket>
#include <nlohmann/json.hpp>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/backend_http_session.h"
#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Sync/lexicon_convergence.h"
#include "TolvType/Sync/lexicon_sync.h"
#include "TolvType/Voice/system_asr_web_socket.h"
#include "TolvType/tests/Sync/fake_sync_service.h"

namespace tolv::app {
namespace {

using core::AccountSessionIdentity;
using core::AiError;
using core::SettingsKey;
using core::SyncContracts;
using core::testing::accountToken;
using core::testing::waitFor;
using testing::FakeSyncService;
using Json = nlohmann::json;
using Reply = FakeSyncService::Reply;
using Request = FakeSyncService::Request;
using std::chrono::milliseconds;
using std::chrono::seconds;

// 2026-12-17 12:00 UTC: the clips of the service are from that morning.
constexpr double kNoon = 1797508800;

// The bearer token of a request to the service, empty without one.
std::string bearer(const Request& request) {
  // The lookup uses the lower-case header name, as the other header checks here do. "Bearer " is
  // seven characters long, so substr(7) leaves the bare token: "Bearer abc" gives "abc". A missing
  // header and another scheme both give an empty string, so a caller comparing with an empty token
  // would match requests without one.
  const auto header = request.headers.find("authorization");
  if (header == request.headers.end() || !header->second.starts_with("Bearer ")) return {};
  return header->second.substr(7);
}

// The learned-words sync as the driver sees it: what it was told, in order.
struct RecordingLexicon final : LexiconSync {
  // The recorder makes no calls back into the driver, so it has no use for the weak pointer.
  void attach(std::weak_ptr<SyncCenter>) override {}
  void activate(const AccountSessionIdentity& account) override {
    // The account id becomes part of the entry, so that a test can tell an activation for account
    // 7 from one for another account by comparing strings.
    calls.push_back("activate " + std::to_string(account.accountID()));
  }
  void converge(std::string_view langCode) override { calls.push_back("converge " + std::string(langCode)); }
  void learned(std::string_view langCode, std::int64_t count) override {
    calls.push_back("learned " + std::string(langCode) + " " + std::to_string(count));
  }
  void deactivate() override { calls.push_back("deactivate"); }
  // One list for the four recorded calls keeps their order relative to one another, which separate
  // counters would lose: a test can tell a deactivation before an activation from one after it.
  std::vector<std::string> calls;
};

// A user model reduced to words and their counts, in the engine's snapshot
// shape; a merge keeps every word with the larger count, as the engine's
// import with merging keeps what either side learned.
struct FakeUserModel {
  // The words live in an ordered map, so equal words give equal text. The language is fixed to
  // Cyrillic Mongolian, the one language merge accepts, and the format number 2 is what the upload
  // test expects in x-model-format.
  std::string snapshot() const { return Json{{"v", 2}, {"lang", "mn_cyrl"}, {"words", words}}.dump(); }
  LexiconConvergence::MergeOutcome merge(core::Language language, const std::optional<std::string>& text) {
    // Counted before anything can be refused, so a test can wait for a merge that ends in a
    // refusal. Without text nothing is imported and the local snapshot alone is returned, which is
    // what an upload over an empty cloud needs.
    ++merges;
    EXPECT_EQ(language, core::Language::mnCyrl);
    if (text) {
      // With exceptions turned off, unreadable text parses to a discarded value, which is not an
      // object and so takes the refusal path. The words are untouched in that case, and the empty
      // outcome tells the caller that there is no snapshot to upload.
      const Json parsed = Json::parse(*text, nullptr, false);
      if (refuseImport || !parsed.is_object()) return std::nullopt;
      for (const auto& [word, count] : parsed.at("words").items()) {
        // The subscript creates a missing word with count 0, so the larger count is then the
        // incoming one. With a local count of 3, an incoming 1 leaves 3 and an incoming 5 gives 5;
        // importing the same copy twice therefore changes nothing.
        words[word] = std::max(words[word], count.get<std::int64_t>());
      }
      ++imports;
    }
    return snapshot();
  }

  std::map<std::string, std::int64_t> words;
  bool refuseImport = false;
  int merges = 0;
  int imports = 0;
};

// One installation: folders, settings, phrase store, clipboard history and
// account session of its own, over the shared service and main queue. With
// `converges`, its learned words sync through a real convergence over a
// user model of its own, with defaults of its own for the watermark.
struct SyncDevice {
  // Members are initialised in the order of their declaration, not of this list. The notification
  // center must stay declared before the settings, phrases and clipboard that take its address,
  // the folder before the two files in it, and the session before the client that uses its store.
  SyncDevice(const std::string& name, FakeSyncService& service,
             std::shared_ptr<platform::UserDefaults> defaults, platform::ManualScheduler& queue,
             std::shared_ptr<core::BackendHttpSession> http, bool converges = false)
      : id("device-" + name),
        folder(
            core::testing::testFolder(name + "-" + QUuid::createUuid().toString(QUuid::Id128).toStdString())),
        settings(std::make_shared<core::ImeSettings>(std::move(defaults), true, &center)),
        phrases(folder / core::PhraseStore::fileName, &center),
        clipboard(folder / core::ClipboardHistory::fileName, &center),
        client(service.http, session.store, std::move(http)),
        service_(service) {
    SyncCenter::Environment environment;
    environment.settings = settings;
    environment.backend = client.client;
    environment.sessions = session.store;
    environment.phrases = &phrases;
    environment.clipboard = &clipboard;
    environment.dataDirectory = folder;
    environment.mainQueue = &queue;
    environment.center = &center;
    environment.deviceID = [id = id] { return id; };
    // The time is read anew at each call, so a test moves it by assigning wallClock. This clock is
    // separate from the manual queue: advancing the queue fires timers but leaves the wall time
    // where it was.
    environment.now = [this] { return wallClock.load(); };
    environment.makeSocket = [this](const QNetworkRequest& request) {
      // Recorded before the port is changed, so the list counts connection attempts, including
      // those that fail, and keeps the address the driver asked for.
      socketRequests.push_back(request);
      // The service's websocket listens on a port of its own.
      QNetworkRequest routed = request;
      QUrl url = request.url();
      // Port 0 and above replaces the service's port. A test that sets 1 gets connections that
      // fail while HTTP keeps working, because the HTTP requests do not pass through here.
      url.setPort(socketPort >= 0 ? socketPort : service_.webSocketPort());
      routed.setUrl(url);
      return std::make_shared<SystemAsrWebSocket>(routed);
    };
    environment.clipsMerged = [this] { ++merged; };
    // The driver gets either the real convergence over the fake user model or the recorder. In the
    // second case convergence stays null, so tests that read watermarks need a device built with
    // converges set.
    if (converges) {
      LexiconConvergence::Environment words;
      words.settings = settings;
      words.backend = client.client;
      words.mainQueue = &queue;
      words.now = environment.now;
      words.merge = [this](core::Language language, const std::optional<std::string>& text) {
        return model.merge(language, text);
      };
      // The device keeps its own pointer beside the one in the driver's environment, so that tests
      // can read the watermark directly.
      convergence = LexiconConvergence::make(std::move(words));
      environment.lexicon = convergence;
    } else {
      environment.lexicon = lexicon;
    }
    // The copy must be taken before the environment is moved into the driver below. It is what
    // restart builds the next driver from, with the same settings, stores and callbacks.
    environment_ = environment;
    sync = SyncCenter::make(std::move(environment));
    healthObserver = center.addObserver(std::string(SyncCenter::healthDidChangeNotification), nullptr,
                                        [this](const platform::Notification&) { ++healthPosts; });
  }
  // The order matters. The driver goes first, then the convergence, then the kept environment,
  // which holds further references to both the convergence and the backend client. Leaving out any
  // of the three would keep the client's use count above 1, and the wait below would run into its
  // time limit and fail the test.
  ~SyncDevice() {
    sync.reset();
    convergence.reset();
    environment_ = {};
    // Calls in flight report to the client's recorder: let them end first.
    EXPECT_TRUE(waitFor([this] { return client.client.use_count() == 1; }));
    // The observer captures this device, so it is taken off while the center and the counter it
    // writes to still exist.
    center.removeObserver(healthObserver);
  }

  // Signs in as `account` with a token of this device's own, and announces it
  // as the account store does.
  AccountSessionIdentity signIn(std::int64_t account = 7) {
    // The token is made from the account and the device id, so two devices of one account can be
    // told apart by the service. It is registered before the announcement, since that announcement
    // can start requests whose notices and clips need their origin device.
    token = accountToken(account, std::nullopt, id);
    service_.registerDevice(token, id);
    identity = session.signIn(token);
    center.post(std::string(core::AccountTokenStore::didChangeNotification), nullptr);
    return *identity;
  }
  void signOut() {
    // The token and identity members keep their last values, so count still finds the requests
    // made before the sign-out, and a test can still pass the old identity to the driver.
    session.signOut();
    center.post(std::string(core::AccountTokenStore::didChangeNotification), nullptr);
  }
  // The program starts again: a new driver over the same folders and settings.
  void restart() {
    // The old driver is released before its successor exists, so the two do not work on the same
    // folder and settings side by side. The environment is copied, not moved, which allows a
    // further restart. The new driver does nothing until the test calls start.
    sync.reset();
    sync = SyncCenter::make(environment_);
  }
  std::filesystem::path stateFile() const { return folder / SyncContracts::PhraseSyncState::fileName; }
  // Reads the file anew at each call, so tests check what would survive a restart and not what the
  // driver holds in memory.
  SyncContracts::PhraseSyncState state() const { return SyncContracts::PhraseSyncState::load(stateFile()); }
  // The service's requests made with this device's token.
  std::size_t count(const std::string& prefix) const {
    std::size_t mine = 0;
    // The comparison adds 1 or 0. It uses the token of the latest sign-in, so after a switch from
    // account 7 to account 8 the count begins again from zero.
    for (const auto& request : service_.requests(prefix)) mine += bearer(request) == token;
    return mine;
  }

  std::string id;
  std::filesystem::path folder;
  platform::NotificationCenter center;
  std::shared_ptr<core::ImeSettings> settings;
  core::PhraseStore phrases;
  core::ClipboardHistory clipboard;
  core::testing::MemorySession session;
  core::testing::LoopbackClient client;
  std::string token;
  std::optional<AccountSessionIdentity> identity;
  std::vector<QNetworkRequest> socketRequests;
  // Below 0: the service's websocket port.
  int socketPort = -1;
  // Feeds the driver's and the convergence's idea of the present. Tests of repeated clips and of
  // upload spacing move this value; tests of the periodic check must move both this and the queue.
  std::atomic<double> wallClock = kNoon;
  int merged = 0;
  int healthPosts = 0;
  std::shared_ptr<RecordingLexicon> lexicon = std::make_shared<RecordingLexicon>();
  FakeUserModel model;
  std::shared_ptr<LexiconConvergence> convergence;
  platform::NotificationCenter::ObserverId healthObserver = 0;
  std::shared_ptr<SyncCenter> sync;

 private:
  FakeSyncService& service_;
  SyncCenter::Environment environment_;
};

// Driver timers run on the manual queue and move when a test calls advance, whereas HTTP and
// websocket traffic takes real time and needs settle or idle. A typical step is therefore advance
// to fire a timer, settle until its effect shows, and idle before asserting that something did not
// happen.
class SyncCenterTest : public core::testing::SettingsTest {
 protected:
  // The base class comes first because it prepares the settings used below. The language is set to
  // English since some tests compare user-visible messages, and the recording log is installed
  // before any driver exists, because several waits depend on its messages.
  void SetUp() override {
    SettingsTest::SetUp();
    core::testing::installBuildBundle();
    core::L10n::apply(core::UiLanguage::en);
    core::Log::useSystemLog(log);
    settings->set(SettingsKey::syncClipboard, true);
  }
  void TearDown() override {
    // The test's answers may refer to its own variables, gone by now.
    service.override = nullptr;
    // Replies still travelling find their driver gone.
    devices.clear();
    // The condition is false throughout, so this simply spins the loop for 50 ms. Replies that
    // arrive may put work on the manual queue, which is why the queue runs afterwards, while the
    // service and the log are still there.
    waitFor([] { return false; }, 50);
    queue.runPending();
    core::Log::useSystemLog(nullptr);
    core::L10n::apply(core::UiLanguage::zh);
    SettingsTest::TearDown();
  }

  // A device over the test's user defaults, or, with `ownDefaults`, over
  // defaults of its own as another installation has.
  SyncDevice& device(const std::string& name, std::shared_ptr<core::BackendHttpSession> http = nullptr,
                     bool ownDefaults = false) {
    // Each device is allocated on its own, so a reference to a stays valid when the vector grows
    // for b. Devices over the test's shared defaults also share switches and stored cursors; tests
    // where each needs its own clip cursor or watermark must use separate defaults.
    return *devices.emplace_back(std::make_unique<SyncDevice>(
        name, service, ownDefaults ? defaultsOf(name) : defaults, queue, std::move(http)));
  }
  static std::shared_ptr<platform::UserDefaults> defaultsOf(const std::string& name) {
    return platform::UserDefaults::atFile(
        core::testing::testFolder(name + "-defaults-" +
                                  QUuid::createUuid().toString(QUuid::Id128).toStdString()) /
        "defaults.ini");
  }
  // A device whose learned words converge, signed in, started and connected.
  SyncDevice& lexiconDevice(const std::string& name,
                            std::shared_ptr<core::BackendHttpSession> http = nullptr) {
    // The defaults are new and so lack the clipboard switch that SetUp turned on in the shared
    // ones. It has to be on here, because startSynced waits for a clip pull that would otherwise
    // not come.
    auto& added = *devices.emplace_back(
        std::make_unique<SyncDevice>(name, service, defaultsOf(name), queue, std::move(http), true));
    added.settings->set(SettingsKey::syncClipboard, true);
    // Counted before the start, so the wait below asks for exactly one more connection, however
    // many earlier devices or cases have left in the service's list.
    const auto sockets = service.sockets.size();
    startSynced(added);
    waitOpen(sockets + 1);
    return added;
  }
  // The input session learned `count` items of Cyrillic Mongolian on `device`.
  void learn(SyncDevice& device, std::int64_t count, const std::string& lang = "mn_cyrl") {
    // The count travels as text, the form in which the notification carries its values. Running
    // the queue afterwards lets the driver hand the learning on before the caller makes its next
    // move.
    device.center.post(std::string(core::InputSession::learnActivityNotification), nullptr,
                       {{"lang", lang}, {"count", std::to_string(count)}});
    queue.runPending();
  }
  // The words of the service's copy of the Cyrillic Mongolian model.
  Json cloudWords() {
    // No copy reads as an empty object, so a test can compare or look up words before the first
    // upload. A stored copy that cannot be unpacked makes value() fail the test rather than look
    // empty.
    const auto copy = service.lexicons.find("mn_cyrl");
    if (copy == service.lexicons.end()) return Json::object();
    return Json::parse(core::BackupCodec::ungzip(copy->second.body).value()).at("words");
  }
  // A copy of another device under revision `rev`.
  void seedCloud(std::int64_t rev, const Json& words) {
    // The copy has the shape of the fake model's snapshot. The service's revision counter is set
    // along with it, so the next accepted upload is numbered after the seeded copy: a seed of 4 is
    // followed by 5.
    const auto body = core::BackupCodec::gzip(Json{{"v", 2}, {"lang", "mn_cyrl"}, {"words", words}}.dump());
    service.lexicons["mn_cyrl"] = {rev, body.value()};
    service.lexiconRev = rev;
  }
  // Runs the main queue and the network until `done`.
  bool settle(const std::function<bool()>& done) {
    // The queue runs before each look at the condition, so work that a network reply has just put
    // there counts in the same round. The result is false when the time limit passes first, hence
    // the assertion around nearly each call.
    return waitFor([&] {
      queue.runPending();
      return done();
    });
  }
  // Runs the main queue and the network for a while, for what must not happen.
  void idle(int ms = 150) {
    // Takes the full time in real milliseconds and leaves the manual clock alone, so timers that
    // are not yet due stay pending however long it runs.
    waitFor(
        [&] {
          queue.runPending();
          return false;
        },
        ms);
  }
  void advance(milliseconds duration) {
    queue.advance(duration);
    queue.runPending();
  }
  bool logged(const std::string& message) {
    std::lock_guard lock(log->mutex);
    return std::find(log->messages.begin(), log->messages.end(), message) != log->messages.end();
  }
  bool loggedPrefix(const std::string& prefix) {
    std::lock_guard lock(log->mutex);
    return std::any_of(log->messages.begin(), log->messages.end(),
                       [&](const std::string& message) { return message.starts_with(prefix); });
  }
  // Signs in, starts and waits for the pulls of the start-up.
  void startSynced(SyncDevice& device) {
    device.signIn();
    device.sync->start();
    // The trailing space in the devices prefix ends the path, so requests for the pairing code or
    // for one device are not counted. The counts are exact, so this suits a device signed in with
    // a fresh token, once.
    ASSERT_TRUE(settle([&] {
      return device.count("GET /api/v2/phrases") == 1 && device.count("GET /api/v1/clip") == 1 &&
             device.count("GET /api/v1/devices ") == 1;
    }));
  }
  // Waits until the service holds `sockets` sockets and the latest is open
  // on the device's end too.
  void waitOpen(std::size_t sockets) {
    // The service can list the connection before the device's end has opened, so both are
    // required. Emptying the log afterwards matters for the next call: an old connection message
    // would satisfy the second half at once and let a test send a notice too early.
    ASSERT_TRUE(settle([&] { return service.sockets.size() == sockets && logged("sync WS 已连接"); }));
    log->take();
  }

  FakeSyncService service;
  platform::ManualScheduler queue;
  std::shared_ptr<core::testing::RecordingLog> log = std::make_shared<core::testing::RecordingLog>();
  // Declared last and therefore destroyed first: the devices hold references to the service and
  // the queue above.
  std::vector<std::unique_ptr<SyncDevice>> devices;
};

TEST_F(SyncCenterTest, StartsWhatTheHealthReplyOffers) {
  auto& a = device("a");
  // Start-up asks for the health reply first and derives the rest from it. The pulls begin at
  // revision 0 and clip id 0, as nothing is stored yet.
  startSynced(a);
  EXPECT_EQ(a.sync->health(), (SyncContracts::Health{true, true, true, true, true}));
  EXPECT_GE(a.healthPosts, 1);
  EXPECT_EQ(a.count("GET /api/v1/sync/health HTTP/1.1"), 1u);
  EXPECT_EQ(a.count("GET /api/v2/phrases?since_rev=0 HTTP/1.1"), 1u);
  EXPECT_EQ(a.count("GET /api/v1/clip?after_id=0&limit=20 HTTP/1.1"), 1u);

  // The token travels in the upgrade request's header, never in the address.
  waitOpen(1);
  const QNetworkRequest& upgrade = service.sockets.front()->request;
  EXPECT_EQ(upgrade.url().path().toStdString(), "/api/v1/sync/ws");
  EXPECT_FALSE(upgrade.url().hasQuery());
  EXPECT_EQ(upgrade.rawHeader("Authorization").toStdString(), "Bearer " + a.token);
  EXPECT_EQ(upgrade.rawHeader("X-Tolv-UI-Language").toStdString(), "en");

  // A second start observes nothing twice; only sync keys, offline mode and
  // resets re-evaluate.
  a.sync->start();
  a.settings->set(SettingsKey::appTheme, core::AppTheme::pine);
  idle();
  EXPECT_EQ(a.count("GET /api/v1/sync/health"), 1u);
  a.settings->set(SettingsKey::syncClipboardPromptShown, true);
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/sync/health") == 2; }));
  idle();
  EXPECT_EQ(a.count("GET /api/v1/sync/health"), 2u);
  // The same account keeps its connection.
  EXPECT_EQ(service.sockets.size(), 1u);
}

// A notice channel is of no use without anything to be notified about. The 61 seconds reach past
// both the 30 second ping and the minute poll, so a timer started by mistake would show as a
// request, and the pending count shows that none is waiting either.
TEST_F(SyncCenterTest, AHealthReplyWithOnlyTheSocketStartsNothing) {
  service.health = {{"ws", true}};
  auto& a = device("a");
  a.signIn();
  a.sync->start();
  ASSERT_TRUE(settle([&] { return a.sync->health().has_value(); }));
  EXPECT_EQ(a.sync->health(), (SyncContracts::Health{false, false, false, false, true}));
  advance(seconds(61));
  idle();
  EXPECT_TRUE(a.socketRequests.empty());
  EXPECT_EQ(service.http.requests.size(), 1u);
  EXPECT_EQ(queue.pendingCount(), 0u);
}

TEST_F(SyncCenterTest, SigningOutClosesTheSocketAndStopsTheTimers) {
  auto& a = device("a");
  startSynced(a);
  waitOpen(1);
  // Read once the connection is open, so the start-up posts are included and the sign-out must add
  // exactly one.
  const int posts = a.healthPosts;
  a.signOut();
  ASSERT_TRUE(settle([&] { return service.sockets.front()->clientCloseCode.has_value(); }));
  EXPECT_EQ(*service.sockets.front()->clientCloseCode, SyncCenter::kGoingAway);
  EXPECT_FALSE(a.sync->health().has_value());
  EXPECT_EQ(a.healthPosts, posts + 1);
  const auto before = service.http.requests.size();
  // Two minutes would cover two polls, several pings and the first reconnect delays, so neither a
  // surviving timer nor an attempt to reopen the closed channel could stay hidden.
  advance(seconds(120));
  idle();
  EXPECT_EQ(service.http.requests.size(), before);
  EXPECT_EQ(service.sockets.size(), 1u);
}

// The edits fall at 0, 400, 800, 1200 and 1600 ms, and each restarts the three second wait. The
// upload is therefore due at 4600 ms: after 2999 ms of quiet there must be none, and the next
// millisecond releases one with all five phrases.
TEST_F(SyncCenterTest, FiveEditsWithinTwoSecondsGiveOneUploadThreeSecondsAfterTheLast) {
  auto& a = device("a");
  startSynced(a);
  std::vector<std::string> ids;
  for (int edit = 0; edit < 5; ++edit) {
    if (edit > 0) advance(milliseconds(400));
    ids.push_back(a.phrases.add("phrase " + std::to_string(edit), "p" + std::to_string(edit))->id);
    queue.runPending();
  }
  advance(milliseconds(2999));
  idle();
  EXPECT_EQ(a.count("PUT /api/v2/phrases"), 0u);
  advance(milliseconds(1));
  ASSERT_TRUE(settle([&] { return a.state().lastSynced.size() == 5; }));
  // Only a pull moves the cursor.
  EXPECT_EQ(a.state().rev, 0);

  const auto puts = service.requests("PUT /api/v2/phrases HTTP/1.1");
  ASSERT_EQ(puts.size(), 1u);
  EXPECT_EQ(puts.front().headers.at("content-type"), "application/json");
  const Json items = Json::parse(puts.front().body).at("items");
  ASSERT_EQ(items.size(), 5u);
  for (const auto& item : items) EXPECT_NE(std::find(ids.begin(), ids.end(), item.at("id")), ids.end());
  EXPECT_EQ(a.state().lastSynced.size(), 5u);

  // The service's notice of the device's own push starts no pull, and with
  // nothing changed nothing goes up again.
  advance(seconds(10));
  idle();
  EXPECT_EQ(a.count("PUT /api/v2/phrases"), 1u);
  EXPECT_EQ(a.count("GET /api/v2/phrases"), 1u);
}

TEST_F(SyncCenterTest, AnEditDuringAnUploadStaysUnsyncedUntilTheNext) {
  auto& a = device("a");
  startSynced(a);
  const auto phrase = a.phrases.add("hello", "hi");
  queue.runPending();
  bool delayed = true;
  // The first upload is answered 400 ms late, which leaves room for the edit while the reply is on
  // its way. The flag is cleared at once, so the second upload reaches the service itself.
  service.override = [&](const Request& request) -> std::optional<Reply> {
    if (!request.requestLine.starts_with("PUT") || !delayed) return std::nullopt;
    delayed = false;
    return Reply{200, R"({"rev":1})", {}, 400};
  };
  advance(seconds(3));
  ASSERT_TRUE(settle([&] { return a.count("PUT /api/v2/phrases") == 1; }));
  ASSERT_TRUE(a.phrases.update(phrase->id, "hello there", "hi"));
  queue.runPending();
  ASSERT_TRUE(settle([&] { return a.state().lastSynced.contains(phrase->id); }));
  // The state records the text that was sent, not the text the store holds when the reply arrives.
  // Recording "hello there" here would make the edit look synced, and it would not be uploaded.
  EXPECT_EQ(a.state().lastSynced.at(phrase->id).text, "hello");

  advance(seconds(3));
  ASSERT_TRUE(settle([&] { return a.count("PUT /api/v2/phrases") == 2; }));
  const Json second = Json::parse(service.requests("PUT /api/v2/phrases").back().body).at("items");
  ASSERT_EQ(second.size(), 1u);
  EXPECT_EQ(second.front().at("text"), "hello there");
  ASSERT_TRUE(settle([&] { return a.state().lastSynced.at(phrase->id).text == "hello there"; }));
}

// Each case breaks one upload and one pull in the same way, then lets the service recover. The
// broken successful replies carry revision 9 with no items, so a driver that accepted one would
// show it in its stored revision.
TEST_F(SyncCenterTest, NothingIsLostWhenTheServiceFailsTimesOutOrClosesMidBody) {
  struct Case {
    const char* name;
    Reply reply;
  };
  const Case cases[] = {
      {"server error", Reply{503, R"({"message":"busy"})"}},
      {"time-out", Reply{200, R"({"rev":9,"items":[]})", {}, 3000}},
      {"closed mid-body", Reply{200, R"({"rev":9,"items":[]})", {}, 0, 6}},
  };
  core::BackendHttpSession::Configuration limits;
  // The client gives up after 300 ms, well before the 3000 ms for which the time-out case holds
  // its reply back. The resource limit is longer, so it is the request limit that ends the call.
  limits.requestTimeout = milliseconds(300);
  limits.resourceTimeout = seconds(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The service lives through the three cases, so its phrases and revision are put back to the
    // start; otherwise a new device would receive what the last case left.
    service.phrases.clear();
    service.phraseRev = 0;
    service.override = nullptr;
    const auto sockets = service.sockets.size();
    // A device of its own per case, so that requests count per case.
    auto& a = device(std::string("a") + std::to_string(&c - cases),
                     std::make_shared<core::BackendHttpSession>(limits));
    startSynced(a);
    waitOpen(sockets + 1);

    // An upload that fails keeps the phrase unsynced.
    service.override = [&](const Request&) -> std::optional<Reply> { return c.reply; };
    const auto first = a.phrases.add("first", "");
    queue.runPending();
    advance(seconds(3));
    ASSERT_TRUE(settle([&] { return loggedPrefix("常用语推送失败:"); }));
    // Emptied here so that a later look at the log cannot be answered by this upload's failure.
    log->take();

    // A pull that fails applies nothing.
    service.phrases["remote"] = {{"id", "remote"},  {"text", "from the service"},
                                 {"shortcut", ""},  {"sort_order", 0},
                                 {"pinned", false}, {"rev", 1},
                                 {"deleted", false}};
    service.phraseRev = 1;
    // The phrase was put straight into the service's storage, which sends no notice, so the test
    // sends one. It names another device because a notice carrying this device's own id starts no
    // pull.
    service.notify({{"type", "phrases"}, {"rev", 1}, {"origin_device", "device-other"}});
    ASSERT_TRUE(settle([&] { return a.count("GET /api/v2/phrases") == 2; }));
    // In the time-out case the failure is known only after 300 ms, so the wait is twice that; the
    // other two fail as soon as the reply arrives.
    idle(c.reply.delayMs > 0 ? 600 : 150);
    EXPECT_FALSE(a.phrases.get("remote").has_value());
    // The absence of the file covers both failures: neither the upload nor the pull has recorded
    // any progress.
    EXPECT_FALSE(std::filesystem::exists(a.stateFile()));

    // Once the service answers again, the next poll brings the change and
    // the next upload sends both phrases.
    service.override = nullptr;
    // Three seconds went by for the upload, so 57 more bring the queue to the minute poll.
    advance(seconds(57));
    ASSERT_TRUE(settle([&] { return a.phrases.get("remote").has_value() && a.state().rev == 1; }));
    const auto second = a.phrases.add("second", "");
    queue.runPending();
    advance(seconds(3));
    ASSERT_TRUE(settle([&] { return a.state().lastSynced.size() == 3; }));
    EXPECT_EQ(a.state().rev, 1);
    const Json items = Json::parse(service.requests("PUT /api/v2/phrases").back().body).at("items");
    std::vector<std::string> sent;
    for (const auto& item : items) sent.push_back(item.at("id"));
    // The failed phrase goes up together with the new one, since it is still missing from the
    // synced state. The pulled phrase is not among them: it counts as synced from the moment it
    // was applied.
    EXPECT_EQ(sent, (std::vector<std::string>{second->id, first->id}));
    EXPECT_EQ(a.state().lastSynced.size(), 3u);
    // The driver of this case must be gone before the next one resets the service, or its polls
    // and uploads would mix with the new device's.
    devices.clear();
  }
}

TEST_F(SyncCenterTest, ADroppedNoticeChannelReconnectsWithGrowingDelays) {
  auto& a = device("a");
  // Set before the start, as the port is read when the connection is made.
  a.socketPort = 1;  // nothing listens: every connection fails
  startSynced(a);
  ASSERT_TRUE(settle([&] { return logged("sync WS 断开,1s 后重连(第 1 次)"); }));
  EXPECT_EQ(a.socketRequests.size(), 1u);

  // The delay doubles after each failure and stops at 60: 32 seconds would be followed by 64,
  // which is cut to 60, and the last entry shows that it stays there.
  const int delays[] = {1, 2, 4, 8, 16, 32, 60, 60};
  for (std::size_t attempt = 0; attempt + 1 < std::size(delays); ++attempt) {
    SCOPED_TRACE(attempt);
    // For the first round this advances 999 ms, and there is still one attempt. One more
    // millisecond starts the second, whose failure must announce 2 seconds. The test waits for
    // that message before moving on, because the next timer exists only after the real connection
    // has failed.
    advance(milliseconds(delays[attempt] * 1000 - 1));
    idle(30);
    EXPECT_EQ(a.socketRequests.size(), attempt + 1);
    advance(milliseconds(1));
    const std::string next = "sync WS 断开," + std::to_string(delays[attempt + 1]) + "s 后重连(第 " +
                             std::to_string(attempt + 2) + " 次)";
    ASSERT_TRUE(settle([&] { return logged(next); }));
    EXPECT_EQ(a.socketRequests.size(), attempt + 2);
  }

  // After a successful open the next failure waits 1 s again.
  a.socketPort = -1;
  // The log still holds the very first failure message, which has the same text as the one
  // expected after the reset. Without this the wait for it would pass at once.
  log->take();
  advance(seconds(60));
  waitOpen(1);
  service.sockets.front()->socket->close();
  ASSERT_TRUE(settle([&] { return logged("sync WS 断开,1s 后重连(第 1 次)"); }));
  advance(seconds(1));
  ASSERT_TRUE(settle([&] { return service.sockets.size() == 2; }));
}

// The frame is compared as text and not as parsed JSON, so added spaces or another key order would
// fail. Its 15 characters are the two braces, the colon and two quoted words of six characters
// each. The first is due 30 seconds after the channel opens.
TEST_F(SyncCenterTest, ThePingFrameIsExactlyTheServicesText) {
  auto& a = device("a");
  startSynced(a);
  waitOpen(1);
  advance(seconds(29));
  idle(50);
  EXPECT_TRUE(service.sockets.front()->messages.empty());
  advance(seconds(1));
  ASSERT_TRUE(settle([&] { return !service.sockets.front()->messages.empty(); }));
  EXPECT_EQ(service.sockets.front()->messages, (std::vector<std::string>{R"({"type":"ping"})"}));
  EXPECT_EQ(service.sockets.front()->messages.front().size(), 15u);
}

TEST_F(SyncCenterTest, NoticesFromOtherDevicesStartTheirPulls) {
  auto& a = device("a");
  startSynced(a);
  waitOpen(1);

  // These four must not cause a pull: two name this device as their origin, one is an answer to a
  // ping, and the learned-words one goes to the recorder. Their effect is checked together after
  // one wait.
  service.notify({{"type", "clip"}, {"rev", 3}, {"origin_device", a.id}});
  service.notify({{"type", "phrases"}, {"rev", 3}, {"origin_device", a.id}});
  service.notify({{"type", "pong"}});
  service.notify({{"type", "lexicon"}, {"lang", "mvf"}, {"rev", 2}});
  idle();
  EXPECT_EQ(a.count("GET /api/v1/clip"), 1u);
  EXPECT_EQ(a.count("GET /api/v2/phrases"), 1u);

  // A notice without an origin counts as coming from elsewhere, so it starts a pull, unlike the
  // one above that named this device.
  service.notify({{"type", "clip"}, {"rev", 4}});
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/clip") == 2; }));
  service.notify({{"type", "phrases"}, {"rev", 4}, {"origin_device", "device-b"}});
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v2/phrases") == 2; }));
  service.notify({{"type", "devices"}});
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/devices ") == 2; }));

  // A switch turned off stops its pulls.
  a.settings->set(SettingsKey::syncClipboard, false);
  // The new switch takes effect through a re-evaluation, which asks for the health reply again.
  // Sending the notice before that request has gone out would test the old state.
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/sync/health") == 2; }));
  service.notify({{"type", "clip"}, {"rev", 5}});
  idle();
  EXPECT_EQ(a.count("GET /api/v1/clip"), 2u);
}

// The open channel does not replace the poll, so a notice that gets lost delays a change by a
// minute at most. 59 seconds bring nothing and the sixtieth brings both pulls.
TEST_F(SyncCenterTest, TheMinutePollPullsWhileTheSocketIsOpen) {
  auto& a = device("a");
  startSynced(a);
  waitOpen(1);
  advance(seconds(59));
  idle(50);
  EXPECT_EQ(a.count("GET /api/v2/phrases"), 1u);
  advance(seconds(1));
  ASSERT_TRUE(
      settle([&] { return a.count("GET /api/v2/phrases") == 2 && a.count("GET /api/v1/clip") == 2; }));
}

TEST_F(SyncCenterTest, AReplyForAPreviousAccountChangesNothing) {
  const Json phrase = {{"id", "remote"},  {"text", "old account"}, {"shortcut", ""},
                       {"sort_order", 0}, {"pinned", false},       {"rev", 1},
                       {"deleted", false}};
  const Json clip = {
      {"id", 1}, {"device_id", "device-z"}, {"content", "old clip"}, {"created_at", "2026-12-17T10:00:00Z"}};
  auto& a = device("a");
  std::string first;
  // The first account's service holds a phrase and a clip and answers late;
  // the other account's holds nothing.
  service.override = [&](const Request& request) -> std::optional<Reply> {
    // Replies are chosen by token, so one service can play two accounts. The 500 ms keep the first
    // account's pulls on their way until after the switch.
    if (bearer(request) != first) return std::nullopt;
    if (request.requestLine.starts_with("GET /api/v2/phrases"))
      return Reply{200, Json{{"rev", 1}, {"items", Json::array({phrase})}}.dump(), {}, 500};
    if (request.requestLine.starts_with("GET /api/v1/clip"))
      return Reply{200, Json{{"items", Json::array({clip})}}.dump(), {}, 500};
    return std::nullopt;
  };
  a.signIn(7);
  first = a.token;
  a.sync->start();
  ASSERT_TRUE(
      settle([&] { return a.count("GET /api/v2/phrases") == 1 && a.count("GET /api/v1/clip") == 1; }));

  // The sign-in replaces the token that count compares with, so the count of 1 awaited next
  // belongs to the second account, not to the earlier request.
  a.signIn(8);
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v2/phrases") == 1; }));
  // Longer than the 500 ms delay, so the old replies have arrived and been discarded by the time
  // of the checks.
  idle(800);
  EXPECT_FALSE(a.phrases.get("remote").has_value());
  EXPECT_TRUE(a.clipboard.list().empty());
  EXPECT_FALSE(std::filesystem::exists(a.stateFile()));
  EXPECT_EQ(a.merged, 0);

  // A health reply for the previous account leaves the current one's alone.
  service.override = [&](const Request& request) -> std::optional<Reply> {
    if (bearer(request) == first && request.requestLine.starts_with("GET /api/v1/sync/health"))
      return Reply{200, R"({"devices":true,"ws":true})", {}, 400};
    if (request.requestLine.starts_with("GET /api/v1/sync/health")) return Reply{200, R"({"clip":true})"};
    return std::nullopt;
  };
  const auto connections = a.socketRequests.size();
  a.signIn(7);
  first = a.token;
  // Lets the driver send the health request for account 7 before account 9 takes its place. Its
  // reply comes 400 ms later, after the current account's, and would switch the channel on if it
  // were applied.
  queue.runPending();
  a.signIn(9);
  idle(700);
  EXPECT_EQ(a.sync->health(), (SyncContracts::Health{false, true, false, false, false}));
  EXPECT_EQ(a.socketRequests.size(), connections);
}

TEST_F(SyncCenterTest, ClipsGoUpOncePerTextAndComeDownFromOtherDevices) {
  service.devices = Json::array({{{"device_id", "device-b"}, {"name", "Desk"}},
                                 {{"device_id", "device-a"}, {"name", "Laptop"}, {"current", true}}});
  auto& a = device("a");
  startSynced(a);
  ASSERT_TRUE(settle([&] { return a.sync->deviceNames().size() == 2; }));

  // The limit is 5000 characters, counted as characters and not as bytes. The 5001 characters
  // ending in y are refused, whereas the 5000 Chinese characters go up although they take 15000
  // bytes in UTF-8. Text made of blanks alone is refused too, so three copies give one upload.
  const std::string full(5000, 'x');
  std::string wide;
  for (int i = 0; i < 5000; ++i) wide += "字";
  a.sync->clipboardCopied(" \n\t ");
  a.sync->clipboardCopied(full + "y");
  a.sync->clipboardCopied(wide);
  ASSERT_TRUE(settle([&] { return a.count("POST /api/v1/clip") == 1; }));
  const Json body = Json::parse(service.requests("POST /api/v1/clip").front().body);
  EXPECT_EQ(body.at("kind"), "text");
  EXPECT_EQ(body.at("content"), wide);

  // A repeated text is held back for 60 seconds, the sixtieth included. The wide text went up at 0
  // and is refused at 60. The other text goes up at 60 and again at 121, which is 61 seconds
  // later.
  a.wallClock = kNoon + 60;
  a.sync->clipboardCopied(wide);
  a.sync->clipboardCopied(full);
  ASSERT_TRUE(settle([&] { return a.count("POST /api/v1/clip") == 2; }));
  a.wallClock = kNoon + 121;
  a.sync->clipboardCopied(full);
  ASSERT_TRUE(settle([&] { return a.count("POST /api/v1/clip") == 3; }));
  idle();
  EXPECT_EQ(a.count("POST /api/v1/clip"), 3u);

  // The uploads above were stored as clips too; they are removed so that the pull sees exactly the
  // three below.
  service.clips.clear();
  for (const auto& [id, device] :
       {std::pair{1, "device-b"}, std::pair{2, "device-a"}, std::pair{3, "device-z"}}) {
    service.clips.push_back({{"id", id},
                             {"device_id", device},
                             {"content", "clip " + std::to_string(id)},
                             {"created_at", "2026-12-17T10:00:00Z"}});
  }
  a.sync->pullClipsIfEnabled();
  ASSERT_TRUE(settle([&] { return a.merged == 1; }));
  // The clip of device-a is skipped because it is this device's own. The other two take their
  // source from the device list: device-b is known as Desk, while device-z is not listed and gets
  // a general label.
  const auto entries = a.clipboard.list();
  ASSERT_EQ(entries.size(), 2u);
  std::map<std::string, std::string> sources;
  for (const auto& entry : entries) sources[entry.text] = entry.source.value_or("");
  EXPECT_EQ(sources, (std::map<std::string, std::string>{{"clip 1", "Desk"}, {"clip 3", "其他设备"}}));
  EXPECT_TRUE(a.count("GET /api/v1/clip?after_id=0&limit=20"));

  // Only this device's own clips: nothing merged, the panel left alone.
  service.clips = {
      {{"id", 9}, {"device_id", a.id}, {"content", "mine"}, {"created_at", "2026-12-17T10:00:00Z"}}};
  a.sync->pullClipsIfEnabled();
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/clip?after_id=3&limit=20") == 1; }));
  idle();
  EXPECT_EQ(a.merged, 1);
  EXPECT_EQ(a.clipboard.list().size(), 2u);
}

TEST_F(SyncCenterTest, DeviceOperations) {
  auto& a = device("a");
  startSynced(a);
  const auto account = *a.identity;

  using Devices = std::vector<SyncCenter::Device>;
  // Waits for the callback and hands back its list. The flag for the answer is separate from the
  // list's contents, so an empty list still counts as an answer.
  const auto refresh = [&] {
    std::optional<Devices> list;
    a.sync->refreshDevices(account, [&](Devices devices) { list = std::move(devices); });
    EXPECT_TRUE(settle([&] { return list.has_value(); }));
    return list.value_or(Devices{});
  };

  // The returned list keeps the duplicate row, so it has three entries, while the names are kept
  // by id and come to two. The revoked mark is the number 1, which must read as true just as a
  // boolean would.
  service.devices = Json::array({{{"device_id", "d1"}, {"name", "One"}},
                                 {{"device_id", "d1"}, {"name", "Again"}},
                                 {{"device_id", "d2"}, {"name", "Two"}, {"revoked", 1}}});
  const auto list = refresh();
  ASSERT_EQ(list.size(), 3u);
  EXPECT_TRUE(list[2].revoked);
  EXPECT_EQ(a.sync->deviceNames().size(), 2u);

  // A reply that is not a list of devices empties nothing.
  service.devices = Json{{"device_id", "d9"}};
  EXPECT_TRUE(refresh().empty());
  EXPECT_EQ(a.sync->deviceNames().size(), 2u);

  // The id is one path segment, whatever it holds.
  std::optional<SyncCenter::Result<void>> renamed;
  // The pairing code here is empty although the status is 200. The driver must report that as an
  // unreadable result and not pass on a code nobody can enter.
  service.override = [](const Request& request) -> std::optional<Reply> {
    if (request.requestLine.starts_with("PATCH") || request.requestLine.starts_with("POST /api/v1/devices"))
      return Reply{200, "{}"};
    if (request.requestLine.starts_with("GET /api/v1/devices/pairing-code"))
      return Reply{200, R"({"code":"","expires_in":300})"};
    return std::nullopt;
  };
  // Encoding turns the slash into %2F, the question mark into %3F and the equals sign into %3D.
  // Left as they are, they would end the path segment and send the request to another address with
  // a query.
  a.sync->renameDevice("../account?x=1", "书桌 \"Desk\"", account, [&](auto result) { renamed = result; });
  ASSERT_TRUE(settle([&] { return renamed.has_value(); }));
  EXPECT_TRUE(renamed->ok());
  const auto patch = service.requests("PATCH").back();
  EXPECT_EQ(patch.requestLine, "PATCH /api/v1/devices/..%2Faccount%3Fx%3D1 HTTP/1.1");
  EXPECT_EQ(patch.headers.at("content-type"), "application/json");
  EXPECT_EQ(Json::parse(patch.body), (Json{{"name", "书桌 \"Desk\""}}));

  std::optional<SyncCenter::Result<void>> revoked;
  a.sync->revokeDevice("d2", account, [&](auto result) { revoked = result; });
  ASSERT_TRUE(settle([&] { return revoked.has_value(); }));
  EXPECT_TRUE(revoked->ok());
  EXPECT_EQ(service.requests("POST /api/v1/devices").back().requestLine,
            "POST /api/v1/devices/d2/revoke HTTP/1.1");
  EXPECT_EQ(service.requests("POST /api/v1/devices").back().body, "{}");

  std::optional<SyncCenter::Result<SyncCenter::PairingCode>> code;
  a.sync->pairingCode(account, [&](auto result) { code = result; });
  ASSERT_TRUE(settle([&] { return code.has_value(); }));
  ASSERT_FALSE(code->ok());
  EXPECT_EQ(code->error().message, "Couldn't read the result; please try again");

  service.override = [](const Request& request) -> std::optional<Reply> {
    if (request.requestLine.starts_with("GET /api/v1/devices/pairing-code"))
      return Reply{200, R"({"code":"428193"})"};
    if (request.requestLine.starts_with("PATCH")) return Reply{500, R"({"message":"down"})"};
    return std::nullopt;
  };
  code.reset();
  a.sync->pairingCode(account, [&](auto result) { code = result; });
  ASSERT_TRUE(settle([&] { return code.has_value(); }));
  ASSERT_TRUE(code->ok());
  // The reply has no expires_in, and the missing lifetime reads as 0 while the code itself is
  // still accepted.
  EXPECT_EQ(code->value(), (SyncCenter::PairingCode{"428193", 0}));
  renamed.reset();
  a.sync->renameDevice("d1", "x", account, [&](auto result) { renamed = result; });
  ASSERT_TRUE(settle([&] { return renamed.has_value(); }));
  ASSERT_FALSE(renamed->ok());
  EXPECT_EQ(renamed->error().statusCode, 500);

  // Refusals come at once and send nothing.
  const auto before = service.http.requests.size();
  // Percent-encoding leaves dots as they are, and a path segment of one or two dots means the
  // current or the parent folder. An empty id would likewise drop the segment. The driver refuses
  // all three, and the callback has already run when the call returns.
  for (const char* id : {"", ".", ".."}) {
    revoked.reset();
    a.sync->revokeDevice(id, account, [&](auto result) { revoked = result; });
    ASSERT_TRUE(revoked.has_value());
    EXPECT_EQ(revoked->error(), AiError::parse());
  }
  idle();
  EXPECT_EQ(service.http.requests.size(), before);
  auto& b = device("b");  // its session is still being read
  renamed.reset();
  b.sync->renameDevice("d1", "x", account, [&](auto result) { renamed = result; });
  ASSERT_TRUE(renamed.has_value());
  EXPECT_EQ(renamed->error().message, "Reading sign-in status…");
  // Once the session is known to be signed out, the same kind of call is reported as cancelled and
  // no longer as waiting for the sign-in status.
  b.session.signOut();
  revoked.reset();
  b.sync->revokeDevice("d1", account, [&](auto result) { revoked = result; });
  ASSERT_TRUE(revoked.has_value());
  EXPECT_EQ(revoked->error(), AiError::cancelled());
  // This callback has no room for an error, so a refusal arrives as an empty list, again before
  // the call returns.
  std::optional<Devices> none;
  b.sync->refreshDevices(account, [&](Devices devices) { none = std::move(devices); });
  ASSERT_TRUE(none.has_value());
  EXPECT_TRUE(none->empty());

  service.health = {{"clip", true}};
  a.sync->reevaluate();
  ASSERT_TRUE(settle([&] { return a.sync->health() && !a.sync->health()->devices; }));
  idle();
  // Counted after the wait, so requests that the re-evaluation itself started are included and
  // cannot be mistaken for one made by the refresh.
  const auto sent = service.http.requests.size();
  none.reset();
  a.sync->refreshDevices(account, [&](Devices devices) { none = std::move(devices); });
  ASSERT_TRUE(none.has_value());
  idle();
  EXPECT_EQ(service.http.requests.size(), sent);
}

TEST_F(SyncCenterTest, TwoDevicesConvergeThroughTheService) {
  auto& a = device("a");
  auto& b = device("b");
  startSynced(a);
  waitOpen(1);
  startSynced(b);
  waitOpen(2);

  const auto phrase = a.phrases.add("我们明天见", "mtj");
  queue.runPending();
  // Both devices run on the one queue, so this fires the upload wait of a and moves b's timers as
  // well. Only three seconds pass, so the phrase reaches b through the notice and not through its
  // minute poll.
  advance(seconds(3));
  ASSERT_TRUE(settle([&] { return !b.phrases.matches("mtj", 3).empty(); }));
  EXPECT_EQ(b.phrases.matches("mtj", 3).front().text, "我们明天见");

  ASSERT_TRUE(b.phrases.update(phrase->id, "我们后天见", "mtj"));
  queue.runPending();
  advance(seconds(3));
  ASSERT_TRUE(settle([&] { return a.phrases.get(phrase->id)->text == "我们后天见"; }));

  ASSERT_TRUE(a.phrases.remove(phrase->id));
  queue.runPending();
  advance(seconds(3));
  ASSERT_TRUE(settle([&] { return !b.phrases.get(phrase->id).has_value(); }));
  idle();
  // Changes that came from the service are not pushed back.
  EXPECT_EQ(a.count("PUT /api/v2/phrases"), 2u);
  EXPECT_EQ(b.count("PUT /api/v2/phrases"), 1u);
  // A removal leaves no entry behind on either side once it has been exchanged, so neither device
  // has a difference left to upload.
  EXPECT_TRUE(a.state().lastSynced.empty());
  EXPECT_TRUE(b.state().lastSynced.empty());

  // A copy on one device shows on the other, named after its device.
  a.sync->clipboardCopied("copied on a");
  ASSERT_TRUE(settle([&] { return b.clipboard.list().size() == 1; }));
  EXPECT_EQ(b.clipboard.list().front().text, "copied on a");
  EXPECT_TRUE(a.clipboard.list().empty());
}

// The phrase of b gets revision 1 and that of a revision 2, while a has pulled nothing beyond 0.
// If the answer to its own upload moved a's cursor to 2, the next pull would ask for changes after
// 2 and b's phrase would be skipped for good.
TEST_F(SyncCenterTest, APhraseWrittenElsewhereBeforeThisDevicesPushIsStillPulled) {
  auto& a = device("a");
  auto& b = device("b");
  startSynced(a);
  waitOpen(1);
  startSynced(b);
  waitOpen(2);

  // a misses b's phrase: the pull b's notice starts fails.
  service.override = [&](const Request& request) -> std::optional<Reply> {
    if (bearer(request) == a.token && request.requestLine.starts_with("GET /api/v2/phrases"))
      return Reply{503, R"({"message":"busy"})"};
    return std::nullopt;
  };
  const auto fromB = b.phrases.add("from b", "fb");
  queue.runPending();
  advance(seconds(3));
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v2/phrases") == 2; }));
  idle();

  // a pushes a phrase of its own, then its next push fails, leaving an edit
  // unsent.
  service.override = nullptr;
  const auto fromA = a.phrases.add("from a", "fa");
  queue.runPending();
  advance(seconds(3));
  ASSERT_TRUE(settle([&] { return a.state().lastSynced.contains(fromA->id); }));
  EXPECT_EQ(a.state().rev, 0);
  service.override = [&](const Request& request) -> std::optional<Reply> {
    if (bearer(request) == a.token && request.requestLine.starts_with("PUT /api/v2/phrases"))
      return Reply{503, R"({"message":"busy"})"};
    return std::nullopt;
  };
  ASSERT_TRUE(a.phrases.update(fromA->id, "from a, edited", "fa"));
  queue.runPending();
  advance(seconds(3));
  ASSERT_TRUE(settle([&] { return loggedPrefix("常用语推送失败:"); }));

  // The minute's poll brings b's phrase, and a's own push coming back with
  // it leaves the edit alone.
  advance(seconds(60));
  // The pull starts from 0 and brings both phrases, which ends at revision 2. The phrase of a
  // comes back as "from a", the same as its last synced text, so the local edit wins and is still
  // marked as unsent.
  ASSERT_TRUE(settle([&] { return a.phrases.get(fromB->id).has_value() && a.state().rev == 2; }));
  EXPECT_EQ(a.phrases.get(fromB->id)->text, "from b");
  EXPECT_EQ(a.phrases.get(fromA->id)->text, "from a, edited");
  EXPECT_EQ(a.state().lastSynced.at(fromA->id).text, "from a");
}

// The devices have separate defaults because the clip cursor is stored there: with shared ones, a
// pull by b would move the cursor of a.
TEST_F(SyncCenterTest, ClipsOfOtherDevicesArriveAfterAFullPageOfThisDevicesOwn) {
  auto& a = device("a", nullptr, /*ownDefaults=*/true);
  auto& b = device("b", nullptr, /*ownDefaults=*/true);
  for (auto* added : {&a, &b}) added->settings->set(SettingsKey::syncClipboard, true);
  startSynced(a);
  waitOpen(1);
  startSynced(b);
  waitOpen(2);

  for (int copy = 0; copy < SyncCenter::kClipPullLimit; ++copy)
    a.sync->clipboardCopied("copied on a " + std::to_string(copy));
  ASSERT_TRUE(settle([&] { return service.clips.size() == SyncCenter::kClipPullLimit; }));
  // b's notice makes a pull a page of its own clips; the poll then goes on
  // past them.
  b.sync->clipboardCopied("copied on b");
  const std::string cursorKey = std::string(SyncCenter::kClipCursorPrefix) + "7";
  // The key ends in the account id, here 7. The page of 20 holds clips of a alone, so nothing is
  // merged, but the cursor must still move to 20. Otherwise each later pull would ask after 0
  // again, get the same page and not reach clip 21.
  ASSERT_TRUE(settle([&] { return a.settings->defaults().integer(cursorKey) == SyncCenter::kClipPullLimit; }));
  EXPECT_EQ(a.count("GET /api/v1/clip?after_id=0&limit=20"), 2u);
  EXPECT_TRUE(a.clipboard.list().empty());
  advance(seconds(60));
  ASSERT_TRUE(settle([&] { return a.clipboard.list().size() == 1; }));
  EXPECT_EQ(a.clipboard.list().front().text, "copied on b");
  EXPECT_EQ(a.count("GET /api/v1/clip?after_id=20&limit=20"), 1u);

  // The cursor outlives the driver.
  a.restart();
  a.sync->start();
  // The cursor moved to 21 with the clip of b, and the new driver reads that value from the
  // defaults instead of beginning at 0.
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/clip?after_id=21&limit=20") == 1; }));
}

TEST_F(SyncCenterTest, ACommitRunsOnlyForTheSignedInAccount) {
  auto& a = device("a");
  const auto account = a.signIn();
  // The work runs later on the main queue, not inside the call, which leaves a gap in which the
  // account can change. The signed-out round comes last because nothing signs in again.
  for (const bool signedOutMeanwhile : {false, true}) {
    SCOPED_TRACE(signedOutMeanwhile);
    bool ran = false;
    std::optional<SyncCenter::Result<int>> outcome;
    a.sync->commitOnMain<int>(
        account,
        [&](SyncCenter&) {
          ran = true;
          return 42;
        },
        [&](SyncCenter::Result<int> result) { outcome = std::move(result); });
    // The session is changed without posting the notification, so the refusal must come from
    // looking at the session at the time of the commit and not from a reaction to the
    // announcement.
    if (signedOutMeanwhile) a.session.signOut();
    ASSERT_TRUE(settle([&] { return outcome.has_value(); }));
    EXPECT_EQ(ran, !signedOutMeanwhile);
    if (signedOutMeanwhile) {
      EXPECT_EQ(outcome->error(), AiError::cancelled());
    } else {
      EXPECT_EQ(outcome->value(), 42);
    }
  }
}

TEST_F(SyncCenterTest, LearnedWordsFollowTheDriversLifecycleAndNotices) {
  auto& a = device("a");
  startSynced(a);
  waitOpen(1);
  service.notify({{"type", "lexicon"}, {"lang", "mvf"}, {"rev", 3}, {"origin_device", a.id}});
  service.notify({{"type", "lexicon"}, {"lang", "zh"}, {"rev", 4}, {"origin_device", "device-b"}});
  ASSERT_TRUE(settle([&] { return a.lexicon->calls.size() >= 3; }));
  a.settings->set(SettingsKey::syncLexicon, false);
  // After this the switch is off, and the notice for bo must add no entry. The expected list below
  // still shows a second activation from the re-evaluation, and learning is still handed on.
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/sync/health") == 2; }));
  service.notify({{"type", "lexicon"}, {"lang", "bo"}, {"rev", 5}});
  idle();
  // The input session's learning is handed on when it names both.
  a.center.post(std::string(core::InputSession::learnActivityNotification), nullptr, {{"lang", "mn_cyrl"}});
  a.center.post(std::string(core::InputSession::learnActivityNotification), nullptr,
                {{"lang", "mn_cyrl"}, {"count", "7"}});
  queue.runPending();
  a.signOut();
  ASSERT_TRUE(settle([&] { return a.lexicon->calls.back() == "deactivate" && !a.sync->health(); }));
  EXPECT_EQ(a.lexicon->calls, (std::vector<std::string>{"deactivate", "activate 7", "converge zh",
                                                        "activate 7", "learned mn_cyrl 7", "deactivate"}));
}

TEST_F(SyncCenterTest, AWordLearnedOnOneDeviceReachesTheOtherAndAnEditDuringAnUploadWaitsForTheNext) {
  auto& a = lexiconDevice("a");
  auto& b = lexiconDevice("b");
  a.model.words = {{"сайн", 3}};
  b.model.words = {{"байна", 1}};

  // 49 learned items start nothing; the 50th converges.
  learn(a, 49);
  idle();
  EXPECT_EQ(service.count("GET /api/v1/sync/lexicon/"), 0u);
  learn(a, 1);
  // a uploads over an empty cloud, b hears of it, merges and uploads both
  // words, and a merges b's copy; a's second upload waits 300 s.
  ASSERT_TRUE(settle([&] {
    // The first upload makes revision 1 and that of b revision 2. A watermark of 2 on a therefore
    // shows that it has merged the copy of b, not merely heard of it.
    return b.model.words.contains("сайн") && a.model.words.contains("байна") &&
           a.convergence->lexiconWatermark("mn_cyrl") == 2;
  }));
  idle();
  EXPECT_EQ(b.convergence->lexiconWatermark("mn_cyrl"), 2);
  EXPECT_EQ(cloudWords(), (Json{{"сайн", 3}, {"байна", 1}}));
  EXPECT_EQ(a.count("PUT /api/v1/sync/lexicon/mn_cyrl"), 1u);
  EXPECT_EQ(b.count("PUT /api/v1/sync/lexicon/mn_cyrl"), 1u);
  const auto first = service.requests("PUT /api/v1/sync/lexicon/mn_cyrl").front();
  EXPECT_EQ(first.headers.at("if-match-rev"), "0");
  EXPECT_EQ(first.headers.at("x-model-format"), "2");
  EXPECT_EQ(first.headers.at("content-type"), "application/octet-stream");
  // The digest covers the compressed bytes as they are sent, so the receiver can check them before
  // unpacking.
  EXPECT_EQ(first.headers.at("x-sha256"), core::BackupCodec::sha256Hex(first.body));
  EXPECT_EQ(service.requests("PUT /api/v1/sync/lexicon/mn_cyrl").back().headers.at("if-match-rev"), "1");

  // A word learned while the upload travels is not in it...
  a.wallClock = kNoon + 301;
  service.override = [&](const Request& request) -> std::optional<Reply> {
    // The model changes at the moment the upload arrives, when its body is already fixed. Giving
    // no reply here lets the service store that body as usual.
    if (request.requestLine.starts_with("PUT /api/v1/sync/lexicon/")) a.model.words["шинэ"] = 1;
    return std::nullopt;
  };
  learn(a, 50);
  ASSERT_TRUE(settle([&] { return service.lexiconRev == 3; }));
  idle();
  service.override = nullptr;
  EXPECT_FALSE(cloudWords().contains("шинэ"));
  EXPECT_FALSE(b.model.words.contains("шинэ"));
  EXPECT_TRUE(a.model.words.contains("шинэ"));
  // ...and goes with the next convergence, here the periodic one 15 minutes on.
  learn(a, 1);
  // The last convergence was at 301 seconds, so 900 more make the periodic check due. Setting the
  // wall clock alone starts nothing; the queue must also move a minute for the check to run.
  a.wallClock = kNoon + 301 + 900;
  advance(seconds(60));
  ASSERT_TRUE(settle([&] { return b.model.words.contains("шинэ"); }));
  EXPECT_EQ(cloudWords().value("шинэ", 0), 1);
}

// The two halves of a convergence fail separately. A failed download leaves the model and the
// watermark alone. A failed upload comes after the merge, so the cloud's word stays in the model
// and the watermark moves to 1, while the cloud keeps its old copy.
TEST_F(SyncCenterTest, NothingLearnedIsLostWhenTheLexiconServiceFails) {
  struct Case {
    const char* name;
    Reply reply;
  };
  const Case cases[] = {
      {"server error", Reply{503, R"({"message":"busy"})"}},
      {"time-out", Reply{200, R"({"rev":9})", {}, 3000}},
      {"closed mid-body", Reply{200, R"({"rev":9})", {{"X-Rev", "9"}}, 0, 4}},
  };
  core::BackendHttpSession::Configuration limits;
  limits.requestTimeout = milliseconds(300);
  limits.resourceTimeout = seconds(5);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.override = nullptr;
    // Puts the cloud back to revision 1 with a word the new device does not know, whatever the
    // last case uploaded.
    seedCloud(1, {{"алим", 2}});
    auto& a = lexiconDevice(std::string("a") + std::to_string(&c - cases),
                            std::make_shared<core::BackendHttpSession>(limits));
    a.model.words = {{"сайн", 1}};

    // A failed download merges nothing and moves no watermark.
    service.override = [&](const Request& request) -> std::optional<Reply> {
      if (request.requestLine.starts_with("GET /api/v1/sync/lexicon/")) return c.reply;
      return std::nullopt;
    };
    learn(a, 50);
    ASSERT_TRUE(settle([&] { return loggedPrefix("词库同步拉取失败(mn_cyrl):"); }));
    log->take();
    EXPECT_EQ(a.model.words, (std::map<std::string, std::int64_t>{{"сайн", 1}}));
    EXPECT_EQ(a.convergence->lexiconWatermark("mn_cyrl"), 0);

    // A failed upload keeps the merge but leaves the cloud as it was.
    service.override = [&](const Request& request) -> std::optional<Reply> {
      if (request.requestLine.starts_with("PUT /api/v1/sync/lexicon/")) return c.reply;
      return std::nullopt;
    };
    learn(a, 50);
    ASSERT_TRUE(settle([&] { return loggedPrefix("词库同步推送失败(mn_cyrl):"); }));
    log->take();
    EXPECT_EQ(a.model.words, (std::map<std::string, std::int64_t>{{"сайн", 1}, {"алим", 2}}));
    EXPECT_EQ(a.convergence->lexiconWatermark("mn_cyrl"), 1);
    EXPECT_EQ(service.lexicons["mn_cyrl"].rev, 1);
    EXPECT_EQ(cloudWords(), (Json{{"алим", 2}}));

    // The next convergence uploads at once: the failure set no upload time.
    service.override = nullptr;
    learn(a, 50);
    ASSERT_TRUE(settle([&] { return service.lexicons["mn_cyrl"].rev == 2; }));
    EXPECT_EQ(cloudWords(), (Json{{"сайн", 1}, {"алим", 2}}));
    ASSERT_TRUE(settle([&] { return a.convergence->lexiconWatermark("mn_cyrl") == 2; }));
    devices.clear();
    idle(c.reply.delayMs > 0 ? 600 : 150);
    // Each case waits for the same messages, so those of this case must not be left for the next.
    log->take();
  }
}

// A conflict means that another device wrote in between, so each retry downloads again before it
// uploads. The first attempt and three retries give four downloads and four uploads, after which
// the driver waits for a new trigger.
TEST_F(SyncCenterTest, AConflictingUploadIsRetriedAfterOneTwoAndFourSecondsThenGivenUp) {
  auto& a = lexiconDevice("a");
  a.model.words = {{"сайн", 1}};
  service.override = [&](const Request& request) -> std::optional<Reply> {
    if (request.requestLine.starts_with("PUT /api/v1/sync/lexicon/")) return Reply{409, "{}"};
    return std::nullopt;
  };
  learn(a, 50);
  ASSERT_TRUE(settle([&] { return a.count("PUT /api/v1/sync/lexicon/mn_cyrl") == 1; }));
  for (const int wait : {1, 2, 4}) {
    SCOPED_TRACE(wait);
    const auto puts = a.count("PUT /api/v1/sync/lexicon/mn_cyrl");
    // The conflict reply has to arrive before the clock moves, because the retry timer is set only
    // then. Advancing first would count the waiting time from too early a moment.
    idle();
    advance(milliseconds(wait * 1000 - 1));
    idle();
    EXPECT_EQ(a.count("PUT /api/v1/sync/lexicon/mn_cyrl"), puts);
    // Retries are not held back by the spacing of fresh uploads.
    advance(milliseconds(1));
    ASSERT_TRUE(settle([&] { return a.count("PUT /api/v1/sync/lexicon/mn_cyrl") == puts + 1; }));
  }
  ASSERT_TRUE(settle([&] { return logged("词库同步 409 重试超限(mn_cyrl),下轮再收敛"); }));
  advance(seconds(10));
  idle();
  EXPECT_EQ(a.count("PUT /api/v1/sync/lexicon/mn_cyrl"), 4u);
  EXPECT_EQ(a.count("GET /api/v1/sync/lexicon/mn_cyrl"), 4u);
  // Nothing stays running: the next trigger converges again.
  learn(a, 50);
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/sync/lexicon/mn_cyrl") == 5; }));
}

TEST_F(SyncCenterTest, OnlyANewerIntactCloudCopyIsMergedAndADamagedOneIsNotOverwritten) {
  enum class Copy { asStored, upperCaseDigest, wrongDigest, noDigest, notGzip, notUtf8 };
  struct Case {
    const char* name;
    std::int64_t watermark;
    Copy copy;
    bool merged;
    bool uploaded;
  };
  // The last case is not newer than the watermark, so its wrong digest must not matter: there is
  // nothing to merge, and the upload goes ahead. The refused cases must neither merge nor upload,
  // since an upload would replace words that could not be read.
  const Case cases[] = {
      {"newer", 0, Copy::asStored, true, true},
      {"newer with upper-case digest", 0, Copy::upperCaseDigest, true, true},
      {"newer with a wrong digest", 0, Copy::wrongDigest, false, false},
      {"newer without a digest", 0, Copy::noDigest, false, false},
      {"newer but no gzip", 0, Copy::notGzip, false, false},
      {"newer but not UTF-8", 0, Copy::notUtf8, false, false},
      {"equal to the watermark", 4, Copy::wrongDigest, false, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    service.override = nullptr;
    seedCloud(4, {{"алим", 2}});
    auto& a = lexiconDevice(std::string("a") + std::to_string(&c - cases));
    // Written straight into the device's defaults under the key of the language's watermark, which
    // makes the device believe it has already merged revision 4.
    ASSERT_TRUE(a.settings->defaults().set("sync.lexicon.rev.mn_cyrl", c.watermark));
    a.model.words = {{"сайн", 1}};
    service.override = [&](const Request& request) -> std::optional<Reply> {
      if (c.copy == Copy::asStored || !request.requestLine.starts_with("GET /api/v1/sync/lexicon/"))
        return std::nullopt;
      std::string body = service.lexicons["mn_cyrl"].body;
      // The digest is computed after this change and the next, so it matches the bad body. These
      // cases therefore pass the digest check and must be caught while unpacking or while checking
      // the text.
      if (c.copy == Copy::notGzip) body = "not gzip";
      if (c.copy == Copy::notUtf8) body = core::BackupCodec::gzip("\xff\xfe").value();
      std::string sha = core::BackupCodec::sha256Hex(body);
      if (c.copy == Copy::upperCaseDigest) std::transform(sha.begin(), sha.end(), sha.begin(), ::toupper);
      if (c.copy == Copy::wrongDigest) sha = std::string(64, '0');
      if (c.copy == Copy::noDigest) return Reply{200, body, {{"x-rev", "4"}}};
      return Reply{200, body, {{"x-rev", "4"}, {"X-SHA256", sha}}};
    };
    // Counted over the tokens of all devices, because the service keeps the requests of earlier
    // cases.
    const auto puts = service.count("PUT /api/v1/sync/lexicon/mn_cyrl");
    learn(a, 50);
    if (c.uploaded) {
      // Under the revision the device saw.
      ASSERT_TRUE(settle([&] { return service.count("PUT /api/v1/sync/lexicon/mn_cyrl") == puts + 1; }));
      EXPECT_EQ(service.requests("PUT /api/v1/sync/lexicon/mn_cyrl").back().headers.at("if-match-rev"), "4");
      ASSERT_TRUE(settle([&] { return a.convergence->lexiconWatermark("mn_cyrl") == 5; }));
    } else {
      // The other devices' words stay in the cloud; the next trigger tries again.
      ASSERT_TRUE(settle([&] { return logged("词库同步云端副本校验失败(mn_cyrl),本轮不上传"); }));
      idle();
      EXPECT_EQ(service.count("PUT /api/v1/sync/lexicon/mn_cyrl"), puts);
      EXPECT_EQ(a.convergence->lexiconWatermark("mn_cyrl"), 0);
      EXPECT_EQ(cloudWords(), (Json{{"алим", 2}}));
    }
    EXPECT_EQ(a.model.words.contains("алим"), c.merged);
    devices.clear();
    idle();
    log->take();
  }
}

TEST_F(SyncCenterTest, ADamagedDownloadNeverReplacesTheOtherDevicesWords) {
  auto& a = lexiconDevice("a");
  auto& b = lexiconDevice("b");
  a.model.words = {{"сайн", 1}};
  b.model.words = {{"байна", 2}};
  // Every copy a downloads arrives damaged on the way.
  service.override = [&](const Request& request) -> std::optional<Reply> {
    if (bearer(request) != a.token || !request.requestLine.starts_with("GET /api/v1/sync/lexicon/"))
      return std::nullopt;
    const auto copy = service.lexicons.find("mn_cyrl");
    if (copy == service.lexicons.end()) return std::nullopt;
    std::string body = copy->second.body;
    // Flips some bits of one byte in the middle, while the digest below is that of the intact
    // body, so the two cannot agree. If a took the failed copy for an empty cloud, it would upload
    // its own words over those of b.
    body[body.size() / 2] ^= 0x5A;
    return Reply{200,
                 body,
                 {{"X-Rev", std::to_string(copy->second.rev)},
                  {"X-Sha256", core::BackupCodec::sha256Hex(copy->second.body)}}};
  };
  // b's upload tells a, whose convergence ends without an upload.
  learn(b, 50);
  ASSERT_TRUE(settle([&] { return logged("词库同步云端副本校验失败(mn_cyrl),本轮不上传"); }));
  idle();
  EXPECT_EQ(a.count("PUT /api/v1/sync/lexicon/"), 0u);
  EXPECT_EQ(cloudWords(), (Json{{"байна", 2}}));
  EXPECT_EQ(a.model.words, (std::map<std::string, std::int64_t>{{"сайн", 1}}));
  EXPECT_EQ(a.convergence->lexiconWatermark("mn_cyrl"), 0);

  // Intact again, the next trigger merges and uploads both devices' words.
  service.override = nullptr;
  learn(a, 50);
  ASSERT_TRUE(settle([&] { return cloudWords() == Json{{"сайн", 1}, {"байна", 2}}; }));
  ASSERT_TRUE(settle([&] { return b.model.words.contains("сайн"); }));
}

// An absent cloud copy counts as revision 0, so the first upload succeeds only while nobody else
// has written one. The test then moves the wall clock to either side of the 300 second spacing.
TEST_F(SyncCenterTest, AnEmptyCloudIsUploadedUnderRevisionZeroAndFreshUploadsAreSpaced) {
  auto& a = lexiconDevice("a");
  a.model.words = {{"сайн", 1}};
  learn(a, 50);
  ASSERT_TRUE(settle([&] { return a.convergence->lexiconWatermark("mn_cyrl") == 1; }));
  EXPECT_EQ(service.requests("PUT /api/v1/sync/lexicon/mn_cyrl").front().headers.at("if-match-rev"), "0");
  EXPECT_TRUE(logged("词库同步完成(mn_cyrl)rev=1"));
  // 200 s later a fresh convergence merges but does not upload.
  a.wallClock = kNoon + 200;
  learn(a, 50);
  ASSERT_TRUE(
      settle([&] { return a.count("GET /api/v1/sync/lexicon/mn_cyrl") == 2 && a.model.merges == 2; }));
  idle();
  EXPECT_EQ(a.count("PUT /api/v1/sync/lexicon/mn_cyrl"), 1u);
  // A refused import ends the convergence without an upload.
  a.wallClock = kNoon + 400;
  seedCloud(7, {{"алим", 2}});
  a.model.refuseImport = true;
  learn(a, 50);
  ASSERT_TRUE(settle([&] { return a.model.merges == 3; }));
  idle();
  EXPECT_EQ(a.count("PUT /api/v1/sync/lexicon/mn_cyrl"), 1u);
  EXPECT_EQ(a.convergence->lexiconWatermark("mn_cyrl"), 1);
}

TEST_F(SyncCenterTest, ThePeriodicCheckConvergesLanguagesWithLearningAfterFifteenMinutes) {
  auto& a = lexiconDevice("a");
  a.model.words = {{"сайн", 1}};
  learn(a, 50);
  ASSERT_TRUE(settle([&] { return a.convergence->lexiconWatermark("mn_cyrl") == 1; }));
  // Three items are far below the 50 that converge at once, so they wait for the periodic check.
  // The 80 Latin items are above that number and show that the language, not the count, rules them
  // out.
  learn(a, 3);
  learn(a, 80, "latin");
  // The queue's minute tick fires here, but the wall clock stands one second short of 900 since
  // the last convergence, so it must find nothing due. The next tick, at 900, does.
  a.wallClock = kNoon + 899;
  advance(seconds(60));
  idle();
  EXPECT_EQ(a.count("GET /api/v1/sync/lexicon/mn_cyrl"), 1u);
  a.wallClock = kNoon + 900;
  advance(seconds(60));
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/sync/lexicon/mn_cyrl") == 2; }));
  // Latin learning is counted, never converged.
  EXPECT_EQ(a.count("GET /api/v1/sync/lexicon/latin"), 0u);
  // Without new learning the next ticks start nothing.
  a.wallClock = kNoon + 2000;
  advance(seconds(60));
  idle();
  EXPECT_EQ(a.count("GET /api/v1/sync/lexicon/mn_cyrl"), 2u);
}

TEST_F(SyncCenterTest, SigningOutDuringADownloadChangesNothing) {
  seedCloud(3, {{"алим", 2}});
  auto& a = lexiconDevice("a");
  a.model.words = {{"сайн", 1}};
  // The intact copy is held back for 300 ms, and the sign-out falls into that gap. The reply is
  // newer and has a correct digest, so the sign-out is the one reason left not to merge it.
  service.override = [&](const Request& request) -> std::optional<Reply> {
    if (!request.requestLine.starts_with("GET /api/v1/sync/lexicon/")) return std::nullopt;
    const auto& body = service.lexicons["mn_cyrl"].body;
    return Reply{200, body, {{"X-Rev", "3"}, {"X-Sha256", core::BackupCodec::sha256Hex(body)}}, 300};
  };
  learn(a, 50);
  ASSERT_TRUE(settle([&] { return a.count("GET /api/v1/sync/lexicon/mn_cyrl") == 1; }));
  a.signOut();
  idle(600);
  EXPECT_EQ(a.model.merges, 0);
  EXPECT_EQ(a.convergence->lexiconWatermark("mn_cyrl"), 0);
  EXPECT_EQ(a.count("PUT /api/v1/sync/lexicon/"), 0u);
}

// The format must be a JSON integer: true, 2.0 and "2" are refused although a loose conversion
// would read each as a number. The language has to be present and equal to the one asked for, and
// text that is no object gives no format instead of an error.
TEST(LexiconModelFormat, IsAnIntegerOneOrTwoOfTheSameLanguage) {
  struct Case {
    const char* snapshot;
    std::optional<int> format;
  };
  const Case cases[] = {
      {R"({"v":1,"lang":"mn_cyrl"})", 1},
      {R"({"v":2,"lang":"mn_cyrl","words":{}})", 2},
      {R"({"v":3,"lang":"mn_cyrl"})", std::nullopt},
      {R"({"v":true,"lang":"mn_cyrl"})", std::nullopt},
      {R"({"v":2.0,"lang":"mn_cyrl"})", std::nullopt},
      {R"({"v":"2","lang":"mn_cyrl"})", std::nullopt},
      {R"({"lang":"mn_cyrl"})", std::nullopt},
      {R"({"v":2,"lang":"zh"})", std::nullopt},
      {R"({"v":2})", std::nullopt},
      {R"([2,"mn_cyrl"])", std::nullopt},
      {"not json", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.snapshot);
    EXPECT_EQ(LexiconConvergence::lexiconModelFormat(c.snapshot, "mn_cyrl"), c.format);
  }
}

}  // namespace
}  // namespace tolv::app
