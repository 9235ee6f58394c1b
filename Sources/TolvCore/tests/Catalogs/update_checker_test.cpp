/*
 * Tests UpdateChecker from its small parts up to a whole check over HTTP. The first tests cover
 * reading the local version from the bundle, parsing integers, reading an edition's segment of the
 * manifest and comparing version codes; they need no network. The UpdateCheck tests then start a
 * check with settings, an address, a local code and a network session, and examine the verdict or
 * AiError handed to the callback. Answers come from a loopback server, while an unusable address
 * or offline mode must be refused before any request.
 */
#include "TolvCore/Catalogs/update_checker.h"

#include <gtest/gtest.h>
#include <QNetworkAccessManager>
#include <QTcpServer>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/loopback_server.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using nlohmann::json;
using Outcome = Result<UpdateVerdict, AiError>;
using UpdateChecker::parseMacSegment;
using UpdateChecker::verdict;

// Fixes the name and leaves the link and notes empty. A row that expects info(230) thus also
// asserts that a missing minimum is 0 and that mistyped texts become empty.
MacUpdateInfo info(std::int64_t code, std::int64_t minimum = 0) { return {"2.3.0", code, minimum, "", ""}; }

TEST(UpdateChecker, ReadsTheLocalVersionFromTheBundle) {
  struct Case {
    const char* info;
    const char* name;
    std::int64_t code;
  };
  // Each value must be a JSON string, or its default is used: the number 2 gives the name "0" and
  // the number 231 the code 0. The code's text must be an integer from end to end, so a leading
  // space, a dotted version or an overflow gives 0 too, while a sign is allowed.
  const Case cases[] = {
      {R"({"CFBundleShortVersionString": "2.3.0", "CFBundleVersion": "231"})", "2.3.0", 231},
      {R"({"CFBundleVersion": "+7"})", "0", 7},
      {R"({"CFBundleVersion": "-3"})", "0", -3},
      {R"({"CFBundleShortVersionString": 2, "CFBundleVersion": "2.3.1"})", "0", 0},
      {R"({"CFBundleVersion": " 231"})", "0", 0},
      {R"({"CFBundleVersion": "99999999999999999999"})", "0", 0},
      {R"({"CFBundleVersion": 231})", "0", 0},
      {R"({})", "0", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    // Replaces the main bundle for each case, which is why Bundle::main() is asked again
    // afterwards.
    testing::installBundleInfo(c.info);
    EXPECT_EQ(UpdateChecker::localVersionName(*platform::Bundle::main()), c.name);
    EXPECT_EQ(UpdateChecker::localVersionCode(*platform::Bundle::main()), c.code);
  }
}

TEST(UpdateChecker, ParsesDecimalIntegersOnly) {
  EXPECT_EQ(UpdateChecker::parseDecimalInteger("230"), 230);
  EXPECT_EQ(UpdateChecker::parseDecimalInteger("+230"), 230);
  EXPECT_EQ(UpdateChecker::parseDecimalInteger("-0"), 0);
  // The largest 64-bit value still parses; one more, in the list below, gives no value instead of
  // wrapping round. The list also shows that the whole text must be consumed ("230 " fails) and
  // that only one sign is allowed.
  EXPECT_EQ(UpdateChecker::parseDecimalInteger("9223372036854775807"), INT64_MAX);
  for (const char* bad :
       {"", "+", "-", "+-1", "--1", "1.0", "1e3", "0x10", "a230", "230 ", "9223372036854775808"}) {
    EXPECT_EQ(UpdateChecker::parseDecimalInteger(bad), std::nullopt) << bad;
  }
}

TEST(UpdateChecker, ReadsTheEditionsSegment) {
  struct Case {
    const char* name;
    json segment;
    std::optional<MacUpdateInfo> info;
  };
  // The name and the code are essential: if either is missing or unreadable, there is no segment
  // at all. The other members fall back to 0 or an empty text. A code may be a number, cut toward
  // zero (230.9 to 230, -1.5 to -1), or text, whose surrounding spaces are dropped, unlike in the
  // bundle's version. 1e19 is refused because a signed 64-bit integer ends near 9.22e18.
  const Case cases[] = {
      {"every member",
       {{"versionName", "2.3.0"},
        {"versionCode", 230},
        {"minSupportedCode", 200},
        {"downloadUrl", "https://example.invalid/t.dmg"},
        {"notes", "修复"}},
       MacUpdateInfo{"2.3.0", 230, 200, "https://example.invalid/t.dmg", "修复"}},
      {"a code as text with spaces", {{"versionName", "2.3.0"}, {"versionCode", " \t230 "}}, info(230)},
      {"a fractional code is truncated", {{"versionName", "2.3.0"}, {"versionCode", 230.9}}, info(230)},
      {"a negative fraction toward zero", {{"versionName", "2.3.0"}, {"versionCode", -1.5}}, info(-1)},
      {"a text minimum",
       {{"versionName", "2.3.0"}, {"versionCode", 230}, {"minSupportedCode", "229"}},
       info(230, 229)},
      {"an unreadable minimum is 0",
       {{"versionName", "2.3.0"}, {"versionCode", 230}, {"minSupportedCode", "new"}},
       info(230)},
      {"mistyped texts are empty",
       {{"versionName", "2.3.0"}, {"versionCode", 230}, {"downloadUrl", 5}, {"notes", json::array()}},
       info(230)},
      {"a letter before the digits", {{"versionName", "2.3.0"}, {"versionCode", "v230"}}, std::nullopt},
      {"a code past 64 bits", {{"versionName", "2.3.0"}, {"versionCode", 1e19}}, std::nullopt},
      {"a code of null", {{"versionName", "2.3.0"}, {"versionCode", nullptr}}, std::nullopt},
      {"no code", {{"versionName", "2.3.0"}}, std::nullopt},
      {"an empty name", {{"versionName", ""}, {"versionCode", 230}}, std::nullopt},
      {"a numeric name", {{"versionName", 2.3}, {"versionCode", 230}}, std::nullopt},
      {"no object", json::array({1}), std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Reads the same segment under both keys, so the two editions can't drift apart in how they
    // treat its members.
    EXPECT_EQ(parseMacSegment(json{{"macos", c.segment}}, TolvEdition::full), c.info);
    EXPECT_EQ(parseMacSegment(json{{"macos_mongolian", c.segment}}, TolvEdition::mongolian), c.info);
  }
  // The Mongolian edition never falls back to the full edition's segment.
  const json both{{"macos", {{"versionName", "1"}, {"versionCode", 1}}},
                  {"macos_mongolian", {{"versionName", "2"}, {"versionCode", 2}}}};
  EXPECT_EQ(parseMacSegment(both, TolvEdition::full)->versionCode, 1);
  EXPECT_EQ(parseMacSegment(both, TolvEdition::mongolian)->versionCode, 2);
  EXPECT_EQ(parseMacSegment(json{{"macos", both["macos"]}}, TolvEdition::mongolian), std::nullopt);
}

TEST(UpdateChecker, ComparesTheLocalBuildWithThePublishedOne) {
  struct Case {
    std::int64_t local;
    MacUpdateInfo remote;
    UpdateVerdict::Kind kind;
  };
  // The local code is compared with the published one first, and the minimum matters only for an
  // older build. That's why 230 against 230 is up to date even with a minimum of 500, while 229 is
  // then required. A build equal to the minimum is still supported: 229 against 229 is merely
  // available, and 228 is required.
  const Case cases[] = {
      {229, info(230, 229), UpdateVerdict::Kind::available},
      {228, info(230, 229), UpdateVerdict::Kind::required},
      {230, info(230, 229), UpdateVerdict::Kind::upToDate},
      {231, info(230, 229), UpdateVerdict::Kind::upToDate},
      {0, info(230), UpdateVerdict::Kind::available},
      {230, info(230, 500), UpdateVerdict::Kind::upToDate},
      {229, info(230, 500), UpdateVerdict::Kind::required},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.local);
    const auto result = verdict(c.local, c.remote);
    EXPECT_EQ(result.kind, c.kind);
    // The published details travel with the verdict only when there is something newer to install.
    EXPECT_EQ(result.info, c.kind == UpdateVerdict::Kind::upToDate ? std::nullopt : std::optional(c.remote));
  }
}

class UpdateCheck : public testing::SettingsTest {
 protected:
  // Runs a check and waits for its one outcome.
  Outcome check(std::string_view baseURL, std::int64_t localCode) {
    // Collects outcomes in a list, not a single slot, so a callback that ran twice would show as a
    // size of 2.
    std::vector<Outcome> outcomes;
    UpdateChecker::check(*settings, baseURL, localCode, session,
                         [&](Outcome outcome) { outcomes.push_back(std::move(outcome)); });
    EXPECT_TRUE(testing::waitFor([&] { return !outcomes.empty(); }));
    EXPECT_EQ(outcomes.size(), 1U);
    // front() of an empty vector is undefined, so a check that never answered yields a blank error
    // after the failed expectations above.
    return outcomes.empty() ? Outcome(AiError{}) : outcomes.front();
  }
  // The verdict of a check, none for a failure.
  std::optional<UpdateVerdict> verdictOf(std::string_view baseURL, std::int64_t localCode) {
    const auto outcome = check(baseURL, localCode);
    if (!outcome) return std::nullopt;
    return *outcome;
  }
  void serve(int status, json body) {
    // Captures status and body by value, since the server calls this after serve() has returned.
    server.reply = [status, body](const testing::LoopbackServer::Request&) {
      return testing::LoopbackServer::Reply{status, body.dump()};
    };
  }
  static std::string messageOf(const Outcome& outcome) {
    return outcome ? "<verdict>" : outcome.error().message;
  }

  QNetworkAccessManager session;
  testing::LoopbackServer server;
  // The editions publish different codes and names, so a verdict taken from the wrong segment is
  // noticed.
  const json manifest{{"macos", {{"versionName", "2.3.0"}, {"versionCode", 230}, {"minSupportedCode", 229}}},
                      {"macos_mongolian", {{"versionName", "2.2.0"}, {"versionCode", 220}}}};
};

TEST_F(UpdateCheck, AsksTheLoopbackServerAndGivesTheVerdict) {
  serve(200, manifest);
  EXPECT_EQ(verdictOf(server.baseAddress(), 229),
            UpdateVerdict::available(*parseMacSegment(manifest, TolvEdition::full)));
  // Trailing slashes on the base address must disappear; the loop below expects the same request
  // path for all three checks.
  EXPECT_EQ(verdictOf(server.baseAddress() + "//", 228)->kind, UpdateVerdict::Kind::required);
  EXPECT_EQ(verdictOf(server.baseAddress(), 230), UpdateVerdict::upToDate());
  ASSERT_EQ(server.requests.size(), 3U);
  for (const auto& request : server.requests) {
    EXPECT_EQ(request.requestLine, "GET /ime/version.json HTTP/1.1");
    EXPECT_EQ(request.headers.at("x-tolv-ui-language"), "zh");
    // The version request carries the interface language but no credentials.
    EXPECT_FALSE(request.headers.contains("authorization"));
  }
}

TEST_F(UpdateCheck, ReadsTheMongolianEditionsOwnSegmentOnly) {
  testing::installEdition("mongolian");
  serve(200, manifest);
  // 219 is below this edition's 220, so the verdict carries the info read here; at 220 it would be
  // up to date and have none.
  EXPECT_EQ(verdictOf(server.baseAddress(), 219)->info->versionName, "2.2.0");
  // With only the full edition's segment on offer the check must fail. The message names macos for
  // this edition as well.
  serve(200, json{{"macos", manifest["macos"]}});
  EXPECT_EQ(messageOf(check(server.baseAddress(), 219)), "版本清单里没有 macos 段");
}

TEST_F(UpdateCheck, TurnsBadAnswersIntoErrors) {
  struct Case {
    const char* name;
    int status;
    std::string body;
    std::string message;
    int statusCode;
  };
  // Two kinds of failure. A successful status with an unusable body, even an empty one, reports
  // the missing segment with status code 0. An HTTP error keeps its status and shows the service's
  // own detail, or the general server message when the body has none.
  const Case cases[] = {
      {"a top-level array", 200, "[]", "版本清单里没有 macos 段", 0},
      {"invalid JSON", 200, "{", "版本清单里没有 macos 段", 0},
      {"no body", 204, "", "版本清单里没有 macos 段", 0},
      {"a segment without a name", 200, R"({"macos":{"versionCode":5}})", "版本清单里没有 macos 段", 0},
      {"the service's detail", 404, R"({"detail":"没有这个版本"})", "没有这个版本", 404},
      {"a failure without detail", 503, "oops", L10n::t("ai.err.server"), 503},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The reply refers to the current case, which is fine because check() waits for the outcome
    // within the same pass of the loop.
    server.reply = [&c](const testing::LoopbackServer::Request&) {
      return testing::LoopbackServer::Reply{c.status, c.body};
    };
    const auto outcome = check(server.baseAddress(), 1);
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(outcome.error().message, c.message);
    EXPECT_EQ(outcome.error().statusCode, c.statusCode);
  }
}

TEST_F(UpdateCheck, ReportsANetworkFailure) {
  QTcpServer closed;
  // Port 0 lets the system choose a free port. Closing the listener leaves an address where nobody
  // answers, so the connection fails without any outside host.
  ASSERT_TRUE(closed.listen(QHostAddress::LocalHost, 0));
  const auto address = "http://127.0.0.1:" + std::to_string(closed.serverPort());
  closed.close();
  const auto outcome = check(address, 1);
  ASSERT_FALSE(outcome.ok());
  // The status code is 0 because no HTTP answer was received.
  EXPECT_EQ(outcome.error(), (AiError{"网络连接失败,请检查网络后重试", 0, std::nullopt}));
}

TEST_F(UpdateCheck, RefusesAtOnceOfflineOrWithABadAddress) {
  // Doesn't wait: the callback has to run inside check() itself, or outcome is still empty on the
  // next line.
  const auto refusedAtOnce = [this](std::string_view baseURL) {
    std::optional<Outcome> outcome;
    UpdateChecker::check(*settings, baseURL, 1, session, [&](Outcome o) { outcome = std::move(o); });
    EXPECT_TRUE(outcome.has_value()) << baseURL;
    return outcome ? messageOf(*outcome) : std::string();
  };
  for (const char* bad :
       {"", "not a url", "http://example.com", "ftp://127.0.0.1", "https://", "//example.com"}) {
    EXPECT_EQ(refusedAtOnce(bad), "版本接口地址无效");
  }
  // Uses the working server address, so only the setting can cause this refusal.
  settings->set(SettingsKey::offlineMode, true);
  EXPECT_EQ(refusedAtOnce(server.baseAddress()), "单机模式下不可用");
  // The condition is never true, so this waits out its full limit and gives a stray request time
  // to arrive before the list is checked.
  testing::waitFor([] { return false; }, 50);
  EXPECT_TRUE(server.requests.empty());
}

}  // namespace
}  // namespace tolv::core
