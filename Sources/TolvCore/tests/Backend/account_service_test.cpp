// SMS sign-in, profile and sign-out against a server on the loopback address,
// with the account session held in memory.
#include "TolvCore/Backend/account_service.h"

#include <gtest/gtest.h>

#include "TolvCore/Account/account_session_store.h"
#include "TolvCore/Foundation/device_identity.h"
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
using Reply = LoopbackServer::Reply;
using Kind = AccountSessionState::Kind;

// Adds an HTTP status to a keyed error, for expectations such as "account.loggedOut" with 401.
AiError withStatus(std::string_view key, int status) {
  auto error = AiError::keyed(key);
  error.statusCode = status;
  return error;
}

// Builds the reply for a sign-in when a token is given, and for a profile when it is not. Without
// a token the member is left out altogether, not written as null.
std::string userReply(std::int64_t id, std::optional<std::string> token = std::nullopt) {
  json reply{{"user", {{"id", id}, {"phoneMasked", "138****5678"}, {"nickname", "Saran"}}}};
  if (token) reply["token"] = *token;
  return reply.dump();
}

// Each helper starts one call and returns its outcome, so the tests read as straight sequences.
// The members are declared in the order they depend on each other: the client needs the server and
// the session store, and the service needs the client.
class AccountServiceTest : public ::testing::Test {
 protected:
  Result<AccountService::SmsSendResult, AiError> sendSms(std::string phone) {
    Handover<Result<AccountService::SmsSendResult, AiError>> received;
    service.sendSms(std::move(phone), received.receiver());
    return received.take();
  }
  Result<EndUserProfile, AiError> verify(std::string phone = "13812345678", std::string code = "246810") {
    Handover<Result<EndUserProfile, AiError>> received;
    service.verifySms(std::move(phone), std::move(code), received.receiver());
    return received.take();
  }
  Result<EndUserProfile, AiError> fetchProfile() {
    Handover<Result<EndUserProfile, AiError>> received;
    service.fetchProfile(received.receiver());
    return received.take();
  }
  Result<void, AiError> logout() {
    Handover<Result<void, AiError>> received;
    service.logout(received.receiver());
    return received.take();
  }
  // The outcome of a call that must be decided before it returns.
  template <class T, class Call>
  Result<T, AiError> atOnce(Call call) {
    Handover<Result<T, AiError>> received;
    call(received.receiver());
    // Checked before take(), so an outcome that arrives only after the call has returned fails the
    // test.
    EXPECT_TRUE(received.arrived());
    return received.take();
  }
  Kind state() const { return session.store->state().kind(); }

  LoopbackServer server;
  MemorySession session;
  LoopbackClient loop{server, session.store};
  AccountService service{loop.client, session.store};
  // The profile that userReply(42) decodes to.
  const EndUserProfile saran{42, "138****5678", "Saran"};
};

TEST(AccountServicePhoneRule, AcceptsElevenAsciiDigitsOfAMainlandMobileNumber) {
  struct Case {
    const char* phone;
    bool valid;
  };
  // Blanks, tabs and the ideographic space around the number are tolerated, but a trailing line
  // feed is not. Inside it only ASCII digits count, so the same number in full-width digits is
  // refused. The number starts with 1 and has exactly eleven digits; 138 and 199 are accepted as
  // prefixes, 128 is not.
  const Case cases[] = {
      {"13812345678", true},
      {" 13812345678 ", true},
      {"\t19912345678\u3000", true},
      {"12812345678", false},
      {"23812345678", false},
      {"1381234567", false},
      {"138123456789", false},
      {"\uff11\uff13\uff18\uff11\uff12\uff13\uff14\uff15\uff16\uff17\uff18", false},
      {"13812345678\n", false},
      {"1381234567a", false},
      {"", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.phone);
    EXPECT_EQ(AccountService::isValidPhone(c.phone), c.valid);
  }
}

// Walks through the whole sign-in on one session: request a code, verify it, then read the profile
// with the token just stored. The requests are checked by position, so an extra call in between
// would shift the later checks.
TEST_F(AccountServiceTest, SignsInWithAnSmsCodeAndReadsTheProfile) {
  session.signOut();
  const auto token = accountToken(42);
  server.reply = [&](const LoopbackServer::Request& request) {
    // The space after the path ends the match there, so a longer path would not be taken for this
    // one.
    if (request.requestLine.starts_with("POST /api/v1/account/sms/send ")) {
      return Reply{200, R"({"ttlSeconds":120,"resendAfter":30,"devMode":true})"};
    }
    if (request.requestLine.starts_with("POST /api/v1/account/sms/verify "))
      return Reply{200, userReply(42, token)};
    // The profile reply has no token, so the stored one can only come from the verify reply.
    return Reply{200, userReply(42)};
  };

  const auto sent = sendSms(" 13812345678 ");
  ASSERT_TRUE(sent) << sent.error().message;
  EXPECT_EQ(*sent, (AccountService::SmsSendResult{120, 30, true}));
  // The phone goes as typed.
  EXPECT_EQ(json::parse(server.requests[0].body), (json{{"phone", " 13812345678 "}}));
  // Nobody is signed in yet, so the request for a code carries no credentials.
  EXPECT_EQ(server.requests[0].headers.count("authorization"), 0u);

  const auto signedIn = verify(" 13812345678 ", "246810");
  ASSERT_TRUE(signedIn) << signedIn.error().message;
  EXPECT_EQ(*signedIn, saran);
  const auto body = json::parse(server.requests[1].body);
  EXPECT_EQ(body["phone"], " 13812345678 ");
  EXPECT_EQ(body["code"], "246810");
  // Verifying a code also registers the device, with the same payload that DeviceIdentity builds
  // here.
  EXPECT_EQ(body["device"], json(DeviceIdentity::registrationPayload()));
  // The state is held in a local, so the identity pointer does not depend on a temporary.
  const auto stored = session.store->state();
  const auto* identity = stored.identity();
  ASSERT_NE(identity, nullptr);
  EXPECT_EQ(identity->accountID(), 42);
  EXPECT_EQ(session.storedToken(), token);

  const auto profile = fetchProfile();
  ASSERT_TRUE(profile) << profile.error().message;
  EXPECT_EQ(*profile, saran);
  EXPECT_EQ(server.requests[2].requestLine, "GET /api/v1/account/profile HTTP/1.1");
  // The token from the verify reply is used at once, without another step by the caller.
  EXPECT_EQ(server.requests[2].headers.at("authorization"), "Bearer " + token);
}

// Each member is judged on its own, and a bad one takes its default instead of failing the
// request: 300 and 60 seconds, and no developer mode.
TEST_F(AccountServiceTest, CodeRequestRepliesFallBackToTheirDefaults) {
  struct Case {
    const char* reply;
    AccountService::SmsSendResult expected;
  };
  // A whole number may be written as 120.0 and is read as 120, while 12.5 falls back to 300.
  // Strings, null and Booleans do not count as numbers, and the number 1 does not count as a
  // Boolean.
  const Case cases[] = {
      {"{}", {300, 60, false}},
      {"", {300, 60, false}},
      {R"({"ttlSeconds":"120","resendAfter":null,"devMode":1})", {300, 60, false}},
      {R"({"ttlSeconds":120.0,"resendAfter":45,"devMode":false})", {120, 45, false}},
      {R"({"ttlSeconds":12.5,"resendAfter":true})", {300, 60, false}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    server.reply = [&](const LoopbackServer::Request&) { return Reply{200, c.reply}; };
    const auto sent = sendSms("13812345678");
    ASSERT_TRUE(sent) << sent.error().message;
    EXPECT_EQ(*sent, c.expected);
  }
}

// Shows the order of the checks as well: a malformed number is reported as such even in offline
// mode, so the phone is checked before the connection. Each refusal arrives before the call
// returns.
TEST_F(AccountServiceTest, RefusedPhonesAndOfflineModeSendNothing) {
  loop.offline = true;
  EXPECT_EQ((atOnce<AccountService::SmsSendResult>([&](auto done) {
              service.sendSms("1381234567", done);
            })).error(),
            AiError::keyed("login.phoneInvalid"));
  EXPECT_EQ((atOnce<AccountService::SmsSendResult>([&](auto done) {
              service.sendSms("13812345678", done);
            })).error(),
            AiError::keyed("offline.blocked"));
  EXPECT_EQ((atOnce<EndUserProfile>([&](auto done) { service.verifySms("13812345678", "1", done); })).error(),
            AiError::keyed("offline.blocked"));
  // Back online, the refusal can only be due to the number itself.
  loop.offline = false;
  EXPECT_EQ((atOnce<AccountService::SmsSendResult>([&](auto done) {
              service.sendSms("12812345678\n", done);
            })).error(),
            AiError::keyed("login.phoneInvalid"));
  // Covers all the calls above, since the list is never cleared in between.
  EXPECT_TRUE(server.requests.empty());
}

// A reply with status 200 is not enough to replace a session. An unusable token is reported as a
// server error, an unusable user as a parse error, and in both cases account 7 stays signed in.
TEST_F(AccountServiceTest, AnUnusableSignInReplyKeepsTheEarlierSession) {
  const auto earlier = session.signIn(accountToken(7));
  const auto token = accountToken(42);
  struct Case {
    const char* name;
    std::string reply;
    AiError expected;
  };
  // The last three rows carry a valid token, so it is the user that stops the sign-in before the
  // token replaces the earlier session.
  const Case cases[] = {
      {"empty token", userReply(42, ""), AiError::keyed("ai.err.server")},
      {"token not a string", R"({"token":5,"user":{"id":42}})", AiError::keyed("ai.err.server")},
      {"user missing", json{{"token", token}}.dump(), AiError::parse()},
      {"user null", json{{"token", token}, {"user", nullptr}}.dump(), AiError::parse()},
      {"user without id", json{{"token", token}, {"user", {{"phoneMasked", "1"}}}}.dump(), AiError::parse()},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    server.reply = [&](const LoopbackServer::Request&) { return Reply{200, c.reply}; };
    EXPECT_EQ(verify().error(), c.expected);
    ASSERT_NE(session.store->state().identity(), nullptr);
    EXPECT_EQ(*session.store->state().identity(), earlier);
  }

  // The keychain refuses the token.
  session.failWrites = true;
  server.reply = [&](const LoopbackServer::Request&) { return Reply{200, userReply(42, token)}; };
  EXPECT_EQ(verify().error(), AiError::keyed("account.loginSaveFailed"));
}

// A successful result from verifySms does not prove a usable session: the profile is returned
// although the token could not be turned into an identity. Callers that need the session have to
// look at the store's state.
TEST_F(AccountServiceTest, ATokenThatIsNoIdentityStillSignsInButLeavesTheSessionFailed) {
  server.reply = [&](const LoopbackServer::Request&) {
    return Reply{200, userReply(42, "not-a-bearer-token")};
  };
  const auto profile = verify();
  ASSERT_TRUE(profile) << profile.error().message;
  EXPECT_EQ(*profile, saran);
  EXPECT_EQ(state(), Kind::kFailed);
}

// Only the id is required. A phone that is not a string becomes empty and a nickname that is null
// becomes unset, so neither of them costs the user the profile.
TEST(AccountServiceProfile, DecodesTheUserLeniently) {
  struct Case {
    const char* name;
    json reply;
    std::optional<EndUserProfile> expected;  // none: "ai.err.parse"
  };
  // The id has to be a whole number: 7 and 7.0 both give 7, while 7.5, "7" and true are refused
  // and not converted.
  const Case cases[] = {
      {"phone a number, nickname null",
       {{"user", {{"id", 7}, {"phoneMasked", 138}, {"nickname", nullptr}}}},
       EndUserProfile{7, "", std::nullopt}},
      {"id written with a zero fraction", {{"user", {{"id", 7.0}}}}, EndUserProfile{7, "", std::nullopt}},
      {"other members ignored",
       {{"user", {{"id", 9}, {"phoneMasked", "1**"}, {"nickname", "N"}, {"vip", true}}}},
       EndUserProfile{9, "1**", "N"}},
      {"id a Boolean", {{"user", {{"id", true}}}}, std::nullopt},
      {"id a string", {{"user", {{"id", "7"}}}}, std::nullopt},
      {"id with a fraction", {{"user", {{"id", 7.5}}}}, std::nullopt},
      {"id missing", {{"user", json::object()}}, std::nullopt},
      {"user an array", {{"user", json::array()}}, std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = AccountService::decodeUser(c.reply);
    if (c.expected) {
      ASSERT_TRUE(decoded);
      EXPECT_EQ(*decoded, *c.expected);
    } else {
      // All the refused forms share one error, so a caller cannot tell which part was unreadable.
      EXPECT_EQ(decoded.error(), AiError::parse());
    }
  }
}

// Goes through the session states that refuse a profile, and checks that each refusal is immediate
// and sends nothing.
TEST_F(AccountServiceTest, AProfileIsAskedOnlyForAUsableSession) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    AiError expected;
  };
  // The rows share one session and build on each other, so their order matters. The first needs
  // the session as the fixture creates it, before any sign-in or sign-out. The third switches to
  // offline mode, which stays on for the rows after it; the expired session is still reported as
  // such, so the session is checked before the connection.
  const Case cases[] = {
      {"still loading", [] {}, AccountSessionState::loadingError()},
      {"signed out", [&] { session.signOut(); }, withStatus("account.loggedOut", 401)},
      {"signed out in offline mode",
       [&] {
         session.signOut();
         loop.offline = true;
       },
       withStatus("account.loggedOut", 401)},
      {"expired", [&] { session.signIn(accountToken(42, 1'000'000'000.0)); },
       AccountSessionState::reauthenticationError()},
      {"signed in, offline", [&] { session.signIn(accountToken(42)); }, AiError::keyed("offline.blocked")},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    c.arrange();
    EXPECT_EQ((atOnce<EndUserProfile>([&](auto done) { service.fetchProfile(done); })).error(), c.expected);
  }
  EXPECT_TRUE(server.requests.empty());
}

// The session belongs to account 42 and the reply to account 43. A readable profile with the wrong
// id is refused like an unreadable one, so one account's data is never returned for another.
TEST_F(AccountServiceTest, AProfileOfAnotherAccountIsUnreadable) {
  session.signIn(accountToken(42));
  server.reply = [](const LoopbackServer::Request&) { return Reply{200, userReply(43)}; };
  EXPECT_EQ(fetchProfile().error(), AiError::parse());
}

// Has two halves. First a 401 marks the current session as needing a new sign-in, then a 401 for
// an older session arrives after a newer one has taken its place.
TEST_F(AccountServiceTest, A401AsksForANewSignInOnceAndLeavesALaterSessionAlone) {
  const auto signedIn = session.signIn(accountToken(42));
  server.reply = [](const LoopbackServer::Request&) { return Reply{401, R"({"detail":"token expired"})"}; };
  EXPECT_EQ(fetchProfile().error(), AccountSessionState::reauthenticationError());
  const auto afterwards = session.store->state();
  const auto* marked = afterwards.identity();
  ASSERT_NE(marked, nullptr);
  EXPECT_TRUE(marked->cloudCredentialInvalidated());
  // The rejected token stays in the session; only the mark on it changes.
  EXPECT_EQ(marked->token(), signedIn.token());
  // Not asked again, neither by the client nor here.
  EXPECT_EQ(server.requests.size(), 1u);
  // The mark alone stops this call, at once and without a request.
  EXPECT_EQ((atOnce<EndUserProfile>([&](auto done) { service.fetchProfile(done); })).error(),
            AccountSessionState::reauthenticationError());
  EXPECT_EQ(server.requests.size(), 1u);

  // The user signs in again while the rejected request is on its way.
  session.signIn(accountToken(42, std::nullopt, "second"));
  std::optional<AccountSessionIdentity> later;
  server.reply = [&](const LoopbackServer::Request&) {
    // Signing in from within the reply places the new session after the request was sent and
    // before its 401 is received. The request went out with "second", so the rejection must not
    // touch "third".
    later = session.signIn(accountToken(42, std::nullopt, "third"));
    return Reply{401, R"({"detail":"token expired"})"};
  };
  // The outcome is a cancellation, not a call to sign in again, because the user has already done
  // so.
  EXPECT_EQ(fetchProfile().error(), AiError::cancelled());
  ASSERT_TRUE(later);
  EXPECT_EQ(*session.store->state().identity(), *later);
  EXPECT_FALSE(session.store->state().identity()->cloudCredentialInvalidated());
}

// Signing out is a local matter first: every row ends signed out with no stored token and a
// successful outcome, whether the service agrees, fails or is never reached.
TEST_F(AccountServiceTest, SigningOutClearsTheTokenWhateverTheServiceAnswers) {
  struct Case {
    const char* name;
    std::function<void()> arrange;
    // How many requests reach the test server. It is zero without a connection, in offline mode
    // and with an expired token.
    std::size_t requests;
  };
  const Case cases[] = {
      {"service accepts", [&] { server.reply = [](auto&) {
                                  return Reply{200, "{}"};
                                }; }, 1},
      {"service fails", [&] { server.reply = [](auto&) {
                                return Reply{500, R"({"detail":"down"})"};
                              }; }, 1},
      {"service rejects the token", [&] { server.reply = [](auto&) {
                                            return Reply{401, "{}"};
                                          }; }, 1},
      {"no connection", [&] { loop.setBase("http://127.0.0.1:1"); }, 0},
      {"offline mode", [&] { loop.offline = true; }, 0},
      {"expired token", [&] { session.signIn(accountToken(42, 1'000'000'000.0)); }, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Undoes what an earlier row changed: the recorded requests, offline mode and the base
    // address.
    server.requests.clear();
    loop.offline = false;
    loop.setBase(server.baseAddress());
    const auto token = accountToken(42);
    session.signIn(token);
    // Runs after the sign-in, so that the row with the expired token can replace the fresh
    // session.
    c.arrange();
    const auto outcome = logout();
    ASSERT_TRUE(outcome) << outcome.error().message;
    EXPECT_EQ(state(), Kind::kSignedOut);
    EXPECT_FALSE(session.storedToken());
    // Stops the test on a mismatch, since the checks below index the first request.
    ASSERT_EQ(server.requests.size(), c.requests);
    if (c.requests > 0) {
      EXPECT_EQ(server.requests[0].requestLine, "POST /api/v1/account/logout HTTP/1.1");
      EXPECT_EQ(server.requests[0].headers.at("authorization"), "Bearer " + token);
      EXPECT_EQ(server.requests[0].body, "{}");
    }
  }
}

// Covers the sessions that a sign-out must not clear: one still loading, one already signed out,
// and one that another account opened in the meantime.
TEST_F(AccountServiceTest, SigningOutLeavesAnotherSessionAlone) {
  // The fixture's session is still loading here, so there is nothing yet to sign out of and the
  // call fails at once.
  EXPECT_EQ((atOnce<void>([&](auto done) { service.logout(done); })).error(),
            AccountSessionState::loadingError());

  session.signOut();
  // Signing out twice is harmless: the second call succeeds at once, without a request.
  EXPECT_TRUE((atOnce<void>([&](auto done) { service.logout(done); })));

  session.signIn(accountToken(42));
  const auto other = accountToken(77);
  server.reply = [&](const LoopbackServer::Request&) {
    // Account 77 signs in while the sign-out of account 42 waits for its reply.
    session.signIn(other);
    return Reply{200, "{}"};
  };
  // The service accepted the sign-out, yet the caller sees a cancellation, because the session it
  // was meant for is no longer the current one.
  EXPECT_EQ(logout().error(), AiError::cancelled());
  EXPECT_EQ(session.storedToken(), other);
  EXPECT_EQ(session.store->state().identity()->accountID(), 77);
  // The single request is the one for account 42; the two calls before it sent none.
  EXPECT_EQ(server.requests.size(), 1u);
}

}  // namespace
}  // namespace tolv::core
