// The service client against a server on the loopback address, with the
// account session held in memory.
#include "TolvCore/Backend/backend_client.h"

#include <gtest/gtest.h>
#include <QNetworkRequest>
#include <QUrl>

#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/service_request.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"

namespace tolv::core {
namespace {

using nlohmann::json;
using testing::accountToken;
using testing::Handover;
using testing::LoopbackClient;
using testing::LoopbackServer;
using testing::MemorySession;
using testing::Reported;
using JsonResult = Result<json, AiError>;
using RawResult = Result<BackendClient::RawResponse, AiError>;
using Reply = LoopbackServer::Reply;

// The error for a raw call made without a token. Its 401 is set locally: the tests that expect it
// also check that no request went out.
AiError loggedOut() {
  auto error = AiError::keyed("account.loggedOut");
  error.statusCode = 401;
  return error;
}

// Unlike a fixture that signs out in SetUp, this one leaves the session still loading. Each test
// that sends through it must first sign in or out, or the client refuses with loadingError.
class BackendClientTest : public ::testing::Test {
 protected:
  // With neither token nor identity given, the client uses what the session holds. Passing them
  // lets a test ask for an authorization that the session may not match.
  JsonResult post(std::string_view path, json body = json::object(),
                  std::optional<std::string> token = std::nullopt,
                  std::optional<AccountSessionIdentity> identity = std::nullopt) {
    Handover<JsonResult> received;
    loop.client->post(path, std::move(body), true, std::move(token), std::move(identity),
                      received.receiver());
    return received.take();
  }
  // The order of arguments differs from the client's: accept comes before headers and body here,
  // and after them there. An empty accept set leaves a status such as 409 an error.
  RawResult sendRaw(std::string_view path, std::string method, std::set<int> accept = {},
                    BackendClient::Headers headers = {}, std::optional<std::string> body = std::nullopt) {
    Handover<RawResult> received;
    loop.client->sendRaw(path, std::move(method), std::move(body), std::move(headers), std::nullopt,
                         std::nullopt, std::move(accept), received.receiver());
    return received.take();
  }
  // An ETag that is missing or empty sends no If-None-Match field, so the server answers with the
  // full body.
  RawResult getPublic(std::optional<std::string> etag) {
    Handover<RawResult> received;
    loop.client->getPublic("/api/v1/packs/index", std::move(etag), false, received.receiver());
    return received.take();
  }

  // loop is built from server and session.store, so it must be declared after both. It is then
  // also destroyed before them.
  LoopbackServer server;
  MemorySession session;
  LoopbackClient loop{server, session.store};
};

TEST_F(BackendClientTest, SendsJsonWithTheUiLanguageAndTheSessionsToken) {
  const auto token = accountToken(7);
  session.signIn(token);
  // The extra slashes at the end of the base must not reach the request line, which is expected to
  // start at a single slash.
  loop.setBase(server.baseAddress() + "///");
  server.reply = [](const LoopbackServer::Request&) { return Reply{200, R"({"text":"好"})"}; };

  // The query goes to the server but is cut from the reported path, as the last check shows.
  const auto result = post("/api/v1/ai/translate?trace=1", json{{"text", "hi"}});
  ASSERT_TRUE(result) << result.error().message;
  EXPECT_EQ(*result, (json{{"text", "好"}}));

  // Asserted and not just expected, since front() on an empty container is undefined.
  ASSERT_EQ(server.requests.size(), 1u);
  const auto& request = server.requests.front();
  EXPECT_EQ(request.requestLine, "POST /api/v1/ai/translate?trace=1 HTTP/1.1");
  EXPECT_EQ(request.headers.at("content-type"), "application/json");
  EXPECT_EQ(request.headers.at("x-tolv-ui-language"), L10n::current().tableKey());
  EXPECT_EQ(request.headers.at("authorization"), "Bearer " + token);
  EXPECT_EQ(request.body, R"({"text":"hi"})");
  EXPECT_EQ(loop.reported(), (std::vector<Reported>{{"/api/v1/ai/translate", 200, false}}));
}

TEST_F(BackendClientTest, EveryOperationFailsAtOnceOfflineOrWithoutAUsableAddress) {
  // Signed in, so that no refusal below can be put down to a missing token.
  session.signIn(accountToken(7));
  struct Condition {
    const char* name;
    bool offline;
    std::string base;
    AiError expected;
  };
  // In each row one thing is wrong. The offline row has a usable address, and the ftp row names
  // the loopback host, so there the scheme alone is refused. Plain http is accepted for loopback,
  // as the other tests rely on.
  const Condition conditions[] = {
      {"offline", true, server.baseAddress(), AiError::keyed("offline.blocked")},
      // The token never travels in the clear to another machine.
      {"plain http to a remote host", false, "http://example.com", AiError::keyed("ai.err.server")},
      {"not an address", false, "::not a url::", AiError::keyed("ai.err.server")},
      {"another scheme", false, "ftp://127.0.0.1", AiError::keyed("ai.err.server")},
  };
  // The operations complete with different result types, so each wrapper passes on only the error.
  // Four conditions with five operations make 20 combinations.
  const std::pair<const char*, std::function<void(BackendClient&, std::function<void(AiError)>)>>
      operations[] = {
          {"post",
           [](BackendClient& c, auto done) {
             c.post("/p", json::object(), true, std::nullopt, std::nullopt,
                    [done](JsonResult r) { done(r.error()); });
           }},
          {"get",
           [](BackendClient& c, auto done) {
             c.get("/p", true, std::nullopt, std::nullopt, [done](JsonResult r) { done(r.error()); });
           }},
          {"postJSON",
           [](BackendClient& c, auto done) {
             c.postJSON("/p", json::object(), false, std::nullopt, std::nullopt,
                        [done](Result<BackendClient::JSONResponse, AiError> r) { done(r.error()); });
           }},
          {"sendRaw",
           [](BackendClient& c, auto done) {
             c.sendRaw("/p", "PUT", "x", {}, std::nullopt, std::nullopt, {},
                       [done](RawResult r) { done(r.error()); });
           }},
          {"getPublic",
           [](BackendClient& c, auto done) {
             c.getPublic("/p", "e", true, [done](RawResult r) { done(r.error()); });
           }},
      };
  for (const auto& condition : conditions) {
    loop.offline = condition.offline;
    loop.setBase(condition.base);
    for (const auto& [name, call] : operations) {
      SCOPED_TRACE(std::string(condition.name) + " / " + name);
      // A list and not a single error, so that a completion called twice would show as a size of
      // 2.
      std::vector<AiError> errors;
      call(*loop.client, [&](AiError error) { errors.push_back(std::move(error)); });
      // Before the call returned, on this thread.
      ASSERT_EQ(errors.size(), 1u);
      EXPECT_EQ(errors.front(), condition.expected);
    }
  }
  // A call refused before sending leaves no trace at the server and none in the reports.
  EXPECT_TRUE(server.requests.empty());
  EXPECT_TRUE(loop.reported().empty());
}

TEST_F(BackendClientTest, SignedOutCallsGoWithoutATokenAndRawCallsAreRefused) {
  session.signOut();
  server.reply = [](const LoopbackServer::Request&) { return Reply{200, "{}"}; };
  // Signed out, a JSON call still goes out, just without the authorization field.
  ASSERT_TRUE(post("/api/v1/ai/ocr"));
  ASSERT_EQ(server.requests.size(), 1u);
  EXPECT_EQ(server.requests.front().headers.count("authorization"), 0u);

  // A raw call in the same state is refused before sending, so the request count stays at 1.
  EXPECT_EQ(sendRaw("/api/v1/backup/zh", "GET").error(), loggedOut());
  EXPECT_EQ(server.requests.size(), 1u);

  // A provider's empty token is no token either.
  BackendClient::Configuration configuration;
  configuration.baseURL = [&] { return server.baseAddress(); };
  // The client is built by hand here because the token provider itself has to be replaced, which
  // the session in memory does not allow for.
  configuration.token = []() -> Result<std::optional<std::string>, AiError> {
    return std::optional<std::string>("");
  };
  configuration.report = [](auto, int, bool) {};
  const auto client = BackendClient::make(std::move(configuration));
  // The gate says the client is online, so the refusal can only come from the token.
  client->setOfflineGate([] { return false; });
  Handover<RawResult> received;
  client->sendRaw("/api/v1/backup/zh", "GET", std::nullopt, {}, std::nullopt, std::nullopt, {},
                  received.receiver());
  EXPECT_EQ(received.take().error(), loggedOut());
  EXPECT_EQ(server.requests.size(), 1u);
}

TEST_F(BackendClientTest, RefusesCallsTheSessionCannotAuthorise) {
  // A second session whose identities never belong to the fixture's own. Signing in to it twice
  // replaces what it holds, but both identities are kept here as values.
  MemorySession other;
  const auto otherIdentity = other.signIn(accountToken(8));
  const auto expired = accountToken(9, 1'000'000'000.0);
  const auto expiredIdentity = other.signIn(expired);
  struct Case {
    const char* name;
    std::function<void()> arrange;
    std::optional<std::string> token;
    std::optional<AccountSessionIdentity> identity;
    AiError expected;
  };
  // The first case must stay first: the cases share one session, and any sign-in or sign-out ends
  // its loading state. The expired identity is also foreign to the session, yet the call asks for
  // a new sign-in and is not cancelled, so expiry is decided before the mismatch. An identity
  // given while signed out cancels the call; it does not go out without a token.
  const Case cases[] = {
      {"still loading", [] {}, std::nullopt, std::nullopt, AccountSessionState::loadingError()},
      {"expired identity given", [&] { session.signIn(accountToken(7)); }, std::nullopt, expiredIdentity,
       AccountSessionState::reauthenticationError()},
      {"token of another identity", [&] { session.signIn(accountToken(7)); }, "t", otherIdentity,
       AiError::cancelled()},
      {"identity of another session", [&] { session.signIn(accountToken(7)); }, std::nullopt, otherIdentity,
       AiError::cancelled()},
      {"token the store does not hold", [&] { session.signIn(accountToken(7)); }, "other-token", std::nullopt,
       AiError::cancelled()},
      {"session's own token expired", [&] { session.signIn(expired); }, std::nullopt, std::nullopt,
       AccountSessionState::reauthenticationError()},
      {"signed out, identity given", [&] { session.signOut(); }, std::nullopt, otherIdentity,
       AiError::cancelled()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ(post("/api/v1/account/profile", json::object(), c.token, c.identity).error(), c.expected);
  }
  // Checked once after the loop, so it covers every case: none of them reached the server or was
  // reported.
  EXPECT_TRUE(server.requests.empty());
  EXPECT_TRUE(loop.reported().empty());
}

TEST_F(BackendClientTest, ASignOutWhileARequestIsInFlightEndsItAsCancelled) {
  session.signIn(accountToken(7));
  // The sign-out happens after the request has arrived and before its reply is returned. The
  // client therefore gets a valid 200 for a session that has ended, and must check the session
  // again before passing the text on.
  server.reply = [&](const LoopbackServer::Request&) {
    session.signOut();
    return Reply{200, R"({"text":"late"})"};
  };
  EXPECT_EQ(post("/api/v1/ai/writing").error(), AiError::cancelled());

  // The first call left the session signed out, and a raw call would then be refused unsent. The
  // reply signs out again, so the raw call meets the same change in flight.
  session.signIn(accountToken(7));
  EXPECT_EQ(sendRaw("/api/v1/backup/zh", "DELETE").error(), AiError::cancelled());
  EXPECT_EQ(server.requests.size(), 2u);
  // The reply did arrive, so the calls are reported as such.
  EXPECT_EQ(loop.reported().size(), 2u);
}

TEST_F(BackendClientTest, A401MarksTheSessionForANewSignInWithoutRetrying) {
  // Kept from before the call, so that its generation can be compared with the one after the 401.
  const auto identity = session.signIn(accountToken(7));
  const std::string body = R"({"detail":"登录失效"})";
  server.reply = [&](const LoopbackServer::Request&) { return Reply{401, body}; };

  const auto result = post("/api/v1/ai/translate");
  EXPECT_EQ(result.error(), AiError::fromResponse(401, body));
  EXPECT_EQ(server.requests.size(), 1u);
  // The 401 does not sign the account out. The identity stays, marked as invalidated and with its
  // generation raised by one, so the identity held from before no longer has the current
  // generation.
  const auto state = session.store->state();
  ASSERT_NE(state.identity(), nullptr);
  EXPECT_TRUE(state.identity()->cloudCredentialInvalidated());
  EXPECT_EQ(state.identity()->generation(), identity.generation() + 1);

  // The next call asks for a new sign-in without a request.
  EXPECT_EQ(post("/api/v1/ai/translate").error(), AccountSessionState::reauthenticationError());
  EXPECT_EQ(server.requests.size(), 1u);
}

TEST_F(BackendClientTest, MapsRepliesToResultsAndErrors) {
  session.signOut();
  struct Case {
    const char* name;
    Reply reply;
    // Each case sets exactly one of object and error. The loop looks at object first and reads
    // error without a check otherwise, so a case with neither would read an empty optional.
    std::optional<json> object;
    std::optional<AiError> error;
  };
  // A 2xx reply that is empty, not JSON or not an object becomes an empty object and not an error.
  // For other statuses the error is built from status, body and, for the 503, the X-Tolv-Code
  // field.
  const Case cases[] = {
      {"empty 2xx body", {204, ""}, json::object(), std::nullopt},
      {"2xx body not JSON", {200, "<html>"}, json::object(), std::nullopt},
      {"2xx JSON array", {200, "[1,2]"}, json::object(), std::nullopt},
      {"2xx JSON object", {201, R"({"a":1})"}, json{{"a", 1}}, std::nullopt},
      {"5xx with the service's text and code",
       {503, R"({"detail":"维护中"})", {{"X-Tolv-Code", "MAINTENANCE"}}},
       std::nullopt,
       AiError::fromResponse(503, R"({"detail":"维护中"})", {{"X-Tolv-Code", "MAINTENANCE"}})},
      {"5xx without a body", {500, ""}, std::nullopt, AiError::fromResponse(500, "")},
      {"4xx",
       {404, R"({"detail":"没有"})"},
       std::nullopt,
       AiError::fromResponse(404, R"({"detail":"没有"})")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply = [&](const LoopbackServer::Request&) { return c.reply; };
    const auto result = post("/api/v1/sync/health");
    if (c.object) {
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_EQ(*result, *c.object);
    } else {
      ASSERT_FALSE(result);
      EXPECT_EQ(result.error(), *c.error);
    }
  }
  // Every reply is reported once, errors included, so reports and cases share their indexes. Index
  // 4 is the 503 case; a case added before it moves this index.
  ASSERT_EQ(loop.reported().size(), std::size(cases));
  EXPECT_EQ(loop.reported()[4], (Reported{"/api/v1/sync/health", 503, false}));
}

TEST_F(BackendClientTest, RawCallsSendTheirOwnFieldsAndAcceptTheStatusesAsked) {
  session.signIn(accountToken(7));
  server.reply = [](const LoopbackServer::Request&) {
    return Reply{
        409, "conflict", {{"Content-Type", "text/plain"}, {"X-Tolv-Code", "BUSY"}, {"ETag", "\"v2\""}}};
  };
  // Accepting 409 turns the conflict into a result with its body and fields. The language given
  // here replaces the one the client would send itself. The body needs its explicit length of 3,
  // since a string made from the literal alone would end at the zero byte.
  const auto accepted = sendRaw("/api/v1/backup/zh", "PUT", {409},
                                {{"Content-Type", "application/octet-stream"}, {"X-Tolv-UI-Language", "en"}},
                                std::string("\x1f\x8b\x00", 3));
  ASSERT_TRUE(accepted) << accepted.error().message;
  EXPECT_EQ(accepted->statusCode, 409);
  EXPECT_EQ(accepted->data, "conflict");
  // The server sent the field as ETag; the lookup ignores case and keeps the quotes in the value.
  EXPECT_EQ(accepted->header("etag"), "\"v2\"");
  const auto& put = server.requests.front();
  EXPECT_EQ(put.requestLine, "PUT /api/v1/backup/zh HTTP/1.1");
  EXPECT_EQ(put.body, std::string("\x1f\x8b\x00", 3));
  EXPECT_EQ(put.headers.at("content-type"), "application/octet-stream");
  EXPECT_EQ(put.headers.at("x-tolv-ui-language"), "en");

  // Not accepted: the error leaves the reply's fields out.
  EXPECT_EQ(sendRaw("/api/v1/backup/zh", "PUT").error(), AiError::fromResponse(409, "conflict"));
}

TEST_F(BackendClientTest, PublicCallsSendTheirETagWithoutATokenAndAccept304) {
  // Signed in on purpose: the missing authorization field then shows that public calls leave the
  // token out, and not that there was none to send.
  session.signIn(accountToken(7));
  server.reply = [](const LoopbackServer::Request& request) {
    // Any If-None-Match field gets a 304 here, whatever its value, so the reply also reveals
    // whether the client sent one.
    if (request.headers.contains("if-none-match")) return Reply{304, ""};
    return Reply{200, "pack index", {{"ETag", "abc"}}};
  };
  const auto fresh = getPublic("");
  ASSERT_TRUE(fresh);
  EXPECT_EQ(fresh->statusCode, 200);
  EXPECT_EQ(fresh->data, "pack index");
  const auto unchanged = getPublic("abc");
  ASSERT_TRUE(unchanged);
  // An unchanged file is a success with an empty body. The caller has to look at the status to
  // tell it from a fresh one.
  EXPECT_EQ(unchanged->statusCode, 304);
  EXPECT_EQ(unchanged->data, "");
  ASSERT_EQ(server.requests.size(), 2u);
  EXPECT_EQ(server.requests[0].headers.count("if-none-match"), 0u);
  EXPECT_EQ(server.requests[1].headers.at("if-none-match"), "abc");
  for (const auto& request : server.requests) EXPECT_EQ(request.headers.count("authorization"), 0u);

  // For the 404 the service's detail becomes the message. For the 500 the expected error is built
  // without a body, so the text "oops" does not reach it.
  const std::pair<Reply, RawResult> statuses[] = {
      {{204, ""}, BackendClient::RawResponse{204, "", {}}},
      {{404, R"({"detail":"没有这个词库"})"}, AiError{"没有这个词库", 404, std::nullopt}},
      {{500, "oops"}, AiError::fromResponse(500, std::nullopt)},
  };
  for (const auto& [reply, expected] : statuses) {
    SCOPED_TRACE(reply.status);
    server.reply = [&](const LoopbackServer::Request&) { return reply; };
    const auto result = getPublic(std::nullopt);
    if (expected) {
      ASSERT_TRUE(result) << result.error().message;
      EXPECT_EQ(result->statusCode, expected->statusCode);
      EXPECT_EQ(result->data, "");
    } else {
      EXPECT_EQ(result.error(), expected.error());
    }
  }
}

TEST_F(BackendClientTest, TimeOutsRefusedConnectionsAndOversizedBodiesFail) {
  session.signOut();
  // Small limits keep the test short. They belong to a separate client, so the fixture's own loop
  // keeps its settings, while the server and the session store are shared.
  BackendHttpSession::Configuration limits;
  limits.requestTimeout = std::chrono::milliseconds(300);
  limits.resourceTimeout = std::chrono::seconds(5);
  limits.maxBodyBytes = 1024;
  LoopbackClient limited(server, session.store, std::make_shared<BackendHttpSession>(limits));

  // The last field holds the reply back well past the 300 ms request timeout. The call ends as a
  // network error and is reported with status 0, since no reply came.
  server.reply = [](const LoopbackServer::Request&) { return Reply{200, "{}", {}, 5000}; };
  Handover<JsonResult> slow;
  limited.client->post("/api/v1/ai/ocr", json::object(), false, std::nullopt, std::nullopt, slow.receiver());
  EXPECT_EQ(slow.take().error(), AiError::network());
  EXPECT_EQ(limited.reported(), (std::vector<Reported>{{"/api/v1/ai/ocr", 0, false}}));

  // 4096 bytes against a limit of 1024. The server was reached, so the error is the server's and
  // not the network's.
  server.reply = [](const LoopbackServer::Request&) { return Reply{200, std::string(4096, 'x')}; };
  Handover<RawResult> large;
  limited.client->getPublic("/api/v1/packs/big", std::nullopt, true, large.receiver());
  // Refused rather than collected.
  EXPECT_EQ(large.take().error(), AiError::keyed("ai.err.server"));

  // Relies on nothing listening on port 1 of this machine, so the connection is refused at once
  // and does not run into the timeout.
  limited.setBase("http://127.0.0.1:1");
  Handover<JsonResult> refused;
  limited.client->get("/api/v1/sync/health", false, std::nullopt, std::nullopt, refused.receiver());
  EXPECT_EQ(refused.take().error(), AiError::network());
}

// Offline, every call at start fails before it reaches the service: a
// failure of the network, not of the service, and no issue to report.
TEST_F(BackendClientTest, AServiceThatCannotBeReachedFailsWithoutAReportedIssue) {
  // Needed even though these calls carry no token: a session still loading could fail them with
  // its own error before the connection is tried.
  session.signOut();
  LoopbackClient offline(server, session.store);
  offline.setBase("http://127.0.0.1:1");
  for (const char* path : {"/api/v1/client-config", "/api/v1/sync/health", "/api/v1/ai/translate"}) {
    SCOPED_TRACE(path);
    Handover<JsonResult> failed;
    offline.client->get(path, false, std::nullopt, std::nullopt, failed.receiver());
    EXPECT_EQ(failed.take().error(), AiError::network());
  }
  // A refused connection leaves no report, whereas a request that times out is reported with
  // status 0.
  EXPECT_TRUE(offline.reported().empty());
}

TEST_F(BackendClientTest, ATokenNeverFollowsARedirectToAnotherOrigin) {
  session.signIn(accountToken(7));
  // Also on the loopback address, but on a port of its own, which is enough to make it another
  // origin.
  LoopbackServer elsewhere;
  // A 307 asks for the same method and body at the new address, so a client that followed it would
  // repeat the POST there.
  server.reply = [&](const LoopbackServer::Request&) {
    return Reply{307, "", {{"Location", elsewhere.baseAddress() + "/steal"}}};
  };
  // With a token on the request, the redirect ends the call as a network error, and the second
  // server sees nothing.
  EXPECT_EQ(post("/api/v1/ai/translate").error(), AiError::network());
  EXPECT_TRUE(elsewhere.requests.empty());

  // Without a token the same redirect is followed.
  session.signOut();
  elsewhere.reply = [](const LoopbackServer::Request&) { return Reply{200, R"({"moved":true})"}; };
  EXPECT_EQ(*post("/api/v1/ai/translate"), (json{{"moved", true}}));
  EXPECT_EQ(elsewhere.requests.size(), 1u);
}

TEST_F(BackendClientTest, RunsLocalWorkOnlyForTheExpectedSession) {
  MemorySession other;
  const auto stranger = other.signIn(accountToken(8));
  struct Case {
    const char* name;
    std::function<std::optional<AccountSessionIdentity>()> arrange;
    // The identity from arrange is what the caller expects; this field is the error that should
    // follow from it.
    std::optional<AiError> expected;  // none: the work runs
  };
  // Expecting no identity means expecting to be signed out, so a signed-in session cancels the
  // work. In the last case the same account signs in twice, and the identity from the first time
  // no longer counts: the match is on the sign-in, not on the account.
  const Case cases[] = {
      {"signed out, none expected",
       [&] {
         session.signOut();
         return std::optional<AccountSessionIdentity>();
       },
       std::nullopt},
      {"signed in, none expected",
       [&] {
         session.signIn(accountToken(7));
         return std::optional<AccountSessionIdentity>();
       },
       AiError::cancelled()},
      {"signed in as expected", [&] { return std::optional(session.signIn(accountToken(7))); }, std::nullopt},
      {"signed in as someone else",
       [&] {
         session.signIn(accountToken(7));
         return std::optional(stranger);
       },
       AiError::cancelled()},
      {"signed in again since",
       [&] {
         const auto before = session.signIn(accountToken(7));
         session.signIn(accountToken(7));
         return std::optional(before);
       },
       AiError::cancelled()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto expected = c.arrange();
    // The work raises this count, so a refusal must leave it at 0. That shows the check comes
    // before the work and does not just discard its result.
    int runs = 0;
    const auto outcome =
        loop.client->withCurrentAuthorization(expected, [&]() -> Result<int, AiError> { return ++runs; });
    if (c.expected) {
      EXPECT_EQ(outcome.error(), *c.expected);
      EXPECT_EQ(runs, 0);
    } else {
      ASSERT_TRUE(outcome);
      EXPECT_EQ(runs, 1);
    }
  }

  // A session that was never signed in or out. Expecting no identity does not match it either,
  // because loading is not the same as signed out. The work would return success, so the error
  // cannot be its own.
  MemorySession loading;
  LoopbackClient unread(server, loading.store);
  const auto outcome =
      unread.client->withCurrentAuthorization(std::nullopt, [] { return Result<void, AiError>(); });
  EXPECT_EQ(outcome.error(), AccountSessionState::loadingError());
}

TEST(BackendUiLanguage, NamesTheCurrentUiLanguageOnOtherRequests) {
  // The request is only built and never sent, so nothing has to answer at this address.
  QNetworkRequest request(QUrl("wss://api.example.com/asr"));
  setUiLanguage(request);
  EXPECT_EQ(request.rawHeader("X-Tolv-UI-Language").toStdString(), L10n::current().tableKey());
}

TEST(BackendRawResponse, FindsHeaderFieldsIgnoringCase) {
  const BackendClient::RawResponse response{200, "", {{"X-Sha256", "abc"}, {"Content-Type", "x"}}};
  EXPECT_EQ(response.header("x-sha256"), "abc");
  EXPECT_EQ(response.header("CONTENT-TYPE"), "x");
  // The whole name must match: x-sha is only the start of X-Sha256 and finds nothing.
  EXPECT_FALSE(response.header("x-sha"));
}

}  // namespace
}  // namespace tolv::core
