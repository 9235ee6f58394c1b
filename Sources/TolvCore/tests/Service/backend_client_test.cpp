/*
 * Runs the public GET of BackendClient against a real HTTP server on the loopback address and
 * checks both what is sent and what comes back. The tests set the server's reply callback, send
 * through get() and receive either a RawResponse or an AiError. The server records its requests,
 * so a test can look at the headers or show that nothing was sent.
 */
#include "TolvCore/Service/backend_client.h"

#include <gtest/gtest.h>
#include <QTcpServer>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/loopback_server.h"

namespace tolv::core {
namespace {

using testing::LoopbackServer;
using testing::waitFor;
using Reply = Result<BackendClient::RawResponse, AiError>;

// Sends one public GET and waits for its completion, spinning the main loop
// the loopback server runs on.
Reply get(BackendClient& client, std::string_view path, std::optional<std::string> etag = std::nullopt) {
  testing::Handover<Reply> reply;
  client.getPublic(path, etag, true, reply.receiver());
  return reply.take();
}

// Both lambdas capture copies, so the client does not depend on the lifetime of the arguments.
std::shared_ptr<BackendClient> clientOf(std::string base, bool offline = false) {
  return BackendClient::make([base] { return base; }, [offline] { return offline; });
}

TEST(BackendClient, PublicGetSendsItsHeadersAndReadsTheReply) {
  LoopbackServer server;
  server.reply = [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, "body", {{"ETag", "\"t\""}, {"x-custom", "v"}}};
  };
  // Every trailing "/" of the base goes.
  const auto client = clientOf(server.baseAddress() + "///");
  const auto reply = get(*client, "/api/v1/wordpacks?lang=zh", "\"e\"");
  ASSERT_TRUE(reply.ok()) << reply.error().message;
  EXPECT_EQ(reply->statusCode, 200);
  EXPECT_EQ(reply->data, "body");
  // Reply headers are found whatever the case of the name: "etag" finds "ETag" and "X-Custom"
  // finds "x-custom".
  EXPECT_EQ(reply->header("etag"), "\"t\"");
  EXPECT_EQ(reply->header("X-Custom"), "v");
  EXPECT_EQ(reply->header("X-Missing"), std::nullopt);
  ASSERT_EQ(server.requests.size(), 1U);
  const auto& request = server.requests[0];
  // The path begins with its own slash, so the base must lose all of its slashes to give just one
  // here. The query goes out unchanged.
  EXPECT_EQ(request.requestLine, "GET /api/v1/wordpacks?lang=zh HTTP/1.1");
  EXPECT_EQ(request.headers.at("if-none-match"), "\"e\"");
  EXPECT_EQ(request.headers.at("x-tolv-ui-language"), L10n::current().tableKey());
  EXPECT_FALSE(request.headers.contains("authorization"));

  // An empty entity tag is not sent.
  ASSERT_TRUE(get(*client, "/x", "").ok());
  EXPECT_FALSE(server.requests[1].headers.contains("if-none-match"));
}

TEST(BackendClient, StatusesOfThePublicGet) {
  LoopbackServer server;
  int status = 200;
  std::string body;
  // Capturing by reference lets the loop below change status and body between requests without
  // setting a new callback.
  server.reply = [&](const LoopbackServer::Request&) { return LoopbackServer::Reply{status, body}; };
  const auto client = clientOf(server.baseAddress());
  struct Case {
    int status;
    std::string body;
    std::optional<AiError> error;
  };
  // 304 and 204 count as success with empty data, so a caller has to look at statusCode before
  // using the body. "oops" is not JSON and therefore gives the same error as no body at all.
  const std::vector<Case> cases = {
      {304, "", {}},
      {204, "", {}},
      {404, R"({"detail":"没有这个词库"})", AiError{"没有这个词库", 404, std::nullopt}},
      {500, "oops", AiError::fromResponse(500, std::nullopt)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    status = c.status;
    body = c.body;
    const auto reply = get(*client, "/p");
    if (c.error) {
      ASSERT_FALSE(reply.ok());
      EXPECT_EQ(reply.error(), *c.error);
    } else {
      ASSERT_TRUE(reply.ok()) << reply.error().message;
      EXPECT_EQ(reply->statusCode, c.status);
      EXPECT_EQ(reply->data, "");
    }
  }
}

TEST(BackendClient, FailuresBeforeAndInsteadOfAReply) {
  LoopbackServer server;
  // Offline mode and addresses that are not https (plain http only to the
  // loopback host) fail before anything is sent.
  EXPECT_EQ(get(*clientOf(server.baseAddress(), true), "/p").error(), AiError::keyed("offline.blocked"));
  EXPECT_EQ(get(*clientOf("http://example.com"), "/p").error(), AiError::keyed("ai.err.server"));
  EXPECT_EQ(get(*clientOf("not an address"), "/p").error(), AiError::keyed("ai.err.server"));
  // Of the clients above only the offline one was given this server's address, so this shows that
  // the offline check comes before sending.
  EXPECT_TRUE(server.requests.empty());

  // Port 0 lets the system choose a free port. Once the socket is closed nothing listens there, so
  // the connection attempt fails and must come back as the network error.
  QTcpServer closed;
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const auto port = closed.serverPort();
  closed.close();
  EXPECT_EQ(get(*clientOf("http://127.0.0.1:" + std::to_string(port)), "/p").error(), AiError::network());

  // A body longer than the client takes is refused, not collected.
  server.reply = [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, std::string(5000, 'x')};
  };
  // The third argument limits the body to 1000 bytes. The reply has 5000, so it becomes an error
  // although its status is 200.
  const auto small = BackendClient::make([&] { return server.baseAddress(); }, [] { return false; }, 1000);
  EXPECT_EQ(get(*small, "/p").error(), AiError::keyed("ai.err.server"));
}

}  // namespace
}  // namespace tolv::core
