/*
 * Checks how a session identity is read from a token and how the session state answers a request
 * for that token. Identities are made from a token text, a generation and an invalidated flag;
 * most token texts come from the jwt helper, which wraps a JSON payload. A state is loading,
 * signed out, signed in with an identity, or failed with an error, and both requestToken and
 * requestError depend on which it is. Times are passed in as numbers, so no test depends on the
 * clock.
 */
#include "TolvCore/Account/account_session_state.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/Account/account_test_support.h"

namespace tolv::core {
namespace {

using testing::jwt;

TEST(AccountSessionIdentity, ReadsTheAccountAndExpiryClaimsOfTheTokenPayload) {
  struct Case {
    const char* name;
    std::string token;
    std::optional<std::int64_t> accountID;  // absent: no identity
    std::optional<double> expiresAt = std::nullopt;
  };
  // An account number must be a whole JSON number from 1 to 9223372036854775807: 7.0 counts as 7,
  // while 7.5, true, "7" and one above the maximum give no identity. The expiry is laxer: true
  // reads as 1.0, and a string is ignored without costing the identity. The 4n+1 row has a payload
  // of 17 characters, and a single Base64 character left over holds 6 bits, too few for a byte.
  const Case cases[] = {
      {"a whole number", jwt(R"({"user_id":7})"), 7},
      {"a whole real number", jwt(R"({"user_id":7.0})"), 7},
      {"the largest account number", jwt(R"({"user_id":9223372036854775807})"), 9223372036854775807},
      {"an expiry", jwt(R"({"user_id":42,"exp":1700000000})"), 42, 1700000000.0},
      {"a fractional expiry", jwt(R"({"user_id":42,"exp":1700000000.5})"), 42, 1700000000.5},
      {"a Boolean expiry", jwt(R"({"user_id":42,"exp":true})"), 42, 1.0},
      {"an expiry of another type", jwt(R"({"user_id":42,"exp":"1700000000"})"), 42},
      {"other claims and Unicode", jwt(R"({"sub":"用户","user_id":3,"phone":"13800138000"})"), 3},
      {"zero", jwt(R"({"user_id":0})"), std::nullopt},
      {"a negative number", jwt(R"({"user_id":-3})"), std::nullopt},
      {"a fraction", jwt(R"({"user_id":7.5})"), std::nullopt},
      {"true", jwt(R"({"user_id":true})"), std::nullopt},
      {"a string", jwt(R"({"user_id":"7"})"), std::nullopt},
      {"no account", jwt(R"({"exp":1700000000})"), std::nullopt},
      {"beyond the signed range", jwt(R"({"user_id":9223372036854775808})"), std::nullopt},
      {"a huge real number", jwt(R"({"user_id":1e300})"), std::nullopt},
      {"an array payload", jwt(R"([{"user_id":7}])"), std::nullopt},
      {"a payload that is no JSON", jwt("user_id=7"), std::nullopt},
      {"an empty payload", "a..c", std::nullopt},
      {"one piece", "abc", std::nullopt},
      {"four pieces", jwt(R"({"user_id":7})") + ".more", std::nullopt},
      {"a payload length of 4n+1", "a.eyJ1c2VyX2lkIjo3f.c", std::nullopt},
      {"a character outside Base64", "a.eyJ1c2VyX2lk*jo3fQ.c", std::nullopt},
      {"padding inside the payload", "a.eyJ1=2VyX2lkIjo3fQ.c", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto identity = AccountSessionIdentity::make(c.token, 5, false);
    // Presence is asserted first, since the lines below dereference both optionals; a token
    // rightly refused ends its case here.
    ASSERT_EQ(identity.has_value(), c.accountID.has_value());
    if (!identity) continue;
    EXPECT_EQ(identity->accountID(), *c.accountID);
    EXPECT_EQ(identity->tokenExpiresAt(), c.expiresAt);
    EXPECT_EQ(identity->token(), c.token);
    EXPECT_EQ(identity->generation(), 5u);
  }
  // Empty header and signature are not looked at; URL-safe characters decode.
  EXPECT_EQ(AccountSessionIdentity::make(".eyJ1c2VyX2lkIjoxLCJuIjoiPz8_Pj4-In0.", 0, false)->accountID(), 1);
}

// The same token read at generation 3 and at generation 4 gives unequal identities, so a
// comparison also notices a session that was replaced by an identical one. The last line moves the
// expiry by one second, which changes the token text too.
TEST(AccountSessionIdentity, EqualityTakesTheGenerationAndEveryOtherField) {
  const auto token = jwt(R"({"user_id":7,"exp":1700000000})");
  const auto at3 = *AccountSessionIdentity::make(token, 3, false);
  EXPECT_EQ(at3, *AccountSessionIdentity::make(token, 3, false));
  EXPECT_NE(at3, *AccountSessionIdentity::make(token, 4, false));
  EXPECT_NE(at3, *AccountSessionIdentity::make(token, 3, true));
  EXPECT_NE(at3, *AccountSessionIdentity::make(jwt(R"({"user_id":7,"exp":1700000001})"), 3, false));
}

TEST(AccountSessionIdentity, DescriptionShowsOnlyTheAccountAndTheGeneration) {
  const auto identity =
      *AccountSessionIdentity::make(jwt(R"({"user_id":42,"phone":"13800138000"})"), 9, false);
  // Comparing the whole text means that a token or the phone claim showing up in it would fail the
  // test.
  EXPECT_EQ(identity.description(), "AccountSessionIdentity(accountID: 42, generation: 9)");
}

TEST(AccountSessionState, RequestTokenFollowsTheStateAndTheExpiry) {
  // Has to stay equal to the exp claim in the token below, as the checks step around this moment.
  const double exp = 1700000000;
  const auto token = jwt(R"({"user_id":42,"exp":1700000000})");
  const auto signedIn = AccountSessionState::signedIn(*AccountSessionIdentity::make(token, 1, false));
  EXPECT_EQ(*signedIn.requestToken(exp - 1), token);
  // The time is not rounded to seconds: a millisecond before the expiry the token is still handed
  // out, and at the expiry itself it is already refused.
  EXPECT_EQ(*signedIn.requestToken(exp - 0.001), token);
  EXPECT_EQ(signedIn.requestToken(exp).error(), AccountSessionState::reauthenticationError());
  EXPECT_EQ(signedIn.requestToken(exp + 5).error(), AccountSessionState::reauthenticationError());
  EXPECT_FALSE(signedIn.identity()->requiresReauthentication(exp - 1));
  EXPECT_TRUE(signedIn.identity()->requiresReauthentication(exp));

  const auto noExpiry =
      AccountSessionState::signedIn(*AccountSessionIdentity::make(jwt(R"({"user_id":1})"), 1, false));
  // Without an exp claim the token does not run out, however late the time.
  EXPECT_TRUE(noExpiry.requestToken(1e12).ok());
  EXPECT_FALSE(noExpiry.identity()->requiresReauthentication(1e12));

  // An invalidated credential is still signed in, but its token is refused.
  const auto invalidated = AccountSessionState::signedIn(*AccountSessionIdentity::make(token, 2, true));
  EXPECT_NE(invalidated.identity(), nullptr);
  // requestError stays empty here although requestToken fails with 401, so a caller that looks at
  // requestError alone does not learn of the rejected credential.
  EXPECT_EQ(invalidated.requestError(), std::nullopt);
  EXPECT_EQ(invalidated.requestToken(exp - 100).error().statusCode, 401);
  // Time 0 lies long before the expiry, so the flag alone must ask for the new sign-in.
  EXPECT_TRUE(invalidated.identity()->requiresReauthentication(0));

  // Being signed out is no error: the result succeeds and holds an absent token, so callers have
  // to check both the result and the optional inside it.
  EXPECT_EQ(*AccountSessionState::signedOut().requestToken(exp), std::nullopt);
  EXPECT_EQ(AccountSessionState::signedOut().requestError(), std::nullopt);
  const auto loading = AccountSessionState::loading().requestToken(exp);
  EXPECT_EQ(loading.error(), (AiError{L10n::t("account.session.loading"), 0, std::nullopt}));
  EXPECT_EQ(AccountSessionState::loading().requestError(), loading.error());
  // A failed state hands back its error unchanged, code included, through both calls.
  const AiError carried{"x", 0, "E1"};
  EXPECT_EQ(AccountSessionState::failed(carried).requestToken(exp).error(), carried);
  EXPECT_EQ(AccountSessionState::failed(carried).requestError(), carried);
}

TEST(AccountSessionState, TheReauthenticationErrorAsksForANewSignIn) {
  const auto error = AccountSessionState::reauthenticationError();
  EXPECT_EQ(error.message, L10n::t("account.reauthenticate"));
  EXPECT_EQ(error.statusCode, 401);
  EXPECT_EQ(error.tolvCode, std::nullopt);
  // The error has no tolvCode, so action() must arrive at reLogin without one.
  EXPECT_EQ(error.action(), AiErrorAction::reLogin);
}

TEST(AccountSessionState, EqualityIsByCaseAndPayload) {
  const auto identity = *AccountSessionIdentity::make(jwt(R"({"user_id":1})"), 1, false);
  EXPECT_EQ(AccountSessionState::loading(), AccountSessionState::loading());
  EXPECT_NE(AccountSessionState::loading(), AccountSessionState::signedOut());
  EXPECT_EQ(AccountSessionState::signedIn(identity), AccountSessionState::signedIn(identity));
  // Same token, generation 2 instead of 1: the case matches and only the payload differs.
  EXPECT_NE(AccountSessionState::signedIn(identity),
            AccountSessionState::signedIn(*AccountSessionIdentity::make(identity.token(), 2, false)));
  EXPECT_EQ(AccountSessionState::failed({"a", 0, std::nullopt}),
            AccountSessionState::failed({"a", 0, std::nullopt}));
  // The two errors differ in the code alone, and in the next check in the status alone, so neither
  // field may be left out of the comparison.
  EXPECT_NE(AccountSessionState::failed({"a", 0, std::nullopt}), AccountSessionState::failed({"a", 0, "c"}));
  EXPECT_NE(AccountSessionState::failed({"a", 0, std::nullopt}),
            AccountSessionState::failed({"a", 1, std::nullopt}));
}

TEST(AccountSessionState, FailuresOfTheSessionCarryTheirReason) {
  EXPECT_EQ(accountSessionFailure().message, L10n::t("account.session.failed"));
  // A reason is joined on with a colon and a space; without one the text ends after the general
  // message. The coordinator's file system test relies on this shape for its prefix check.
  EXPECT_EQ(accountSessionFailure("Permission denied").message,
            L10n::t("account.session.failed") + ": Permission denied");
  EXPECT_EQ(accountSessionFailure("x").statusCode, 0);
}

}  // namespace
}  // namespace tolv::core
