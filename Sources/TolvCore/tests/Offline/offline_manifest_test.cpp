/*
 * Checks the manifest of installed models: its JSON form, its entries and their sum, and its way
 * to and from disk. The decoding cases change one member of a valid document each and look only at
 * whether it still loads. The last test runs a separate writer program and kills it at varied
 * moments, so that a save which leaves half a file behind would show up as a failed load.
 */
#include "TolvCore/Offline/offline_manifest.h"

#include <fstream>
#include <random>

#include <gtest/gtest.h>
#include <QProcess>
#include <QThread>
#include <nlohmann/json.hpp>

#include "Platform/Files/folders.h"
#include "Platform/tests/Files/test_files.h"
#include "TolvCore/tests/Offline/manifest_fixtures.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;

json validManifest() {
  return json::parse(R"({
    "version": 1, "platform": "linux", "langs": ["mvf", "bo"], "dialect": "wz",
    "sdkVersion": "2.1.0", "updatedAt": "2025-03-01T08:30:00Z",
    "installed": {"ocr": {"mon_i": {"sha256": "ab", "bytes": 10}, "tib": {"sha256": "cd", "bytes": 32}}}
  })");
}

TEST(OfflineManifest, DecodesWhatTheStoreWrites) {
  struct Case {
    const char* name;
    std::function<void(json&)> change;
    bool loads;
  };
  // The version must be a whole number from 1 up, and a higher one than today's still loads. The
  // SDK version may be absent or null, but the dialect and the time may not be absent. A byte
  // count of 32.0 passes as the whole number 32 while 1.5 does not. Unknown members and features
  // are no reason to refuse.
  const Case cases[] = {
      {"complete", [](json&) {}, true},
      {"version 2", [](json& m) { m["version"] = 2; }, true},
      {"version 0", [](json& m) { m["version"] = 0; }, false},
      {"version -3", [](json& m) { m["version"] = -3; }, false},
      {"version as text", [](json& m) { m["version"] = "1"; }, false},
      {"no dialect", [](json& m) { m.erase("dialect"); }, false},
      {"no updatedAt", [](json& m) { m.erase("updatedAt"); }, false},
      {"no sdkVersion", [](json& m) { m.erase("sdkVersion"); }, true},
      {"sdkVersion null", [](json& m) { m["sdkVersion"] = nullptr; }, true},
      {"entry without bytes", [](json& m) { m["installed"]["ocr"]["tib"].erase("bytes"); }, false},
      {"bytes with a fraction", [](json& m) { m["installed"]["ocr"]["tib"]["bytes"] = 1.5; }, false},
      {"bytes as 32.0", [](json& m) { m["installed"]["ocr"]["tib"]["bytes"] = 32.0; }, true},
      {"language not a text", [](json& m) { m["langs"].push_back(3); }, false},
      {"unknown member",
       [](json& m) {
         m["extra"] = {1, 2};
       },
       true},
      {"unknown feature", [](json& m) { m["installed"]["asr"] = json::object(); }, true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // A fresh document each time, so that one case's change cannot leak into the next.
    auto document = validManifest();
    c.change(document);
    const auto decoded = OfflineManifest::decode(document.dump());
    EXPECT_EQ(std::holds_alternative<OfflineManifest>(decoded), c.loads);
  }
  const auto zero = OfflineManifest::decode(
      R"({"version":0,"platform":"","installed":{},"langs":[],"dialect":"","updatedAt":""})");
  ASSERT_TRUE(std::holds_alternative<OfflineStoreError>(zero));
  EXPECT_EQ(std::get<OfflineStoreError>(zero).kind, OfflineStoreError::Kind::badManifest);
  // Covers empty input, JSON of the wrong kind, a document cut short, and a byte that cannot occur
  // in UTF-8.
  for (const char* broken : {"", "[]", "{", "null", "\xff"}) {
    EXPECT_TRUE(std::holds_alternative<OfflineStoreError>(OfflineManifest::decode(broken))) << broken;
  }
}

TEST(OfflineManifest, EncodesSortedAndRoundTrips) {
  auto manifest = std::get<OfflineManifest>(OfflineManifest::decode(validManifest().dump()));
  EXPECT_EQ(manifest.sdkVersion, "2.1.0");
  EXPECT_EQ(manifest.entry(OfflineFeature::ocr, "tib"), (OfflineManifest::Entry{"cd", 32}));
  const auto text = std::get<std::string>(manifest.encode());
  EXPECT_LT(text.find("\"dialect\""), text.find("\"installed\""));
  EXPECT_LT(text.find("\"sdkVersion\""), text.find("\"updatedAt\""));
  // A line break shows that the text is written indented and not on one line.
  EXPECT_NE(text.find('\n'), std::string::npos);
  EXPECT_EQ(std::get<OfflineManifest>(OfflineManifest::decode(text)), manifest);

  // An unset SDK version is left out of the text altogether, not written as null.
  manifest.sdkVersion.reset();
  const auto withoutSdk = std::get<std::string>(manifest.encode());
  EXPECT_EQ(withoutSdk.find("sdkVersion"), std::string::npos);
  EXPECT_EQ(std::get<OfflineManifest>(OfflineManifest::decode(withoutSdk)), manifest);

  // The byte 0xff is never valid in UTF-8, so the text cannot be encoded; this must come back as
  // an error value, not as an exception.
  manifest.platform = "\xff";
  EXPECT_TRUE(std::holds_alternative<OfflineStoreError>(manifest.encode()));
}

TEST(OfflineManifest, EntriesAreSetRemovedAndSummed) {
  OfflineManifest manifest;
  manifest.set(OfflineFeature::ocr, "tib", {"a", 1});
  // Setting a model again replaces its entry, so the sum below is 32 + 10 + 0 = 42, without the
  // earlier 1.
  manifest.set(OfflineFeature::ocr, "tib", {"b", 32});
  manifest.set(OfflineFeature::ocr, "mon_o", {"c", 10});
  manifest.set(OfflineFeature::ocr, "mon_i", {"d", 0});
  EXPECT_EQ(manifest.entry(OfflineFeature::ocr, "tib"), (OfflineManifest::Entry{"b", 32}));
  EXPECT_EQ(manifest.totalBytes(), 42);
  using Pair = std::pair<OfflineFeature, std::string>;
  // Sorted by model name, not in the order of the calls, which began with "tib".
  EXPECT_EQ(manifest.allModels(), (std::vector<Pair>{{OfflineFeature::ocr, "mon_i"},
                                                     {OfflineFeature::ocr, "mon_o"},
                                                     {OfflineFeature::ocr, "tib"}}));
  // Goes into the map directly, because set() takes the enum and this feature is not in it.
  manifest.installed["asr"]["x"] = {"e", 5};
  EXPECT_EQ(manifest.allModels().size(), 3U);  // only features this program knows

  // Removing a model that is not there does nothing; the three models are still present after this
  // line.
  manifest.remove(OfflineFeature::ocr, "absent");
  manifest.remove(OfflineFeature::ocr, "tib");
  manifest.remove(OfflineFeature::ocr, "mon_o");
  manifest.remove(OfflineFeature::ocr, "mon_i");
  // Taking out the last model also takes out its feature, so no empty group stays behind.
  EXPECT_FALSE(manifest.installed.contains("ocr"));
  // The subscript alone creates an empty group. Even a remove that finds no model must clear it
  // away.
  manifest.installed["ocr"];
  manifest.remove(OfflineFeature::ocr, "absent");
  EXPECT_FALSE(manifest.installed.contains("ocr"));
}

TEST(OfflineManifest, TotalBytesHoldsAtTheLimit) {
  OfflineManifest manifest;
  // The largest 64-bit value plus 5 would overflow, so the sum has to stop at the limit.
  manifest.set(OfflineFeature::ocr, "a", {"", std::numeric_limits<std::int64_t>::max()});
  manifest.set(OfflineFeature::ocr, "b", {"", 5});
  EXPECT_EQ(manifest.totalBytes(), std::numeric_limits<std::int64_t>::max());
}

TEST(OfflineManifest, LoadAndSave) {
  const auto folder = platform::Folders::applicationSupport() / "manifest-load";
  platform::testing::freshFolder(folder);
  const auto file = folder / "manifest.json";
  EXPECT_EQ(OfflineManifest::load(file), std::nullopt);

  auto manifest = std::get<OfflineManifest>(OfflineManifest::decode(validManifest().dump()));
  // The argument counts seconds since 1970 in UTC: 1740787200 is midnight on that day, and the
  // remaining 30600 seconds are 8 hours 30 minutes.
  manifest.updatedAt = OfflineManifest::iso8601(1740817800);
  EXPECT_EQ(manifest.updatedAt, "2025-03-01T08:30:00Z");
  ASSERT_EQ(manifest.save(file), std::nullopt);
  EXPECT_EQ(OfflineManifest::load(file), manifest);
  // The saved file is readable and writable by its owner and by nobody else.
  EXPECT_EQ(fs::status(file).permissions() & fs::perms::mask, fs::perms::owner_read | fs::perms::owner_write);

  // Well-formed JSON without the required members loads as nothing, just like the absent file
  // above.
  std::ofstream(file) << R"({"version": 1})";
  EXPECT_EQ(OfflineManifest::load(file), std::nullopt);

  // Saving does not create missing parent folders; the error carries the system's own code.
  const auto error = manifest.save(folder / "missing" / "manifest.json");
  ASSERT_TRUE(error);
  EXPECT_EQ(error->kind, OfflineStoreError::Kind::fileSystem);
  EXPECT_EQ(error->code, std::errc::no_such_file_or_directory);
  fs::remove_all(folder);
}

// A writer killed at any moment leaves the old manifest or the new one, never
// a part of either.
TEST(OfflineManifest, AKilledWriterLeavesAWholeManifest) {
  const auto folder = platform::Folders::applicationSupport() / "manifest-kill";
  platform::testing::freshFolder(folder);
  const auto file = folder / "manifest.json";
  const auto first = testing::largeManifest(0);
  const auto second = testing::largeManifest(1);
  // Saved before any writer starts, so a kill that comes before the writer's first save still
  // leaves a whole manifest to load.
  ASSERT_EQ(first.save(file), std::nullopt);

  // The fixed seed repeats the same delays on each run, though where in a save the kill lands
  // still depends on the machine.
  std::mt19937 random(45);
  for (int round = 0; round < 12; ++round) {
    QProcess writer;
    writer.start(TOLV_TEST_MANIFEST_WRITER, {QString::fromStdString(file.string())});
    ASSERT_TRUE(writer.waitForStarted());
    // The writer prints its line and flushes it just before the first save. Without this wait the
    // kill could hit a process that is still starting up.
    ASSERT_TRUE(writer.waitForReadyRead(5000));  // the writer is in its loop
    QThread::msleep(std::uniform_int_distribution<int>(1, 30)(random));
    writer.kill();
    // The process must be gone before the file is read, or it could replace the file during the
    // check.
    writer.waitForFinished();
    const auto loaded = OfflineManifest::load(file);
    ASSERT_TRUE(loaded) << "round " << round;
    EXPECT_TRUE(*loaded == first || *loaded == second) << "round " << round;
  }
  fs::remove_all(folder);
}

}  // namespace
}  // namespace tolv::core
