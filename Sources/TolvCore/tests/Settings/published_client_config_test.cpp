/*
 * Checks the decoding of a published client configuration and the store that keeps the newest one.
 * accept decodes a reply, compares it with the record held for that origin, writes a new record to
 * the defaults as JSON text and answers true, false for no change, or an error. snapshot answers
 * from memory, and only for the origin the record belongs to; reload or a new settings object
 * reads the defaults again. The store holds a single record, so accepting a configuration from
 * another origin replaces it. A failed accept leaves the earlier state in place.
 */
#include "TolvCore/Settings/published_client_config.h"

#include <fstream>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Settings/published_client_config_store.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using Kind = ClientConfigError::Kind;
using testing::SettingsTest;

// Returns no value for a decoded configuration, so a table row can state success or the expected
// error in one field.
std::optional<Kind> errorKind(const std::variant<PublishedClientConfig, ClientConfigError>& result) {
  if (const auto* error = std::get_if<ClientConfigError>(&result)) return error->kind;
  return std::nullopt;
}

TEST(PublishedClientConfig, DecodesOnlySchemaOneWithANonNegativeIntegerVersion) {
  struct Case {
    const char* name;
    const char* json;
    std::optional<Kind> error;
    std::int64_t version = 0;
  };
  // Missing members and wrong kinds are decoding errors; integers outside the rules, such as
  // schema 2 or version -1, are invalidConfig. 2^63 - 1 is the largest version that fits, and one
  // more is refused instead of wrapping.
  const Case cases[] = {
      {"valid", R"({"schema": 1, "config_version": 3})", std::nullopt, 3},
      {"version zero", R"({"schema": 1, "config_version": 0})", std::nullopt, 0},
      {"largest version", R"({"schema": 1, "config_version": 9223372036854775807})", std::nullopt,
       9223372036854775807},
      {"other members ignored", R"({"features": {"x": [1]}, "schema": 1, "config_version": 7, "note": "hi"})",
       std::nullopt, 7},
      {"schema 2", R"({"schema": 2, "config_version": 1})", Kind::invalidConfig},
      {"schema 0", R"({"schema": 0, "config_version": 1})", Kind::invalidConfig},
      {"negative version", R"({"schema": 1, "config_version": -1})", Kind::invalidConfig},
      {"version missing", R"({"schema": 1})", Kind::decoding},
      {"schema missing", R"({"config_version": 1})", Kind::decoding},
      {"version as text", R"({"schema": 1, "config_version": "3"})", Kind::decoding},
      {"version real", R"({"schema": 1, "config_version": 3.5})", Kind::decoding},
      {"schema Boolean", R"({"schema": true, "config_version": 3})", Kind::decoding},
      {"version null", R"({"schema": 1, "config_version": null})", Kind::decoding},
      {"version above 64 bits", R"({"schema": 1, "config_version": 9223372036854775808})", Kind::decoding},
      {"array", R"([1, 3])", Kind::decoding},
      {"not JSON", R"({"schema": 1, "config_version": )", Kind::decoding},
      {"empty", "", Kind::decoding},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A plain nlohmann conversion would turn true into 1 and 3.5 into 3, so the kinds have to be
    // checked before the values are used.
    const auto result = PublishedClientConfig::decode(std::string_view(c.json));
    EXPECT_EQ(errorKind(result), c.error);
    if (!c.error) {
      EXPECT_EQ(std::get<PublishedClientConfig>(result), (PublishedClientConfig{1, c.version}));
    }
  }
}

// Adds shortcuts to the settings fixture: accept passes a reply to the settings object's store,
// and versionFor reduces a snapshot to its version, or to no value if nothing is held for that
// origin. Both go through settings at each call, so they follow recreate to the new object.
class ClientConfigStoreTest : public SettingsTest {
 protected:
  std::variant<bool, ClientConfigError> accept(std::string_view reply, std::string_view origin) {
    return settings->clientConfig().accept(reply, origin);
  }
  std::optional<std::int64_t> versionFor(std::string_view origin) const {
    const auto config = settings->clientConfig().snapshot(origin);
    return config ? std::optional(config->configVersion) : std::nullopt;
  }
};

TEST_F(ClientConfigStoreTest, KeepsTheNewestConfigurationOfOneOriginAtATime) {
  struct Step {
    const char* name;
    const char* reply;
    const char* origin;
    std::variant<bool, Kind> outcome;
    // What the store then answers for the two origins.
    std::optional<std::int64_t> first;
    std::optional<std::int64_t> second;
  };
  // The steps share one store, so their order matters. Within an origin a reply counts only if its
  // version is higher: after 3, another 3 and a 2 change nothing, then 4 does. A different origin
  // replaces the record whatever the version, which is why b at 1 and then a at 0 are both
  // accepted.
  const Step steps[] = {
      {"first reply, origin trimmed",
       R"({"schema": 1, "config_version": 3})",
       "https://a.example/",
       true,
       3,
       {}},
      {"same version", R"({"schema": 1, "config_version": 3})", "https://a.example", false, 3, {}},
      {"lower version", R"({"schema": 1, "config_version": 2})", "https://a.example//", false, 3, {}},
      {"higher version", R"({"schema": 1, "config_version": 4})", "https://a.example", true, 4, {}},
      {"bad schema keeps the record",
       R"({"schema": 2, "config_version": 9})",
       "https://a.example",
       Kind::invalidConfig,
       4,
       {}},
      {"undecodable keeps the record", R"({"schema": 1})", "https://b.example", Kind::decoding, 4, {}},
      {"another origin replaces it, lower version",
       R"({"schema": 1, "config_version": 1})",
       "https://b.example",
       true,
       {},
       1},
      {"back to the first origin", R"({"schema": 1, "config_version": 0})", "https://a.example", true, 0, {}},
  };
  for (const auto& step : steps) {
    SCOPED_TRACE(step.name);
    const auto outcome = accept(step.reply, step.origin);
    if (const auto* changed = std::get_if<bool>(&step.outcome)) {
      // ASSERT stops the test because later steps build on this one. The streamed std::get runs
      // only if the check fails, when the outcome does hold an error.
      ASSERT_TRUE(std::holds_alternative<bool>(outcome)) << std::get<ClientConfigError>(outcome).message;
      EXPECT_EQ(std::get<bool>(outcome), *changed);
    } else {
      ASSERT_TRUE(std::holds_alternative<ClientConfigError>(outcome));
      EXPECT_EQ(std::get<ClientConfigError>(outcome).kind, std::get<Kind>(step.outcome));
    }
    EXPECT_EQ(versionFor("https://a.example"), step.first);
    // Trailing slashes are ignored when asking as well as when accepting.
    EXPECT_EQ(versionFor("https://a.example///"), step.first);
    EXPECT_EQ(versionFor("https://b.example"), step.second);
  }
  // The record is the store's own, written as its JSON text.
  EXPECT_EQ(defaults->storedObject(PublishedClientConfigStore::defaultsKey),
            nlohmann::json(R"({"config":{"config_version":0,"schema":1},"origin":"https://a.example"})"));
  // Accepting posts nothing: announcing is the fetcher's part.
  EXPECT_TRUE(posted.empty());
}

TEST_F(ClientConfigStoreTest, ANewSettingsObjectReadsOnlyAValidStoredRecord) {
  struct Case {
    const char* name;
    nlohmann::json stored;
    std::optional<std::int64_t> version;
  };
  // Extra members are ignored, but a stored record is held to the same schema and version rules as
  // a reply, so a hand-written schema 2 is not read.
  const Case cases[] = {
      {"valid", R"({"origin":"https://a.example","config":{"schema":1,"config_version":5}})", 5},
      {"extra members",
       R"({"origin":"https://a.example","config":{"schema":1,"config_version":5,"x":1},"y":2})", 5},
      {"schema 2 written by hand",
       R"({"origin":"https://a.example","config":{"schema":2,"config_version":5}})",
       {}},
      {"negative version", R"({"origin":"https://a.example","config":{"schema":1,"config_version":-5}})", {}},
      {"origin missing", R"({"config":{"schema":1,"config_version":5}})", {}},
      {"origin not text", R"({"origin":7,"config":{"schema":1,"config_version":5}})", {}},
      {"config missing", R"({"origin":"https://a.example"})", {}},
      {"not JSON", "{\"origin\":", {}},
      {"an object instead of its text",
       nlohmann::json::parse(R"({"origin":"https://a.example","config":{"schema":1,"config_version":5}})"),
       {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    store(PublishedClientConfigStore::defaultsKey, c.stored);
    // The record is read when the object is created, so store has to come first.
    recreate();
    EXPECT_EQ(versionFor("https://a.example"), c.version);
    // An unusable record stays in place until a new configuration replaces it.
    EXPECT_EQ(defaults->storedObject(PublishedClientConfigStore::defaultsKey), c.stored);
  }
  // The record left by the last case is unusable and does not count, so even version 1 is accepted
  // as new.
  ASSERT_EQ(std::get<bool>(accept(R"({"schema": 1, "config_version": 1})", "https://a.example")), true);
  EXPECT_EQ(versionFor("https://a.example"), 1);
}

TEST_F(ClientConfigStoreTest, ReloadPicksUpAnotherWritersRecord) {
  ASSERT_EQ(std::get<bool>(accept(R"({"schema": 1, "config_version": 1})", "https://a.example")), true);
  PublishedClientConfigStore other(defaults);
  ASSERT_EQ(std::get<bool>(other.accept(R"({"schema": 1, "config_version": 2})", "https://a.example")), true);
  // other wrote to the same defaults, but this store answers from its own memory until reload.
  EXPECT_EQ(versionFor("https://a.example"), 1);
  settings->clientConfig().reload();
  EXPECT_EQ(versionFor("https://a.example"), 2);
  ASSERT_EQ(std::get<bool>(accept(R"({"schema": 1, "config_version": 2})", "https://a.example")), false);
}

TEST(PublishedClientConfigStore, AFailedWriteIsAnErrorAndChangesNothing) {
  // A defaults file below a regular file can never be written.
  const auto blocker = platform::Folders::preferences() / "client-config-blocker";
  std::filesystem::create_directories(blocker.parent_path());
  std::ofstream(blocker) << "x";
  PublishedClientConfigStore store(platform::UserDefaults::atFile(blocker / "defaults.ini"));
  const auto outcome = store.accept(R"({"schema": 1, "config_version": 1})", "https://a.example");
  ASSERT_TRUE(std::holds_alternative<ClientConfigError>(outcome));
  EXPECT_EQ(std::get<ClientConfigError>(outcome).kind, Kind::storing);
  // The new configuration is not kept in memory either, so memory does not run ahead of the
  // defaults.
  EXPECT_EQ(store.snapshot("https://a.example"), std::nullopt);
}

TEST(PublishedClientConfigStore, AnOriginThatIsNotUtf8IsAnEncodingError) {
  PublishedClientConfigStore store(
      platform::UserDefaults::atFile(platform::Folders::preferences() / "client-config-utf8.ini"));
  // The byte 0xFF cannot occur in UTF-8. The reply itself is valid, so the error comes from the
  // origin, which has to go into the JSON text of the record.
  const auto outcome = store.accept(R"({"schema": 1, "config_version": 1})", "https://a.example/\xff");
  ASSERT_TRUE(std::holds_alternative<ClientConfigError>(outcome));
  EXPECT_EQ(std::get<ClientConfigError>(outcome).kind, Kind::encoding);
  EXPECT_EQ(store.snapshot("https://a.example/\xff"), std::nullopt);
}

}  // namespace
}  // namespace tolv::core
