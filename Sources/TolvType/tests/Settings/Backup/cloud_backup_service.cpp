/*
 * Runs the cloud backup fixture: a real syncer sends its calls through a loopback client to an
 * HTTP server whose replies are computed here from an in-memory map. SetUp wires settings, phrases
 * and session into the syncer and installs the reply function last. Replies reach the tests only
 * while something spins the loop and drains the manual queue, which settle and settleFor do
 * together. An upload changes the map that later lists, histories and downloads read, so one test
 * can follow a backup through its whole life.
 */
#include "TolvType/tests/Settings/Backup/cloud_backup_service.h"

#include <chrono>

#include <QUuid>
#include <nlohmann/json.hpp>

#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app::testing {
namespace {

using Json = nlohmann::json;
constexpr std::string_view kBackupPrefix = "/api/v1/backup";

// "PUT /api/v1/backup/zh HTTP/1.1" → {"PUT", "/api/v1/backup/zh"}.
std::pair<std::string, std::string> methodAndPath(const std::string& requestLine) {
  const auto space = requestLine.find(' ');
  const auto end = requestLine.find(' ', space + 1);
  return {requestLine.substr(0, space), requestLine.substr(space + 1, end - space - 1)};
}

}  // namespace

void CloudBackupTest::SetUp() {
  core::testing::installBuildBundle();
  core::L10n::apply(core::UiLanguage::en);
  core::Log::useSystemLog(log);
  // The random id in the folder name keeps the defaults file and phrases of one test out of the
  // next.
  folder =
      core::testing::testFolder("cloud-backup-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
  settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"),
                                                 true, &center);
  phrases = std::make_unique<core::PhraseStore>(folder / core::PhraseStore::fileName, &center);
  loop = std::make_unique<core::testing::LoopbackClient>(server, session.store);
  // The syncer is given the settings and the phrase store, so both must be built before this
  // point.
  syncer = core::BackupSyncer::make(
      settings, *phrases,
      [](core::Language language) {
        return std::optional<std::string>("MODEL " + std::string(core::languageCode(language)));
      },
      [](core::Language, const std::string&,
         bool) -> core::Result<core::UserModelRestoreOutcome, std::string> {
        // Restoring a model always succeeds as durable and ignores the bytes, so a restore can
        // fail only in the steps around it.
        return core::UserModelRestoreOutcome::restoredWith(core::ModelCommitDurability::durable);
      });
  calls = BackupCalls::over(syncer, loop->client);
  server.reply = [this](const Request& request) { return answer(request); };
}

void CloudBackupTest::TearDown() {
  // Calls in flight report to the client: let them end first.
  settleFor(50);
  server.reply = nullptr;
  core::Log::useSystemLog(nullptr);
  core::L10n::apply(core::UiLanguage::zh);
}

core::AccountSessionIdentity CloudBackupTest::signIn(std::int64_t account) {
  return session.signIn(core::testing::accountToken(account));
}

bool CloudBackupTest::settle(const std::function<bool()>& done) {
  // The queue is drained before each check, because work that a reply posts to it would otherwise
  // never run and `done` could stay false until the timeout.
  return core::testing::waitFor([&] {
    queue.runPending();
    return done();
  });
}

void CloudBackupTest::settleFor(int ms) {
  core::testing::waitFor(
      [&] {
        queue.runPending();
        // Never reporting success makes the wait last its full time, which suits checks that
        // something did not happen.
        return false;
      },
      ms);
}

std::vector<std::string> CloudBackupTest::requestLines() const {
  std::vector<std::string> lines;
  for (const auto& request : server.requests) {
    const auto [method, path] = methodAndPath(request.requestLine);
    lines.push_back(method + " " + path);
  }
  return lines;
}

CloudBackupTest::Reply CloudBackupTest::answer(const Request& request) {
  // The hook runs ahead of the routing, so it also sees requests that end in 404 or 500.
  if (onRequest) onRequest(request);
  const auto [method, path] = methodAndPath(request.requestLine);
  if (!path.starts_with(kBackupPrefix)) return Reply{404, R"({"detail":"no such route"})"};
  std::string rest = path.substr(kBackupPrefix.size());
  // The list has no language in its path, so it is answered before the code is cut out and
  // `failing` does not affect it.
  if (rest.empty() && method == "GET") {
    auto items = Json::array();
    for (const auto& [code, body] : stored) {
      items.push_back({{"lang", code}, {"sizeBytes", body.size()}, {"createdAt", "2026-12-17T08:00:00Z"}});
    }
    return Reply{200, Json{{"items", items}}.dump()};
  }
  // For "/zh/history" the slash is found at 3, so two characters are taken: "zh". For "/zh"
  // nothing is found, and the huge count is cut at the end of the string, again giving "zh".
  const std::string code = rest.substr(1, rest.find('/', 1) - 1);
  // This comes before the storing and erasing below, so a failing language leaves `stored` as it
  // was.
  if (std::ranges::find(failing, code) != failing.end()) return Reply{500, R"({"detail":"service down"})"};
  if (rest.ends_with("/history")) {
    auto items = Json::array();
    // The check also keeps `stored[code]` from inserting an empty backup for a language that has
    // none.
    if (stored.contains(code)) {
      items.push_back({{"id", 2}, {"sizeBytes", stored[code].size()}, {"createdAt", "2026-12-17T08:00:00Z"}});
      items.push_back({{"id", 1}, {"sizeBytes", 10}, {"createdAt", ""}});
    }
    return Reply{200, Json{{"items", items}}.dump()};
  }
  if (method == "PUT") {
    stored[code] = request.body;
    return Reply{200, Json{{"sizeBytes", request.body.size()}, {"createdAt", "2026-12-17T08:00:00Z"}}.dump()};
  }
  if (method == "DELETE") {
    // Erasing a language without a backup does nothing and still answers 200.
    stored.erase(code);
    return Reply{200, "{}"};
  }
  if (method == "GET" && stored.contains(code)) {
    // The digest is taken from the very bytes sent, so it always matches the body.
    return Reply{200,
                 stored[code],
                 {{"Content-Type", "application/octet-stream"},
                  {"X-Sha256", core::BackupCodec::sha256Hex(stored[code])}}};
  }
  return Reply{404, R"({"detail":"no backup"})"};
}

}  // namespace tolv::app::testing
