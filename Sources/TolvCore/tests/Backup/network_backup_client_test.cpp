// The backup over real HTTP: the Qt stand-in of the service client against a
// server on the loopback address, with the uploaded body checked by gzip and
// sha256sum themselves.
#include "TolvCore/Backup/network_backup_client.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include <QProcess>

#include "TolvCore/Backup/backup_codec.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/Backup/backup_fixture.h"
#include "TolvCore/tests/loopback_server.h"

namespace tolv::core {
namespace {

using testing::BackupTest;
using testing::LoopbackServer;
using testing::waitFor;
using Key = ImeSettings::Key;

// Runs a command to its end and returns its standard output. A timeout of 30 seconds or a nonzero
// exit code is recorded as a test failure, but the output is still returned.
std::string runTool(const char* program, const QStringList& arguments) {
  QProcess process;
  process.start(QString::fromLatin1(program), arguments);
  EXPECT_TRUE(process.waitForFinished(30000));
  EXPECT_EQ(process.exitCode(), 0) << program << " " << process.readAllStandardError().toStdString();
  return process.readAllStandardOutput().toStdString();
}

// Keeps the fixture's syncer and stores but swaps the fake client for one that talks to a local
// server. Replies now arrive later, so tests must wait for them, and the fixture's own `upload`
// and `restore` wrappers do not fit.
class NetworkBackupTest : public BackupTest {
 protected:
  std::shared_ptr<NetworkBackupClient> connect(std::string token = "secret-token") {
    // Both lambdas read the members when called, so a test can change the address or sign out
    // after the client exists.
    return NetworkBackupClient::make(
        settings, std::move(token), [this] { return signedIn; }, [this] { return base; });
  }

  // Must stay declared before `base`, whose initializer asks it for the address. Members are
  // initialized in declaration order.
  LoopbackServer server;
  // The trailing slash checks the joining of address and path: the request lines below must still
  // start with a single slash.
  std::string base = server.baseAddress() + "/";
  bool signedIn = true;
};

TEST_F(NetworkBackupTest, AnUploadedBackupPassesGzipAndSha256sumAndRestoresFromTheServer) {
  settings->set(Key::zhTraditional, true);
  // The tab has to be escaped in JSON, so it shows whether text survives the whole round trip.
  ASSERT_TRUE(store->upsert("p_1", "hello\tworld", "hw", 0, false));
  std::string stored;
  std::string storedDigest;
  server.reply = [&](const LoopbackServer::Request& request) {
    // The space after the path ends the match there, so a longer route such as the history one
    // would not be taken for it.
    if (request.requestLine.starts_with("PUT /api/v1/backup/zh ")) {
      stored = request.body;
      storedDigest = request.headers.at("x-sha256");
      return LoopbackServer::Reply{200, R"({"sizeBytes":123,"createdAt":"2024-05-01T08:30:00Z"})"};
    }
    if (request.requestLine.starts_with("GET /api/v1/backup/zh ")) {
      return LoopbackServer::Reply{
          200, stored, {{"Content-Type", "application/octet-stream"}, {"X-Sha256", storedDigest}}};
    }
    return LoopbackServer::Reply{404, R"({"detail":"no such route"})"};
  };

  std::optional<Result<BackupSyncer::UploadResult, AiError>> uploaded;
  syncer->upload(Language::zh, connect(), [&](auto result) { uploaded = std::move(result); });
  ASSERT_TRUE(waitFor([&] { return uploaded.has_value(); }));
  ASSERT_TRUE(*uploaded) << uploaded->error().message;
  // The size is the 123 from the server's reply, not the length of the uploaded body.
  EXPECT_EQ(uploaded->value(), (BackupSyncer::UploadResult{Language::zh, 123, "2024-05-01T08:30:00Z"}));

  ASSERT_EQ(server.requests.size(), 1u);
  const auto& put = server.requests[0];
  EXPECT_EQ(put.headers.at("authorization"), "Bearer secret-token");
  EXPECT_EQ(put.headers.at("content-type"), "application/octet-stream");
  EXPECT_EQ(put.headers.at("x-tolv-ui-language"), "zh");
  EXPECT_FALSE(put.headers.at("x-device-id").empty());
  const auto file = folder / "uploaded.gz";
  // The stream is a temporary that closes at the end of this statement, so the file is complete
  // before gzip opens it.
  std::ofstream(file, std::ios::binary) << stored;
  runTool("gzip", {"-t", QString::fromStdString(file.string())});
  // The tool prints 64 hex digits followed by the file name, so only the first 64 characters are
  // compared.
  EXPECT_EQ(runTool("sha256sum", {QString::fromStdString(file.string())}).substr(0, 64), storedDigest);
  const auto json = nlohmann::json::parse(runTool("gzip", {"-dc", QString::fromStdString(file.string())}));
  EXPECT_EQ(json["phrases"][0]["text"], "hello\tworld");

  // A fresh device: no phrases, settings untouched; the restore brings them back.
  settings->set(Key::zhTraditional, false);
  // The restored phrase must come from the server, not from what the upload left in the store.
  ASSERT_TRUE(store->clear());
  std::optional<Result<BackupSyncer::RestoreResult, AiError>> restored;
  syncer->restore(Language::zh, false, true, true, connect(),
                  [&](auto result) { restored = std::move(result); });
  ASSERT_TRUE(waitFor([&] { return restored.has_value(); }));
  ASSERT_TRUE(*restored) << restored->error().message;
  EXPECT_TRUE(restored->value().userModelRestored);
  EXPECT_EQ(restored->value().phrasesRestored, 1);
  EXPECT_EQ(imports, (std::vector<std::string>{"zh replace MODEL zh"}));
  EXPECT_TRUE(settings->get(Key::zhTraditional));
  EXPECT_EQ(store->get("p_1")->text, "hello\tworld");
}

TEST_F(NetworkBackupTest, RefusesAtOnceWhatMustNotBeSent) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::string token;
    AiError expected;
  };
  auto loggedOut = AiError::keyed("account.loggedOut");
  // The keyed error is given the status explicitly because the comparison below covers the whole
  // error.
  loggedOut.statusCode = 401;
  const Case cases[] = {
      {"offline", [this] { settings->set(Key::offlineMode, true); }, "t", AiError::keyed("offline.blocked")},
      // A token never goes to a plain http host that is not this machine.
      {"plain_http_remote", [this] { base = "http://example.com"; }, "t", AiError::keyed("ai.err.server")},
      {"not_an_address", [this] { base = "::"; }, "t", AiError::keyed("ai.err.server")},
      {"no_token", [] {}, "", loggedOut},
      {"signed_out", [this] { signedIn = false; }, "t", AiError::cancelled()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case alters shared state, so settings, address and session are put back first.
    // Otherwise the offline case would decide all the later ones.
    settings->set(Key::offlineMode, false);
    base = server.baseAddress();
    signedIn = true;
    c.arrange();
    std::optional<Result<nlohmann::json, AiError>> got;
    connect(c.token)->get("/api/v1/backup", [&](auto result) { got = std::move(result); });
    // No waiting here: refusals complete inside `get`, unlike replies from the server.
    ASSERT_TRUE(got.has_value());  // before the call returned
    EXPECT_EQ(got->error(), c.expected);
  }
  // Checked once after the loop, so it proves that none of the cases reached the server.
  EXPECT_TRUE(server.requests.empty());
}

TEST_F(NetworkBackupTest, MapsReplyStatusesAndDropsRepliesForAnotherAccount) {
  server.reply = [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{500, R"({"detail":"坏了"})"};
  };
  std::optional<Result<BackupClient::RawResponse, AiError>> got;
  connect()->sendRaw("/api/v1/backup/zh", "DELETE", std::nullopt, {},
                     [&](auto result) { got = std::move(result); });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  EXPECT_EQ(got->error(), AiError::fromResponse(500, R"({"detail":"坏了"})"));
  EXPECT_TRUE(server.requests.back().requestLine.starts_with("DELETE /api/v1/backup/zh "));

  // Signing out inside the handler places the change after the request was sent and before its
  // reply is read. The successful reply must then be reported as cancelled.
  server.reply = [this](const LoopbackServer::Request&) {
    signedIn = false;
    return LoopbackServer::Reply{200, "{}"};
  };
  // Without this the wait below would return at once with the result of the first request.
  got.reset();
  connect()->sendRaw("/api/v1/backup/zh", "GET", std::nullopt, {},
                     [&](auto result) { got = std::move(result); });
  ASSERT_TRUE(waitFor([&] { return got.has_value(); }));
  EXPECT_EQ(got->error(), AiError::cancelled());
}

TEST(BackupRawResponse, FindsHeadersIgnoringCase) {
  const BackupClient::RawResponse response{200, "", {{"X-Sha256", "abc"}, {"Content-Type", "x"}}};
  EXPECT_EQ(response.header("x-sha256"), "abc");
  EXPECT_EQ(response.header("CONTENT-TYPE"), "x");
  // The whole name has to match; a prefix of an existing header finds nothing.
  EXPECT_FALSE(response.header("x-sha"));
}

}  // namespace
}  // namespace tolv::core
