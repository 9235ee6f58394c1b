/*
 * Builds a devices model on top of a real sync driver, with both talking to a fake sync service
 * over loopback HTTP. Requests first pass through the fixture's own answer function, which handles
 * health, pairing codes, renames and removals and records what was sent; the rest falls through to
 * the fake service. Model, driver and tests share one session, one settings object and one manual
 * queue, so nothing posted to that queue runs until a test settles. Tests script the dialog by
 * setting an answer beforehand and read the questions afterwards.
 */
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <gtest/gtest.h>
#include <QUuid>
#include <nlohmann/json.hpp>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Settings/Devices/cross_device_model.h"
#include "TolvType/Sync/sync_center.h"
#include "TolvType/tests/Sync/fake_sync_service.h"

namespace tolv::app::testing {

using Json = nlohmann::json;
using Request = FakeSyncService::Request;
using Reply = FakeSyncService::Reply;

// The devices model over a real sync driver, against the loopback sync
// service, on a manual main queue; the confirmation dialog answers what the
// test sets.
class CrossDeviceFixture : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installBuildBundle();
    core::L10n::apply(core::UiLanguage::en);
    folder = core::testing::testFolder("devices-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
    settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"),
                                                   true, &center);
    phrases = std::make_unique<core::PhraseStore>(folder / core::PhraseStore::fileName, &center);
    clipboard = std::make_unique<core::ClipboardHistory>(folder / core::ClipboardHistory::fileName, &center);
    client = std::make_unique<core::testing::LoopbackClient>(service.http, session.store);
    service.health["ws"] = false;
    service.devices = Json::array({{{"device_id", "d-1"}, {"name", "Desk"}, {"current", true}},
                                   {{"device_id", "d-2"}, {"name", "Laptop"}}});
    // Installed before the driver exists, so even its first request passes through `answer`.
    service.override = [this](const Request& request) { return answer(request); };

    SyncCenter::Environment driver;
    driver.settings = settings;
    driver.backend = client->client;
    driver.sessions = session.store;
    driver.phrases = phrases.get();
    driver.clipboard = clipboard.get();
    driver.dataDirectory = folder;
    driver.mainQueue = &queue;
    driver.center = &center;
    // The same id as the device marked current in the list above, so driver and service agree on
    // which one is this computer.
    driver.deviceID = [] { return std::string("d-1"); };
    sync = SyncCenter::make(std::move(driver));
    // Comes last because `environment()` copies the driver and client pointers, which would still
    // be null earlier.
    model = std::make_unique<CrossDeviceModel>(environment());
  }
  void TearDown() override {
    // The model goes before the driver it uses. The override stays in place while the queue
    // settles, so requests still under way get their usual answers.
    model.reset();
    sync.reset();
    settleFor(50);
    service.override = nullptr;
    core::L10n::apply(core::UiLanguage::zh);
  }

  // Each call returns a fresh set of hooks over the same shared objects. A test can replace one
  // hook and build a second model that still uses this session, driver and service.
  CrossDeviceModel::Environment environment() {
    CrossDeviceModel::Environment environment;
    environment.settings = settings;
    environment.accountState = [this] { return session.store->state(); };
    environment.sync = sync;
    environment.backend = client->client;
    environment.signOutIfCurrent = [this](const core::AccountSessionIdentity& identity) {
      return session.store->mutate(identity, std::nullopt);
    };
    // Background work runs inline, so it has finished by the time the model's call returns.
    environment.background = [](std::function<void()> work) { work(); };
    environment.confirm = [this](const ConfirmQuestion& question) -> std::optional<std::string> {
      // The question is recorded whether or not it is confirmed, so `asked` counts declined
      // dialogs too.
      asked.push_back(question);
      // An answer serves one question only: the exchange empties it, and the next question is
      // declined unless the test sets another.
      return std::exchange(answers, std::nullopt);
    };
    environment.mainQueue = &queue;
    environment.center = &center;
    return environment;
  }

  // Signs in and lets the driver learn the service's health.
  core::AccountSessionIdentity signIn(std::int64_t account = 7) {
    const auto identity = session.signIn(core::testing::accountToken(account));
    sync->reevaluate();
    EXPECT_TRUE(settle([this] { return sync->health().has_value(); }));
    // The driver lists the devices itself once it knows the health.
    settleFor();
    // By now the driver's own device listing has been given time to finish, so a `deviceLists()`
    // count taken after this call is a steady baseline.
    return identity;
  }
  bool settle(const std::function<bool()>& done) {
    return core::testing::waitFor([&] {
      queue.runPending();
      return done();
    });
  }
  void settleFor(int ms = 150) {
    core::testing::waitFor(
        [&] {
          queue.runPending();
          return false;
        },
        ms);
  }
  // The space after the path keeps "/api/v1/devices/pairing-code" and other longer paths out of
  // the count.
  std::size_t deviceLists() const { return service.count("GET /api/v1/devices "); }

  std::optional<Reply> answer(const Request& request) {
    if (onRequest) onRequest(request);
    const auto& line = request.requestLine;
    // The health is public; the sync service answers it without a token too.
    if (line.starts_with("GET /api/v1/sync/health ")) return Reply{200, service.health.dump()};
    if (line.starts_with("GET /api/v1/devices/pairing-code ")) return Reply{200, pairingReply.dump()};
    if (line.starts_with("PATCH /api/v1/devices/")) {
      // With exceptions turned off, a malformed body is recorded as a discarded value instead of
      // throwing inside the server's reply.
      renamed.push_back(Json::parse(request.body, nullptr, false));
      // The body is stored before the status is chosen, so a rename answered with 500 still
      // appears in `renamed`.
      return Reply{renameStatus, "{}"};
    }
    if (line.starts_with("POST /api/v1/devices/")) {
      // Skips the five characters of "POST " and stops at the next space: "POST
      // /api/v1/devices/d-2/revoke HTTP/1.1" is recorded as "/api/v1/devices/d-2/revoke".
      revoked.push_back(line.substr(5, line.find(' ', 5) - 5));
      return Reply{200, "{}"};
    }
    // No value leaves the request, such as the device list, to the fake service itself.
    return std::nullopt;
  }

  std::filesystem::path folder;
  platform::NotificationCenter center;
  std::shared_ptr<core::ImeSettings> settings;
  std::unique_ptr<core::PhraseStore> phrases;
  std::unique_ptr<core::ClipboardHistory> clipboard;
  testing::FakeSyncService service;
  core::testing::MemorySession session;
  std::unique_ptr<core::testing::LoopbackClient> client;
  // Driver and model are given its address. It is declared before both, so it is destroyed after
  // them.
  platform::ManualScheduler queue;
  std::shared_ptr<SyncCenter> sync;
  std::unique_ptr<CrossDeviceModel> model;

  std::vector<ConfirmQuestion> asked;
  // The answer to the next question: none declines.
  std::optional<std::string> answers;
  std::function<void(const Request&)> onRequest;
  // Read anew for each request, so a test can change it between two calls.
  Json pairingReply = {{"code", "482913"}, {"expires_in", 600}};
  int renameStatus = 200;
  std::vector<Json> renamed;
  std::vector<std::string> revoked;
};

}  // namespace tolv::app::testing
