/*
 * Checks how an offline package is asked for and how the reply is read. The first tests go through
 * OfflineApi with a fake client that answers on the spot from a stored result, so neither a
 * network nor an event loop is needed. The later ones hand JSON and a status straight to
 * OfflinePackageURLResult::fromReply. Many cases take the one good reply of readyPackage and alter
 * a single member, so that a failure points to that member.
 */
#include "TolvCore/Offline/offline_api.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Service/service_json_client.h"

namespace tolv::core {
namespace {

using nlohmann::json;
using Result = std::variant<OfflinePackageURLResult, AiError>;

// Records each request and answers it with the result it was given.
class FakeClient : public ServiceJsonClient {
 public:
  explicit FakeClient(std::variant<ServiceJsonResponse, AiError> answer) : answer_(std::move(answer)) {}

  // Completes before it returns; ask() depends on this, as it reads the result right after the
  // call.
  void postJSON(std::string_view path, json body, bool authorized, Completion completion) override {
    // The parameters hide the fields of the same names, hence the explicit this.
    this->path = path;
    this->body = std::move(body);
    this->authorized = authorized;
    completion(answer_);
  }

  std::string path;
  json body;
  bool authorized = false;

 private:
  std::variant<ServiceJsonResponse, AiError> answer_;
};

// Sends one fixed selection and returns what came back. The callback writes to a local by
// reference, so it must run while packageURL is still on the stack.
Result ask(const std::shared_ptr<FakeClient>& client) {
  std::optional<Result> result;
  const std::string languages[] = {"mvf", "bo"};
  const OfflineFeature features[] = {OfflineFeature::ocr};
  OfflineApi(client).packageURL(languages, features, TibetanDialect::amdo,
                                [&](Result r) { result = std::move(r); });
  // ASSERT_TRUE cannot be used here: it returns without a value, and this function has to return
  // one.
  EXPECT_TRUE(result);
  return *result;
}

// The digest is in upper case on purpose: ReadsAReadyPackage expects it back in lower case.
json readyPackage() {
  return {{"downloadUrl", "https://cdn.example.com/p/ocr.zip?sig=1"},
          {"sha256", "ABCDEF0123"},
          {"sizeBytes", 1500},
          {"fileName", "ocr-mvf.zip"}};
}

TEST(OfflineApi, PostsTheSelectionAuthorised) {
  auto client = std::make_shared<FakeClient>(ServiceJsonResponse{200, readyPackage()});
  ask(client);
  EXPECT_EQ(client->path, "/api/v1/offline/package/url");
  EXPECT_TRUE(client->authorized);
  // Compared as JSON, so the order of members does not matter but the order inside the lists does.
  // The dialect amdo travels as "ad".
  EXPECT_EQ(client->body, json::parse(R"({"platform": "linux", "languages": ["mvf", "bo"],
                                          "features": ["ocr"], "tibetanDialect": "ad"})"));
}

TEST(OfflineApi, ReadsAReadyPackage) {
  auto client = std::make_shared<FakeClient>(ServiceJsonResponse{200, readyPackage()});
  const auto result = ask(client);
  OfflinePackageURLResult::Ready expected;
  expected.downloadUrl = "https://cdn.example.com/p/ocr.zip?sig=1";
  expected.sha256 = "abcdef0123";
  expected.sizeBytes = 1500;
  expected.fileName = "ocr-mvf.zip";
  EXPECT_EQ(result, Result(OfflinePackageURLResult{expected}));
}

// An error from the client must pass through with its code and details intact; only a reply that
// arrived but cannot be read becomes a parse error.
TEST(OfflineApi, FailuresOfTheClientComeUnchangedAndUnreadableRepliesAsParseErrors) {
  const AiError offline = AiError::keyed("offline.blocked");
  EXPECT_EQ(ask(std::make_shared<FakeClient>(offline)), Result(offline));
  const AiError server{"quota", 429, "Q1"};
  EXPECT_EQ(ask(std::make_shared<FakeClient>(server)), Result(server));
  auto noFile = readyPackage();
  noFile["fileName"] = "";
  EXPECT_EQ(ask(std::make_shared<FakeClient>(ServiceJsonResponse{200, noFile})), Result(AiError::parse()));
}

TEST(OfflinePackageURLResult, ReadsBuildingAnswers) {
  struct Case {
    const char* reply;
    int status;
    std::int64_t retry;
  };
  // Status 202 means building even when the body says "ready". The wait has a floor of 2 seconds,
  // so 0 and -40 both give 2 while 3 stays 3. A wait that is missing or is text, such as "5",
  // gives 10.
  const Case cases[] = {
      {R"({"status": "ready", "downloadUrl": "https://a/b"})", 202, 10},
      {R"({"status": "building", "retryAfterSeconds": 0})", 200, 2},
      {R"({"status": "building", "retryAfterSeconds": 2})", 200, 2},
      {R"({"status": "building", "retryAfterSeconds": 3})", 200, 3},
      {R"({"status": "building", "retryAfterSeconds": "5"})", 200, 10},
      {R"({"status": "building", "retryAfterSeconds": -40})", 200, 2},
      {R"({})", 202, 10},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.reply);
    const auto result = OfflinePackageURLResult::fromReply(json::parse(c.reply), c.status);
    ASSERT_TRUE(result);
    // Comparing the whole variant also fails the test if the reply was taken for a ready package.
    EXPECT_EQ(result->value, (std::variant<OfflinePackageURLResult::Ready, OfflinePackageURLResult::Building>(
                                 OfflinePackageURLResult::Building{c.retry})));
  }
}

TEST(OfflinePackageURLResult, ReadsReadyFieldsWithTheirDefaults) {
  struct Case {
    const char* name;
    std::function<json()> reply;
    std::function<void(OfflinePackageURLResult::Ready&)> expect;  // changes to the plain package
  };
  const auto plain = [] { return readyPackage(); };
  const Case cases[] = {
      {"plain", plain, [](auto&) {}},
      {"inside package",
       [] {
         return json{{"status", "ready"}, {"package", readyPackage()}};
       },
       [](auto&) {}},
      {"package not an object",
       [] {
         // A "package" that is not an object is passed over, and the members beside it are read
         // instead.
         auto reply = readyPackage();
         reply["package"] = "x";
         return reply;
       },
       [](auto&) {}},
      {"other status word",
       [] {
         // With status 200, a word other than "building" does not stop a complete package from
         // being read as ready.
         auto reply = readyPackage();
         reply["status"] = "failed";
         return reply;
       },
       [](auto&) {}},
      {"size with exponent",
       [] {
         auto reply = readyPackage();
         // JSON holds this as a floating-point number; it is accepted and becomes 1500000000.
         reply["sizeBytes"] = 1.5e9;
         return reply;
       },
       [](auto& r) { r.sizeBytes = 1'500'000'000; }},
      {"size with fraction",
       [] {
         auto reply = readyPackage();
         // The fraction is cut off, not rounded: 99.9 gives 99.
         reply["sizeBytes"] = 99.9;
         return reply;
       },
       [](auto& r) { r.sizeBytes = 99; }},
      {"ttl not an integer",
       [] {
         auto reply = readyPackage();
         // An optional member of the wrong kind is left at its default; it does not spoil the
         // package.
         reply["ttlSeconds"] = 12.5;
         return reply;
       },
       [](auto&) {}},
      {"every optional field",
       [] {
         auto reply = readyPackage();
         reply.update(json::parse(R"({"version": "3", "expiresAt": "tomorrow", "ttlSeconds": 60,
             "features": ["ocr"], "languages": ["mvf"], "requestedLanguages": ["mvf", "zh"],
             "unsupported": {"zh": ["ocr"]}})"));
         return reply;
       },
       [](auto& r) {
         r.version = "3";
         r.expiresAt = "tomorrow";
         r.ttlSeconds = 60;
         r.features = {"ocr"};
         r.languages = {"mvf"};
         r.requestedLanguages = {"mvf", "zh"};
         r.unsupported = {{"zh", {"ocr"}}};
       }},
      {"lists of other kinds",
       [] {
         auto reply = readyPackage();
         // One bad element drops the whole collection: the 1 discards "mvf" as well, and the text
         // under "bo" discards the good list under "zh".
         reply.update(json::parse(R"({"version": 3, "features": "ocr", "languages": ["mvf", 1],
             "unsupported": {"zh": ["ocr"], "bo": "x"}})"));
         return reply;
       },
       [](auto&) {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const auto result = OfflinePackageURLResult::fromReply(c.reply(), 200);
    ASSERT_TRUE(result);
    // The plain reply goes through the same reader, so each case states only its difference.
    // ReadsAReadyPackage checks the plain values themselves.
    auto expected =
        std::get<OfflinePackageURLResult::Ready>(OfflinePackageURLResult::fromReply(plain(), 200)->value);
    c.expect(expected);
    EXPECT_EQ(std::get<OfflinePackageURLResult::Ready>(result->value), expected);
  }
}

TEST(OfflinePackageURLResult, RefusesPackagesWithoutTheirEssentials) {
  struct Case {
    const char* key;
    json value;  // null removes the member
  };
  // Numbers are not converted from other kinds, so "1500" and true are refused as sizes, and 1e30
  // does not fit in 64 bits. A file name must be a single path component, which rules out ".." and
  // "a/b.zip".
  const Case cases[] = {
      {"downloadUrl", nullptr}, {"downloadUrl", 5},      {"downloadUrl", "http://a b"},
      {"downloadUrl", ""},      {"sha256", nullptr},     {"sha256", 12},
      {"sizeBytes", nullptr},   {"sizeBytes", "1500"},   {"sizeBytes", true},
      {"sizeBytes", 1e30},      {"fileName", nullptr},   {"fileName", ""},
      {"fileName", ".."},       {"fileName", "a/b.zip"}, {"fileName", 7},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.key) + " " + c.value.dump());
    auto reply = readyPackage();
    // The nullptr in the table turns into a JSON null, which marks the member for removal, so null
    // itself is never sent.
    if (c.value.is_null()) {
      reply.erase(c.key);
    } else {
      reply[c.key] = c.value;
    }
    EXPECT_EQ(OfflinePackageURLResult::fromReply(reply, 200), std::nullopt);
  }
  EXPECT_EQ(OfflinePackageURLResult::fromReply(json::array(), 200), std::nullopt);
}

}  // namespace
}  // namespace tolv::core
