// The cloud backup and the offline package request over the service client,
// against a server on the loopback address, with the uploaded body checked
// by gzip and sha256sum themselves.
#include <filesystem>
#include <fstream>

#include <gtest/gtest.h>
#include <QProcess>

#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Backup/backend_backup_client.h"
#include "TolvCore/Offline/offline_api.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/Backup/backup_fixture.h"

namespace tolv::core {
namespace {

using testing::accountToken;
using testing::BackupTest;
using testing::Handover;
using testing::LoopbackClient;
using testing::LoopbackServer;
using testing::MemorySession;
using Key = ImeSettings::Key;
using Reply = LoopbackServer::Reply;

// Runs an external program to its end, waiting at most 30 seconds, and returns its standard
// output. A non-zero exit is recorded as a failure along with the program's error output, but the
// output is still returned, since EXPECT does not stop the test.
std::string runTool(const char* program, const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromLatin1(program), arguments);
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << program << " " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

// Puts the backup fixture on top of a real service client. Each test starts signed in as account
// 42, and `identity` is the session that its backup clients are bound to.
class BackupOverBackendTest : public BackupTest {
 protected:
  void SetUp() override {
    BackupTest::SetUp();
    token = accountToken(42);
    identity = session.signIn(token);
  }
  // Looks for the language among the marks kept in the settings, so it tells what this device
  // believes, not what the server holds.
  bool backedUp(Language language) const {
    const auto marked = settings->backedUpLanguages();
    return std::ranges::find(marked, language) != marked.end();
  }

  LoopbackServer server;
  MemorySession session;
  // Must stay below `server` and `session`: its initializer reads both, and members are built in
  // the order of declaration.
  LoopbackClient loop{server, session.store};
  std::string token;
  std::optional<AccountSessionIdentity> identity;
};

TEST_F(BackupOverBackendTest, AnUploadedBackupPassesGzipAndSha256sumAndRestoresFromTheServer) {
  settings->set(Key::zhTraditional, true);
  ASSERT_TRUE(store->upsert("p_1", "hello\tworld", "hw", 0, false));
  // Kept outside the handler so that a later GET can hand back exactly the bytes and the digest
  // that the PUT brought.
  std::string stored;
  std::string storedDigest;
  server.reply = [&](const LoopbackServer::Request& request) {
    // The space after the path is part of the match: it ends the path, so a longer one that merely
    // begins with /backup/zh is not accepted.
    if (request.requestLine.starts_with("PUT /api/v1/backup/zh ")) {
      stored = request.body;
      storedDigest = request.headers.at("x-sha256");
      return Reply{200, R"({"sizeBytes":123,"createdAt":"2024-05-01T08:30:00Z"})"};
    }
    if (request.requestLine.starts_with("GET /api/v1/backup/zh ")) {
      return Reply{200, stored, {{"Content-Type", "application/octet-stream"}, {"X-Sha256", storedDigest}}};
    }
    return Reply{404, R"({"detail":"no such route"})"};
  };

  Handover<Result<BackupSyncer::UploadResult, AiError>> uploaded;
  syncer->upload(Language::zh, std::make_shared<BackendBackupClient>(loop.client, *identity),
                 uploaded.receiver());
  const auto upload = uploaded.take();
  ASSERT_TRUE(upload) << upload.error().message;
  // The size and the time are those of the server's reply, not measured here: 123 comes back
  // whatever the length of the body was.
  EXPECT_EQ(*upload, (BackupSyncer::UploadResult{Language::zh, 123, "2024-05-01T08:30:00Z"}));
  EXPECT_TRUE(backedUp(Language::zh));

  ASSERT_EQ(server.requests.size(), 1u);
  const auto& put = server.requests[0];
  EXPECT_EQ(put.headers.at("authorization"), "Bearer " + token);
  EXPECT_EQ(put.headers.at("content-type"), "application/octet-stream");
  EXPECT_FALSE(put.headers.at("x-device-id").empty());
  const auto file = folder / "uploaded.gz";
  // The stream is a temporary, so the file is flushed and closed at the end of this statement,
  // before gzip opens it.
  std::ofstream(file, std::ios::binary) << stored;
  runTool("gzip", {"-t", QString::fromStdString(file.string())});
  // sha256sum prints the digest and then the file name; the first 64 characters are the digest. It
  // is taken over the compressed file, so the header must cover the gzip bytes and not the JSON
  // inside.
  EXPECT_EQ(runTool("sha256sum", {QString::fromStdString(file.string())}).substr(0, 64), storedDigest);
  const auto json = nlohmann::json::parse(runTool("gzip", {"-dc", QString::fromStdString(file.string())}));
  // The tab tells whether control characters survive both the JSON and the compression.
  EXPECT_EQ(json["phrases"][0]["text"], "hello\tworld");

  // A fresh device: no phrases, settings untouched; the restore brings them back.
  settings->set(Key::zhTraditional, false);
  ASSERT_TRUE(store->clear());
  Handover<Result<BackupSyncer::RestoreResult, AiError>> restored;
  syncer->restore(Language::zh, false, true, true,
                  std::make_shared<BackendBackupClient>(loop.client, *identity), restored.receiver());
  const auto restore = restored.take();
  // The GET handler returns the stored upload with its own digest, so this restore depends on the
  // upload above having filled both strings.
  ASSERT_TRUE(restore) << restore.error().message;
  EXPECT_TRUE(restore->userModelRestored);
  EXPECT_EQ(restore->phrasesRestored, 1);
  EXPECT_EQ(imports, (std::vector<std::string>{"zh replace MODEL zh"}));
  EXPECT_TRUE(settings->get(Key::zhTraditional));
  EXPECT_EQ(store->get("p_1")->text, "hello\tworld");
}

// Goes through three ways a session or connection can be lost: offline before the call, replaced
// before the call, and signed out during it. The first two must send nothing; the third sends its
// request but must drop the successful reply.
TEST_F(BackupOverBackendTest, NothingIsSentOrMarkedForASessionThatIsGone) {
  loop.offline = true;
  Handover<Result<std::vector<BackupSyncer::CloudBackup>, AiError>> offline;
  syncer->list(std::make_shared<BackendBackupClient>(loop.client, *identity), offline.receiver());
  ASSERT_TRUE(offline.arrived());  // before the call returned
  EXPECT_EQ(offline.take().error(), BackendClient::offlineError());
  loop.offline = false;

  // Signing in again makes a new session even with the same token. The copy taken first therefore
  // names a session that has ended, and the upload is cancelled although its token equals the
  // current one.
  const auto earlier = *identity;
  session.signIn(token);
  Handover<Result<BackupSyncer::UploadResult, AiError>> stale;
  syncer->upload(Language::zh, std::make_shared<BackendBackupClient>(loop.client, earlier), stale.receiver());
  EXPECT_EQ(stale.take().error(), AiError::cancelled());
  // Covers both calls so far, the offline list and the stale upload.
  EXPECT_TRUE(server.requests.empty());

  // Signed out while the upload ran: the backup may exist on the service,
  // but the language is not marked here.
  const auto current = *session.store->state().identity();
  // The sign-out happens inside the handler, before the reply is returned, so the client is
  // certain to see the 200 only after its session has ended.
  server.reply = [&](const LoopbackServer::Request&) {
    session.signOut();
    return Reply{200, R"({"sizeBytes":1,"createdAt":"2024-05-01T08:30:00Z"})"};
  };
  Handover<Result<BackupSyncer::UploadResult, AiError>> gone;
  syncer->upload(Language::zh, std::make_shared<BackendBackupClient>(loop.client, current), gone.receiver());
  EXPECT_EQ(gone.take().error(), AiError::cancelled());
  // The single request is the last upload's.
  EXPECT_EQ(server.requests.size(), 1u);
  EXPECT_FALSE(backedUp(Language::zh));
}

TEST_F(BackupOverBackendTest, ServiceErrorsReachTheBackupUnchanged) {
  // Marked beforehand, so that the check at the end can show that a failed deletion leaves the
  // mark in place.
  settings->markBackedUp(Language::zh);
  server.reply = [](const LoopbackServer::Request&) { return Reply{500, R"({"detail":"坏了"})"}; };
  Handover<Result<void, AiError>> deleted;
  syncer->deleteBackup(Language::zh, std::make_shared<BackendBackupClient>(loop.client, *identity),
                       deleted.receiver());
  // The expected error is built from the same status and body that the server sent, so a change to
  // either on the way to the callback would fail the comparison.
  EXPECT_EQ(deleted.take().error(), AiError::fromResponse(500, R"({"detail":"坏了"})"));
  EXPECT_TRUE(server.requests.front().requestLine.starts_with("DELETE /api/v1/backup/zh "));
  EXPECT_TRUE(backedUp(Language::zh));
}

// Uses one identity twice, before and after the sign-out, to show that the session is checked when
// a request is made and not just when the identity was obtained.
TEST(OfflineApiOverBackend, AsksForAPackageWithTheSessionsTokenWhileItIsCurrent) {
  LoopbackServer server;
  MemorySession session;
  LoopbackClient loop(server, session.store);
  const auto token = accountToken(5);
  const auto identity = session.signIn(token);
  server.reply = [](const LoopbackServer::Request&) {
    // The two raw literals are joined by the compiler into one JSON object; the break between them
    // falls inside the "package" object.
    return Reply{200, R"({"package":{"downloadUrl":"https://cdn.example.com/ocr.zip","sha256":"AB",)"
                      R"("sizeBytes":10,"fileName":"ocr.zip"}})"};
  };
  const std::string languages[] = {"mvf"};
  const OfflineFeature features[] = {OfflineFeature::ocr};
  using Outcome = std::variant<OfflinePackageURLResult, AiError>;

  Handover<Outcome> ready;
  // The OfflineApi is a temporary that is gone when this statement ends, so the request must be
  // able to finish without it.
  OfflineApi(loop.client->jsonClient(identity))
      .packageURL(languages, features, TibetanDialect::weizang, ready.receiver());
  // std::get throws when the variant holds the error instead, which fails the test here rather
  // than at the checks below.
  const auto package = std::get<OfflinePackageURLResult>(ready.take());
  EXPECT_EQ(std::get<OfflinePackageURLResult::Ready>(package.value).fileName, "ocr.zip");
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests[0].requestLine, "POST /api/v1/offline/package/url HTTP/1.1");
  EXPECT_EQ(server.requests[0].headers.at("authorization"), "Bearer " + token);

  session.signOut();
  Handover<Outcome> refused;
  OfflineApi(loop.client->jsonClient(identity))
      .packageURL(languages, features, TibetanDialect::weizang, refused.receiver());
  EXPECT_EQ(std::get<AiError>(refused.take()), AiError::cancelled());
  // Still the one request from before the sign-out: the refusal was decided on this side.
  EXPECT_EQ(server.requests.size(), 1u);
}

}  // namespace
}  // namespace tolv::core
