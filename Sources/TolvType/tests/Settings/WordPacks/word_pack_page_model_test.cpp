// The word-pack page model over a real word-pack manager and store, against
// a word-pack service on the loopback address.
#include "TolvType/Settings/WordPacks/word_pack_page_model.h"

#include <map>
#include <mutex>

#include <gtest/gtest.h>
#include <QThreadPool>
#include <QUuid>
#include <nlohmann/json.hpp>

#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Packs/word_pack_backend_transport.h"
#include "TolvCore/Packs/word_pack_manager.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/loopback_server.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app {
namespace {

using core::Language;
using core::WordPackMeta;
using Key = core::SettingsKey;
using Json = nlohmann::json;
using Request = core::testing::LoopbackServer::Request;
using Reply = core::testing::LoopbackServer::Reply;
using Row = WordPackPageModel::Row;

// 2026-12-17 12:00 UTC.
constexpr double kNow = 1797508800;

// An empty sha256 stands for a list that states no digest. The 2 is the entry count, which agrees
// with the two lines of the default body in answer().
WordPackMeta listing(std::string id, std::int64_t version, std::string sha256 = "") {
  return WordPackMeta{id, "zh", "Pack " + id, "place", "about " + id, version, 2, std::move(sha256), 10};
}

// Calls on the model pass to the manager, which fetches through the loopback client from answer().
// Results come back through `queue`, which moves only when a test pumps it with settle() or
// settleFor(). The tests steer the service through the catalog, delay and failure fields below.
class WordPackPageModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    core::L10n::apply(core::UiLanguage::en);
    // A new UUID for each test keeps packs installed by one test or an earlier run out of the
    // next.
    folder =
        core::testing::testFolder("wordpacks-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
    settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"),
                                                   true, &center);
    settings->setInputLanguage(Language::zh);
    // Set before the manager and the model exist, so no request can arrive without an answer.
    server.reply = [this](const Request& request) { return answer(request); };
    manager = makeManager();
    // Built last, because environment() copies the manager and settings pointers as they are at
    // that moment.
    model = std::make_unique<WordPackPageModel>(environment());
  }
  void TearDown() override {
    // The manager's background work holds the manager and posts to the
    // queue: it ends before either goes.
    EXPECT_TRUE(settle([] { return QThreadPool::globalInstance()->activeThreadCount() == 0; }));
    model.reset();
    // Runs what is still queued after the model is gone, while the queue and the manager are still
    // alive.
    settleFor(50);
    // The handler captures this fixture, so it is dropped before the members it reads are
    // destroyed.
    server.reply = nullptr;
    // The interface language is global state. SetUp switched it to English for the expected
    // messages.
    core::L10n::apply(core::UiLanguage::zh);
  }

  // A manager over the same store, as the next start of the program makes.
  std::shared_ptr<core::WordPackManager> makeManager() {
    // The engine hooks only record their calls as text such as "load cities", so tests can compare
    // the exact order. The clock is read through `now` at each call, which lets a test move time
    // after the manager is made.
    return core::WordPackManager::make({
        .store = std::make_shared<core::WordPackStore>(folder / "packs"),
        .transport = std::make_shared<core::WordPackBackendTransport>(loop.client),
        .engineLoad = [this](Language, std::string_view id,
                             std::string) { record("load " + std::string(id)); },
        .engineUnload = [this](Language, std::string_view id) { record("unload " + std::string(id)); },
        .hotwordsEnabled = [settings = settings] { return settings->get(Key::hotwordsEnabled); },
        .now = [this] { return now; },
    });
  }
  WordPackPageModel::Environment environment() {
    return {.manager = manager, .settings = settings, .mainQueue = &queue};
  }

  // The lock lets the engine hooks run on another thread than the one that reads the calls.
  void record(std::string call) {
    std::lock_guard lock(mutex);
    engineCalls.push_back(std::move(call));
  }
  // Empties the record as it returns it, so each expectation sees only the calls since the last
  // take.
  std::vector<std::string> takeEngineCalls() {
    std::lock_guard lock(mutex);
    return std::exchange(engineCalls, {});
  }
  // Pumps the main queue before each look at `done`. Waiting without pumping would never end well,
  // as posted results would stay in the queue.
  bool settle(const std::function<bool()>& done) {
    return core::testing::waitFor([&] {
      queue.runPending();
      return done();
    });
  }
  // The condition never holds, so this pumps for the full time. It suits checks that something
  // does not happen, which have no event to wait for.
  void settleFor(int ms = 150) {
    core::testing::waitFor(
        [&] {
          queue.runPending();
          return false;
        },
        ms);
  }
  // Reloads and waits until the list and the hot words are in.
  void reloadAndSettle() {
    // Loading ends with the pack list alone, so the extra pumping afterwards gives the hot words
    // time to arrive.
    model->reload();
    ASSERT_TRUE(settle([&] { return !model->loading(); }));
    settleFor();
  }
  // The busy ID is set within the download() call and cleared on success and failure alike, so
  // callers must check actionError() or installed() for the outcome. A failed ASSERT here leaves
  // only this helper, not the test.
  void downloadAndSettle(const WordPackMeta& meta) {
    model->download(meta);
    ASSERT_EQ(model->busyID(), meta.id);
    ASSERT_TRUE(settle([&] { return !model->busyID(); }));
  }
  // Tags each row with the halves it has: "cities+meta+local" is both offered and installed,
  // "food+meta" only offered, "old+local" only installed.
  std::vector<std::string> ids(const std::vector<Row>& rows) const {
    std::vector<std::string> listed;
    for (const auto& row : rows)
      listed.push_back(row.id + (row.meta ? "+meta" : "") + (row.local ? "+local" : ""));
    return listed;
  }
  // Matches the start of the request line. A prefix ending in a space, such as "GET
  // /api/v1/hotwords/zh ", matches that path alone and not longer ones.
  std::size_t count(std::string_view prefix) const {
    return std::ranges::count_if(
        server.requests, [&](const Request& request) { return request.requestLine.starts_with(prefix); });
  }

  Reply answer(const Request& request) {
    const auto& line = request.requestLine;
    // Cuts the part between the first and last space. For "GET /api/v1/wordpacks?lang=zh HTTP/1.1"
    // the spaces are at 3 and 29, so 25 characters from position 4 are taken.
    const auto target = line.substr(line.find(' ') + 1, line.rfind(' ') - line.find(' ') - 1);
    if (target.starts_with("/api/v1/wordpacks?lang=")) {
      const auto code = target.substr(std::string("/api/v1/wordpacks?lang=").size());
      if (listFails) return Reply{500, R"({"detail":"catalog down"})"};
      auto items = Json::array();
      // Indexing the map makes an empty entry for an unknown language, so it gets an empty list
      // with status 200 instead of an error. The delay below likewise falls back to 0.
      for (const auto& meta : catalog[code]) items.push_back(meta.toJson());
      return Reply{200, Json{{"lang", code}, {"items", items}}.dump(), {}, listDelayMs[code]};
    }
    if (target.starts_with("/api/v1/wordpacks/")) {
      const auto id = target.substr(std::string("/api/v1/wordpacks/").size());
      // Looks for the key, not for content, so a test can set an empty body on purpose. Other
      // packs get the default of two entries.
      const std::string body = bodies.contains(id) ? bodies[id] : "词\t1\n语\t2\n";
      // The digest is computed from the body actually sent, so it fits every body unless
      // wrongDigest is set.
      const std::string digest = wrongDigest ? std::string(64, '0') : core::WordPackStore::sha256Hex(body);
      if (packStatus != 200) return Reply{packStatus, R"({"detail":"pack down"})"};
      return Reply{200, body, {{"ETag", "\"" + id + "\""}, {"X-Sha256", digest}}};
    }
    if (target.starts_with("/api/v1/hotwords/")) {
      // Three lines, which is where the expected hot-word count of 3 comes from.
      return Reply{200, "热词\t5\n新词\t3\n热点\t1\n", {{"ETag", "\"hot\""}}};
    }
    return Reply{404, R"({"detail":"no such route"})"};
  }

  std::filesystem::path folder;
  platform::NotificationCenter center;
  std::shared_ptr<core::ImeSettings> settings;
  core::testing::LoopbackServer server;
  // Built from `server`, so it must stay declared after it.
  core::testing::LoopbackClient loop{server};
  platform::ManualScheduler queue;
  // Seconds, moved by hand; no test waits for real time to pass here.
  double now = kNow;
  std::mutex mutex;
  std::vector<std::string> engineCalls;
  std::shared_ptr<core::WordPackManager> manager;
  std::unique_ptr<WordPackPageModel> model;

  // Language code → the offered packs.
  std::map<std::string, std::vector<WordPackMeta>> catalog;
  std::map<std::string, int> listDelayMs;
  // Pack ID → the body to serve in place of the default.
  std::map<std::string, std::string> bodies;
  bool listFails = false;
  bool wrongDigest = false;
  int packStatus = 200;
};

TEST_F(WordPackPageModelTest, ItStartsOnTheInputLanguageAndFetchesNothing) {
  EXPECT_EQ(model->language(), Language::zh);
  EXPECT_FALSE(model->remote());
  EXPECT_TRUE(model->rows().empty());
  EXPECT_TRUE(model->hotwordsEnabled());
  settleFor();
  // Building the model must send no request; fetching starts with reload().
  EXPECT_TRUE(server.requests.empty());
  // Reading the switch must not count as the user having set it.
  EXPECT_EQ(std::ranges::count(settings->touchedKeys(), std::string(Key::hotwordsEnabled.key)), 0);

  // Latin never reaches the page.
  ASSERT_TRUE(
      settings->defaults().set(Key::inputLanguage.key, platform::UserDefaults::Value(std::string("latin"))));
  // Latin was written straight to the defaults, past setInputLanguage(). The page falls back to
  // the first language in its list.
  EXPECT_EQ(WordPackPageModel(environment()).language(), Language::mvf);
}

TEST_F(WordPackPageModelTest, TheLanguagesAreTheEditionsWithoutLatin) {
  EXPECT_EQ(WordPackPageModel::languages(),
            (std::vector<Language>{Language::mvf, Language::mnCyrl, Language::bo, Language::ug,
                                   Language::kkArab, Language::zh}));
  // The edition is global state, so the full build is put back at the end for the tests that
  // follow.
  core::testing::installEdition("mongolian");
  EXPECT_EQ(WordPackPageModel::languages(),
            (std::vector<Language>{Language::mvf, Language::mnCyrl, Language::zh}));
  core::testing::installBuildBundle();
}

TEST_F(WordPackPageModelTest, RowsListTheOfferedPacksThenTheInstalledOnesTheServiceNoLongerOffers) {
  catalog["zh"] = {listing("cities", 1), listing("old", 1)};
  reloadAndSettle();
  downloadAndSettle(listing("cities", 1));
  // Separates the two install times. The offline rows below expect `old`, installed one second
  // later, ahead of `cities`.
  now += 1;
  downloadAndSettle(listing("old", 1));

  // Now `cities` is offered at version 2 against the installed 1, `food` is new and `old` is gone
  // from the list: one row of each kind.
  catalog["zh"] = {listing("cities", 2), listing("food", 1)};
  reloadAndSettle();
  const auto rows = model->rows();
  EXPECT_EQ(ids(rows), (std::vector<std::string>{"cities+meta+local", "food+meta", "old+local"}));
  EXPECT_EQ(rows[0].meta->version, 2);
  EXPECT_EQ(rows[0].local->version, 1);
  EXPECT_EQ(rows[2].name, "Pack old");
  EXPECT_EQ(rows[2].entryCount, 2);
  EXPECT_TRUE(model->retired("old"));
  EXPECT_FALSE(model->updatable("old"));
  EXPECT_TRUE(model->updatable("cities"));
  EXPECT_FALSE(model->retired("cities"));
  EXPECT_FALSE(model->updatable("food"));

  // The next start, offline: no list was fetched by that process.
  settings->set(Key::offlineMode, true);
  // The manager is replaced before the model, because environment() hands over whatever `manager`
  // holds.
  manager = makeManager();
  model = std::make_unique<WordPackPageModel>(environment());
  const auto requests = server.requests.size();
  model->reload();
  EXPECT_FALSE(model->loading());
  settleFor();
  EXPECT_EQ(server.requests.size(), requests);
  EXPECT_EQ(ids(model->rows()), (std::vector<std::string>{"old+local", "cities+local"}));
  // Without a fetched list, a missing pack cannot be told from a withdrawn one, so nothing counts
  // as retired. For the same reason `cities` is not updatable, although the service has version 2.
  EXPECT_FALSE(model->retired("old"));
  EXPECT_FALSE(model->updatable("cities"));
}

TEST_F(WordPackPageModelTest, APackIsUpdatableForAHigherVersionOrAnotherDigest) {
  struct Case {
    const char* name;
    WordPackMeta listed;
    bool updatable;
  };
  // The digest of the default body, and so of the pack that is installed below.
  const auto installedDigest = core::WordPackStore::sha256Hex("词\t1\n语\t2\n");
  const Case cases[] = {
      {"same version, no digest", listing("p", 1), false},
      {"same version, same digest", listing("p", 1, installedDigest), false},
      {"higher version", listing("p", 2), true},
      {"another digest", listing("p", 1, std::string(64, 'a')), true},
  };
  catalog["zh"] = {listing("p", 1)};
  reloadAndSettle();
  downloadAndSettle(listing("p", 1));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Only the offer changes from case to case; the installed pack stays at version 1 throughout.
    catalog["zh"] = {c.listed};
    reloadAndSettle();
    EXPECT_EQ(model->updatable("p"), c.updatable);
  }
}

TEST_F(WordPackPageModelTest, AFailedDownloadSaysWhyAndInstallsNothing) {
  struct Case {
    const char* name;
    std::function<void(WordPackPageModelTest&)> arrange;
    std::string error;
  };
  // In the empty case the digest header still matches the empty body, so the failure comes from
  // the emptiness and has its own message.
  const Case cases[] = {
      {"wrong digest", [this](auto&) { wrongDigest = true; }, "Download failed; please retry"},
      {"empty body", [this](auto&) { bodies["p"] = ""; }, "The lexicon file is empty"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes the previous case first, or its wrong digest would hide the empty body.
    wrongDigest = false;
    bodies.clear();
    c.arrange(*this);
    downloadAndSettle(listing("p", 1));
    EXPECT_EQ(model->actionError(), c.error);
    EXPECT_TRUE(model->installed().empty());
  }

  packStatus = 503;
  downloadAndSettle(listing("p", 1));
  ASSERT_TRUE(model->actionError());
  EXPECT_FALSE(model->actionError()->empty());
  // The wording for a service error is left open; it must only be there and differ from the digest
  // message.
  EXPECT_NE(model->actionError(), "Download failed; please retry");

  packStatus = 200;
  bodies.clear();
  model->download(listing("p", 1));
  // Starting a new download clears the earlier error at once, before any answer is in.
  EXPECT_FALSE(model->actionError());
  ASSERT_TRUE(settle([&] { return !model->busyID(); }));
  EXPECT_FALSE(model->actionError());
  ASSERT_EQ(model->installed().size(), 1u);
  EXPECT_TRUE(model->installed()[0].enabled);
  // The record was not emptied earlier, so a single entry also shows that the failed attempts
  // loaded nothing.
  EXPECT_EQ(takeEngineCalls(), (std::vector<std::string>{"load p"}));
}

TEST_F(WordPackPageModelTest, AListThatArrivesAfterTheLanguageChangedIsDropped) {
  catalog["zh"] = {listing("cities", 1)};
  catalog["bo"] = {listing("lhasa", 1)};
  // The delays fix the order: the zh list arrives first, while bo, at 1500 ms, is still on its
  // way.
  listDelayMs["zh"] = 200;
  listDelayMs["bo"] = 1500;
  model->reload();
  EXPECT_TRUE(model->loading());
  model->setLanguage(Language::bo);
  model->reload();
  EXPECT_FALSE(model->remote());

  // The first fetch ends: its list is dropped, yet loading ends with it.
  ASSERT_TRUE(settle([&] { return !model->loading(); }));
  EXPECT_FALSE(model->remote());
  EXPECT_FALSE(model->loadError());

  ASSERT_TRUE(settle([&] { return model->remote().has_value(); }));
  EXPECT_EQ(ids(model->rows()), (std::vector<std::string>{"lhasa+meta"}));

  // Back on zh, the list fetched earlier in this process shows at once.
  model->setLanguage(Language::zh);
  // The slow answer, with no pumping before the check, ensures that the row comes from the earlier
  // list and not from this reload.
  listDelayMs["zh"] = 1000;
  model->reload();
  EXPECT_EQ(ids(model->rows()), (std::vector<std::string>{"cities+meta"}));
}

TEST_F(WordPackPageModelTest, AFailedFetchKeepsTheEarlierListWithTheError) {
  catalog["zh"] = {listing("cities", 1)};
  reloadAndSettle();
  EXPECT_FALSE(model->loadError());
  listFails = true;
  reloadAndSettle();
  EXPECT_EQ(ids(model->rows()), (std::vector<std::string>{"cities+meta"}));
  ASSERT_TRUE(model->loadError());
  EXPECT_FALSE(model->loadError()->empty());
  listFails = false;
  model->reload();
  // A reload drops the old error as it starts, without waiting for the result.
  EXPECT_FALSE(model->loadError());
}

TEST_F(WordPackPageModelTest, SwitchingHotWordsOnFetchesThemAtOnceWhileReloadsWaitSixHours) {
  reloadAndSettle();
  ASSERT_EQ(count("GET /api/v1/hotwords/zh "), 1u);
  ASSERT_TRUE(settle([&] { return model->hot().has_value(); }));
  EXPECT_EQ(model->hot()->entryCount, 3);

  now += 60;
  reloadAndSettle();
  // One minute is well under six hours, so the reload asks for the pack list but not for the hot
  // words.
  EXPECT_EQ(count("GET /api/v1/hotwords/zh "), 1u);

  model->setHotwordsEnabled(false);
  EXPECT_FALSE(settings->get(Key::hotwordsEnabled));
  std::vector<std::string> calls;
  ASSERT_TRUE(settle([&] {
    // Each take empties the record, so the calls are gathered over all polls; otherwise an unload
    // seen in one poll would be lost to the next.
    std::ranges::copy(takeEngineCalls(), std::back_inserter(calls));
    return std::ranges::count(calls, std::string("unload hotwords")) == 1;
  }));

  now += 60;
  model->setHotwordsEnabled(true);
  EXPECT_TRUE(settings->get(Key::hotwordsEnabled));
  ASSERT_TRUE(settle([&] { return count("GET /api/v1/hotwords/zh ") == 2u; }));
  settleFor();
  // `now` stands at kNow + 120 here, so this time can only come from the second fetch.
  EXPECT_EQ(model->hot()->refreshedAt, now);

  // A reload copies the setting without writing it or fetching again.
  settings->set(Key::hotwordsEnabled, false);
  reloadAndSettle();
  EXPECT_FALSE(model->hotwordsEnabled());
  EXPECT_EQ(count("GET /api/v1/hotwords/zh "), 2u);
}

TEST_F(WordPackPageModelTest, RemovingAndSwitchingGoThroughTheManager) {
  catalog["zh"] = {listing("cities", 1), listing("gone", 1)};
  reloadAndSettle();
  downloadAndSettle(listing("cities", 1));
  downloadAndSettle(listing("gone", 1));
  catalog["zh"] = {listing("cities", 1)};
  reloadAndSettle();
  // Discards the loads from the two downloads, so the lists below start empty.
  takeEngineCalls();

  model->setEnabled("cities", false);
  // Checked without settling: the engine call is made within setEnabled() itself.
  EXPECT_EQ(takeEngineCalls(), (std::vector<std::string>{"unload cities"}));
  EXPECT_FALSE(model->rows()[0].local->enabled);
  model->setEnabled("cities", true);
  EXPECT_EQ(takeEngineCalls(), (std::vector<std::string>{"load cities"}));

  model->remove(*model->rows()[0].local);
  // `cities` is still offered, so removing it takes away only the installed half and the row
  // stays. `gone` is no longer offered, so its row disappears with the removal below.
  EXPECT_EQ(ids(model->rows()), (std::vector<std::string>{"cities+meta", "gone+local"}));
  model->remove(*model->rows()[1].local);
  EXPECT_EQ(ids(model->rows()), (std::vector<std::string>{"cities+meta"}));
  EXPECT_EQ(takeEngineCalls(), (std::vector<std::string>{"unload cities", "unload gone"}));
}

}  // namespace
}  // namespace tolv::app
