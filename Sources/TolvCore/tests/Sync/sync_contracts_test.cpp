#include "TolvCore/Sync/sync_contracts.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace tolv::core {
namespace {

using Json = SyncContracts::Json;
using Notice = SyncContracts::Notice;

TEST(SyncHealth, ReadsOnlyStrictBooleans) {
  struct Case {
    const char* name;
    const char* reply;
    SyncContracts::Health expected;
    bool anyEnabled;
  };
  const Case cases[] = {
      {"devices_and_ws", R"({"devices":true,"ws":true})", {true, false, false, false, true}, true},
      {"ws_alone_enables_nothing", R"({"ws":true})", {false, false, false, false, true}, false},
      {"string_true_is_false", R"({"clip":"true"})", {}, false},
      {"numbers_one_and_zero", R"({"clip":1,"lexicon":0,"devices":2})", {false, true, false, false, false}, true},
      {"phrases_key_is_v2", R"({"phrases":true,"phrases_v2":true})", {false, false, true, false, false}, true},
      {"not_an_object", R"([true])", {}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto health = SyncContracts::Health::parse(Json::parse(c.reply));
    EXPECT_EQ(health, c.expected);
    EXPECT_EQ(health.anyEnabled(), c.anyEnabled);
  }
}

TEST(SyncDevices, ParsesLenientlyAndSkipsElementsWithoutId) {
  const auto devices = SyncContracts::Device::parseList(Json::parse(R"([
    {"deviceId":"d1","current":1,"revoked":2,"platform":"macos"},
    {"device_id":7,"deviceId":"d2","revoked":"true","last_seen_at":"2024-01-01T00:00:00Z"},
    {"name":"no id"},
    {"device_id":"","lastSeenAt":"x","model":5},
    "not an object"
  ])"));
  ASSERT_EQ(devices.size(), 3u);
  EXPECT_EQ(devices[0].deviceID, "d1");
  EXPECT_EQ(devices[0].platform, "macos");
  EXPECT_TRUE(devices[0].current);
  EXPECT_TRUE(devices[0].revoked) << "revoked reads leniently: 2 is true";
  EXPECT_EQ(devices[1].deviceID, "d2") << "a non-string device_id falls back to deviceId";
  EXPECT_FALSE(devices[1].revoked) << "strings are never Booleans";
  EXPECT_EQ(devices[1].lastSeenAt, "2024-01-01T00:00:00Z");
  EXPECT_EQ(devices[2].deviceID, "") << "an empty id is still an id";
  EXPECT_EQ(devices[2].lastSeenAt, "x");
  EXPECT_EQ(devices[2].model, "");
}

TEST(SyncNotices, DecodesEveryKindAndRefusesTheRest) {
  struct Case {
    const char* name;
    const char* text;
    Notice expected;
  };
  const Case cases[] = {
      {"clip_bare", R"({"type":"clip"})", {Notice::Kind::clip, 0, "", ""}},
      {"phrases_full", R"({"type":"phrases","rev":12,"origin_device":"m1"})", {Notice::Kind::phrases, 12, "", "m1"}},
      {"lexicon_string_rev", R"({"type":"lexicon","lang":"mvf","rev":"5"})", {Notice::Kind::lexicon, 5, "mvf", ""}},
      {"lexicon_empty_lang", R"({"type":"lexicon","lang":"","rev":5})", {}},
      {"lexicon_no_lang", R"({"type":"lexicon","rev":5})", {}},
      {"devices", R"({"type":"devices","rev":3})", {Notice::Kind::devices, 0, "", ""}},
      {"pong", R"({"type":"pong"})", {Notice::Kind::pong, 0, "", ""}},
      {"capitals", R"({"type":"CLIP"})", {}},
      {"type_not_string", R"({"type":1})", {}},
      {"not_json", "clip", {}},
      {"array", R"(["clip"])", {}},
      {"origin_not_string", R"({"type":"clip","origin_device":9})", {Notice::Kind::clip, 0, "", ""}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SyncContracts::parseNotice(c.text), c.expected);
  }
}

TEST(SyncSocket, PingFrameIsFifteenCharacters) {
  EXPECT_EQ(SyncContracts::pingFrame(), R"({"type":"ping"})");
  EXPECT_EQ(SyncContracts::pingFrame().size(), 15u);
}

TEST(SyncSocket, AddressSwapsSchemeAndNeverCarriesTheToken) {
  struct Case {
    const char* base;
    const char* expected;
  };
  const Case cases[] = {
      {"https://api.example.cn/", "wss://api.example.cn/api/v1/sync/ws"},
      {"https://api.example.cn//", "wss://api.example.cn/api/v1/sync/ws"},
      {"http://127.0.0.1:8080", "ws://127.0.0.1:8080/api/v1/sync/ws"},
      {"HTTPS://api.example.cn", "https://api.example.cn/api/v1/sync/ws"},  // kept; URLs lower-case schemes
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.base);
    const auto url = SyncContracts::wsURL(c.base);
    ASSERT_TRUE(url.has_value());
    EXPECT_EQ(*url, c.expected);
    EXPECT_EQ(url->find("token"), std::string::npos);
  }
  EXPECT_EQ(SyncContracts::authorizationHeader("t0k"), "Bearer t0k");
}

TEST(SyncSocket, ReconnectBackOffDoublesUpToSixtySeconds) {
  const std::pair<int, double> cases[] = {{-3, 1}, {0, 1}, {1, 2}, {2, 4}, {5, 32}, {6, 60}, {100, 60}};
  for (const auto& [attempt, delay] : cases) EXPECT_EQ(SyncContracts::reconnectDelay(attempt), delay) << attempt;
}

TEST(SyncReaders, IntOfIsLenientButNeverGuesses) {
  struct Case {
    const char* json;
    std::int64_t expected;
  };
  const Case cases[] = {
      {"3.9", 3},
      {"-3.9", -3},
      {R"("-12")", -12},
      {R"("+7")", 7},
      {R"("7.0")", 0},
      {R"("12a")", 0},
      {R"(" 5")", 0},
      {R"("")", 0},
      {R"("+-5")", 0},
      {R"("-")", 0},
      {R"("9223372036854775807")", 9223372036854775807},
      {R"("9223372036854775808")", 0},
      {"true", 1},
      {"false", 0},
      {"null", 0},
      {"[1]", 0},
      {"18446744073709551615", 0},
      {"1e300", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.json);
    EXPECT_EQ(SyncContracts::intOf(Json::parse(c.json)), c.expected);
  }
  EXPECT_EQ(SyncContracts::intOf(Json()), 0) << "nothing";
}

TEST(SyncReaders, BoolOfTakesBooleansAndNumbersOnly) {
  const std::pair<const char*, bool> cases[] = {{"true", true}, {"false", false}, {"1", true}, {"0", false},
                                                {"2", true},    {"-0.5", true},   {"0.0", false}, {R"("true")", false},
                                                {"null", false}, {"{}", false}};
  for (const auto& [json, expected] : cases) EXPECT_EQ(SyncContracts::boolOf(Json::parse(json)), expected) << json;
}

// Seconds since 1970 as Python's datetime reads each text (naive times as UTC),
// one line per text, from a single interpreter run.
std::vector<double> pythonEpochs(const std::vector<std::string>& texts) {
  std::string command =
      "python3 -c \"import sys,datetime as d\n"
      "for a in sys.argv[1:]:\n"
      " t=d.datetime.fromisoformat(a.replace('Z','+00:00'))\n"
      " t=t if t.tzinfo else t.replace(tzinfo=d.timezone.utc)\n"
      " print(repr(t.timestamp()))\"";
  for (const auto& text : texts) command += " '" + text + "'";
  std::vector<double> out;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) return out;
  char line[64];
  while (fgets(line, sizeof line, pipe) != nullptr) out.push_back(std::stod(line));
  pclose(pipe);
  return out;
}

TEST(SyncTimes, AgreeWithPythonDatetime) {
  const std::vector<std::string> forms = {
      "2024-05-01T12:30:00Z",          "2024-05-01T20:30:00+08:00",     "2024-05-01T12:30:00.250Z",
      "2024-05-01T12:30:00.123456789Z", "2024-05-01T07:00:00-05:30",    "1970-01-01T00:00:00Z",
      "1969-12-31T23:59:59Z",          "2024-02-29T23:59:59+14:00",     "2000-01-01T00:00:00.5+01:00",
      "2038-01-19T03:14:08Z",
  };
  const std::vector<double> expected = pythonEpochs(forms);
  ASSERT_EQ(expected.size(), forms.size());
  for (std::size_t i = 0; i < forms.size(); ++i) {
    SCOPED_TRACE(forms[i]);
    EXPECT_DOUBLE_EQ(SyncContracts::epoch(forms[i]), expected[i]);
  }
}

TEST(SyncTimes, ZoneFormsAndFallbacks) {
  const double utc = SyncContracts::epoch("2024-05-01T12:30:00Z");
  EXPECT_EQ(utc, 1714566600.0);
  EXPECT_EQ(SyncContracts::epoch("2024-05-01T20:30:00+08:00"), utc);
  EXPECT_EQ(SyncContracts::epoch("2024-05-01T12:30:00.250Z"), utc + 0.25);
  EXPECT_EQ(SyncContracts::epoch("2024-05-01T12:30:00"), utc) << "no zone reads as UTC";
  EXPECT_EQ(SyncContracts::epoch("2024-05-01T12:30:00 CEST"), utc)
      << "past 19 characters the fixed form ignores whatever follows";

  using namespace std::chrono;
  const auto now = [] { return duration<double>(system_clock::now().time_since_epoch()).count(); };
  for (const char* unreadable : {"2024/05/01T12:30:00Z", "", "2024-02-30T00:00:00Z", "2024-05-01 12:30:00Z"}) {
    SCOPED_TRACE(unreadable);
    const double before = now();
    const double value = SyncContracts::epoch(unreadable);
    EXPECT_GE(value, before);
    EXPECT_LE(value, now());
  }
}

}  // namespace
}  // namespace tolv::core
