/*
 * Runs WordPackManager against a real WordPackStore in a scratch folder, with a scripted
 * transport, a hand-set clock and a switch for hotwords. The engine callbacks append text lines to
 * `events`, so a test can compare the exact order of loads and unloads. Background work runs
 * inline, which lets the helpers return a callback's result directly. Tests steer the manager by
 * changing `transport->reply`, `hotwords` and `now` between calls, and then look at the requests,
 * the events and the files on disk.
 */
#include "TolvCore/Packs/word_pack_manager.h"

#include <filesystem>
#include <map>
#include <set>

#include <gtest/gtest.h>

#include "TolvCore/Engine/overlay_engine.h"
#include "TolvCore/tests/Packs/tar_fixture.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using testing::readFile;
using testing::writeFile;
using Fetched = Result<WordPackFetchResult, AiError>;

// Answers from a script and records every request.
class FakeTransport final : public WordPackTransport {
 public:
  // An etag of nullopt means the request was made without one, which the tests tell apart from an
  // empty string.
  struct Request {
    std::string path;
    std::optional<std::string> etag;
  };

  // Ignores the language and records nothing, so the request counts in the tests cover fetches
  // only.
  Result<std::vector<WordPackMeta>, AiError> list(Language) override { return listReply; }
  // The same reply is given until a test replaces it, so a script set for one step also answers
  // the following ones.
  Fetched fetch(std::string_view path, const std::optional<std::string>& etag) override {
    requests.push_back({std::string(path), etag});
    return reply;
  }

  Result<std::vector<WordPackMeta>, AiError> listReply = std::vector<WordPackMeta>{};
  Fetched reply = WordPackFetchResult{};
  std::vector<Request> requests;
};

class FakeEngine final : public OverlayEngine {
 public:
  std::int64_t loadOverlay(std::string_view id, std::string_view text) override {
    // The call is recorded before the refusal is decided, so a refused pack still shows up in
    // `loads`. The positive result is merely the number of calls so far.
    loads.emplace_back(id, text);
    return refused.contains(std::string(id)) ? -1 : static_cast<std::int64_t>(loads.size());
  }
  std::vector<std::pair<std::string, std::string>> loads;
  std::set<std::string> refused;
};

// Arguments left out stay nullopt, which stands for a reply without that header.
WordPackFetchResult body(std::string data, std::optional<std::string> etag = std::nullopt,
                         std::optional<std::string> sha256 = std::nullopt,
                         std::optional<std::int64_t> version = std::nullopt) {
  return {std::move(data), std::move(etag), std::move(sha256), version};
}

// The default result plays the 304 reply. It differs from body(""), which has a body of zero
// length and is expected to fail as emptyBody.
const WordPackFetchResult kNotModified{};

class WordPackManagerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    root = testing::scratchFolder("wordpack-manager");
    transport = std::make_shared<FakeTransport>();
    // The lambdas read `hotwords` and `now` through the fixture at call time, so a test can change
    // them after the manager is made. The transport is shared for the same reason.
    manager = WordPackManager::make({
        .store = std::make_shared<WordPackStore>(root),
        .transport = transport,
        .engineLoad = [this](Language language, std::string_view id,
                             std::string text) { events.push_back(event(language, "load", id, text)); },
        .engineUnload = [this](Language language,
                               std::string_view id) { events.push_back(event(language, "unload", id, "")); },
        .hotwordsEnabled = [this] { return hotwords; },
        .now = [this] { return now; },
        .background = [](std::function<void()> work) { work(); },
    });
  }
  void TearDown() override { fs::remove_all(root); }

  // Gives "zh load p x\n" for a load and "zh unload p" for an unload; empty text also drops the
  // space before it.
  static std::string event(Language language, std::string_view what, std::string_view id,
                           std::string_view text) {
    return std::string(languageCode(language)) + " " + std::string(what) + " " + std::string(id) +
           (text.empty() ? "" : " " + std::string(text));
  }

  // Dereferencing the result at once is valid only because the work runs inline and the callback
  // has fired before download() returns. With a real background queue the optional would still be
  // empty here.
  Result<std::int64_t, WordPackManager::DownloadError> download(const WordPackMeta& meta) {
    std::optional<Result<std::int64_t, WordPackManager::DownloadError>> result;
    manager->download(Language::zh, meta, [&](auto outcome) { result.emplace(std::move(outcome)); });
    return std::move(*result);
  }
  // False covers several outcomes: switched off, still fresh, 304 and failure. Tests tell them
  // apart by the requests and events.
  bool refreshHotwords(bool force) {
    std::optional<bool> result;
    manager->refreshHotwords(Language::zh, force, [&](bool stored) { result = stored; });
    return *result;
  }
  void list(std::vector<WordPackMeta> items) {
    transport->listReply = std::move(items);
    manager->refreshList(Language::zh, [](auto) {});
  }
  // Writes through the store and not the manager, so it leaves no request and no event. A failed
  // assertion ends only this helper, not the calling test.
  void install(const std::string& id, const std::string& data, std::int64_t version, std::string etag = "") {
    ASSERT_TRUE(manager->store().save(Language::zh, {.id = id, .version = version}, data, etag, now));
    // Gives each pack its own download time; the newest-first order in the apply test depends on
    // it.
    now += 1;
  }
  fs::path file(const std::string& id) const { return root / ".overlays" / "zh" / (id + ".tsv"); }

  fs::path root;
  std::shared_ptr<FakeTransport> transport;
  std::shared_ptr<WordPackManager> manager;
  std::vector<std::string> events;
  bool hotwords = true;
  // The manager's clock in seconds. It moves only when a test or install() changes it, so time
  // stamps can be compared exactly.
  double now = 1'700'000'000;
};

TEST_F(WordPackManagerTest, RetiredAndUpdatablePacksNeedAListing) {
  install("kept", "a\n", 3);
  install("gone", "a\n", 1);
  install("newer", "a\n", 1);
  install("rehashed", "a\n", 5);
  // Without a listing nothing is known about the server, so four installed packs must not be
  // reported as retired.
  EXPECT_TRUE(manager->retiredIDs(Language::zh).empty());
  EXPECT_TRUE(manager->updatableIDs(Language::zh).empty());

  const auto hash = WordPackStore::sha256Hex("a\n");
  std::string upper = hash;
  std::ranges::transform(upper, upper.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // "kept" matches in version and hash, so it is in neither set. "newer" goes from version 1 to 2.
  // "rehashed" has the same version 5 and a hash that differs only in letter case, which is
  // expected to count as an update. "gone" is not listed and is therefore retired, and
  // "not-installed" belongs to neither set.
  list({{.id = "kept", .version = 3, .sha256 = hash},
        {.id = "newer", .version = 2},
        {.id = "rehashed", .version = 5, .sha256 = upper},
        {.id = "not-installed", .version = 9}});
  EXPECT_EQ(manager->remote().at(Language::zh).size(), 4U);
  EXPECT_EQ(manager->retiredIDs(Language::zh), std::set<std::string>{"gone"});
  EXPECT_EQ(manager->updatableIDs(Language::zh), (std::set<std::string>{"newer", "rehashed"}));

  // A failed listing keeps the last one; an empty one retires everything.
  transport->listReply = AiError::network();
  // Starts empty, so the check below also fails if the callback is not called at all.
  std::optional<bool> failed;
  manager->refreshList(Language::zh, [&](auto result) { failed = !result.ok(); });
  EXPECT_EQ(failed, true);
  EXPECT_EQ(manager->retiredIDs(Language::zh), std::set<std::string>{"gone"});
  list({});
  EXPECT_EQ(manager->retiredIDs(Language::zh).size(), 4U);
  // No listing was requested for this language, so the empty one for zh must not affect it.
  EXPECT_TRUE(manager->retiredIDs(Language::bo).empty());
}

TEST_F(WordPackManagerTest, DownloadVerifiesStoresAndLoads) {
  const std::string data = "一石二鸟\n对牛弹琴\n";
  const auto hash = WordPackStore::sha256Hex(data);
  std::string upper = hash;
  std::ranges::transform(upper, upper.begin(),
                         [](unsigned char c) { return static_cast<char>(std::toupper(c)); });
  // An empty `error` marks a case that should succeed; `storedVersion` is looked at only then.
  struct Case {
    std::string name;
    Fetched reply;
    std::optional<WordPackManager::DownloadError> error;
    std::int64_t storedVersion = 0;
  };
  // The listing says version 4, which is stored unless the reply brings its own: the "version
  // header" case ends up with 7. A hash in the reply is compared without regard to letter case,
  // and a reply without one is accepted.
  const std::vector<Case> cases = {
      {"hash in upper case", body(data, "\"e1\"", upper), {}, 4},
      {"no hash header", body(data), {}, 4},
      {"version header", body(data, {}, hash, 7), {}, 7},
      {"wrong hash", body(data, {}, WordPackStore::sha256Hex("other")), WordPackManager::Failure::checksum},
      {"empty body", body(""), WordPackManager::Failure::emptyBody},
      {"service error", AiError::fromResponse(503, std::nullopt), AiError::fromResponse(503, std::nullopt)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case starts with no record. A pack left from the previous case would put an entity tag
    // on the request and could hide a missing write.
    fs::remove_all(root);
    events.clear();
    transport->requests.clear();
    transport->reply = c.reply;
    // The listed hash matches no body, yet the good cases pass: the download is checked against
    // the hash of the reply alone.
    const auto result =
        download({.id = "idioms", .name = "成语", .version = 4, .sha256 = "listed-hash-ignored"});
    ASSERT_EQ(transport->requests.size(), 1U);
    EXPECT_EQ(transport->requests[0].path, "/api/v1/wordpacks/idioms");
    EXPECT_EQ(transport->requests[0].etag, std::nullopt);
    if (c.error) {
      ASSERT_FALSE(result.ok());
      EXPECT_EQ(result.error(), *c.error);
      // A rejected body must reach neither the disk nor the engine.
      EXPECT_FALSE(fs::exists(file("idioms")));
      EXPECT_TRUE(events.empty());
      continue;
    }
    ASSERT_TRUE(result.ok());
    // The result is the number of entries, here one for each of the two lines.
    EXPECT_EQ(result.value(), 2);
    const auto record = manager->store().installed(Language::zh, "idioms");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->version, c.storedVersion);
    EXPECT_EQ(record->name, "成语");
    // The record holds the lower-case hash even when the reply sent it in upper case.
    EXPECT_EQ(record->sha256, hash);
    EXPECT_EQ(record->etag, c.reply->etag.value_or(""));
    EXPECT_EQ(record->downloadedAt, now);
    EXPECT_EQ(events, std::vector<std::string>{"zh load idioms " + data});
  }
}

TEST_F(WordPackManagerTest, DownloadingAnInstalledPackAgain) {
  install("p", "old\n", 1, "\"e1\"");
  // Kept as raw bytes, so that even a rewritten time stamp would be noticed after the 304.
  const auto manifest = readFile(root / ".overlays" / "zh" / "manifest.json");
  list({{.id = "p", .version = 2}});

  // 304: the stored body is loaded again and nothing on disk changes.
  transport->reply = kNotModified;
  auto result = download({.id = "p", .version = 2});
  ASSERT_TRUE(result.ok());
  EXPECT_EQ(result.value(), 1);
  // The entity tag comes from the stored record, as install() saved it.
  EXPECT_EQ(transport->requests.back().etag, "\"e1\"");
  EXPECT_EQ(events, std::vector<std::string>{"zh load p old\n"});
  EXPECT_EQ(readFile(root / ".overlays" / "zh" / "manifest.json"), manifest);
  // The 304 left the record at version 1 while the listing says 2, so the pack still counts as
  // updatable.
  EXPECT_EQ(manager->updatableIDs(Language::zh), std::set<std::string>{"p"});

  // A disabled pack downloaded again stays disabled and is not loaded.
  ASSERT_TRUE(manager->setEnabled(Language::zh, "p", false));
  // Drops the unload event from setEnabled(), so that the empty check below concerns the download
  // only.
  events.clear();
  transport->reply = body("new\nlines\n", "\"e2\"");
  result = download({.id = "p", .version = 2});
  ASSERT_TRUE(result.ok());
  // Entries are counted even though the disabled pack is not handed to the engine.
  EXPECT_EQ(result.value(), 2);
  EXPECT_TRUE(events.empty());
  EXPECT_FALSE(manager->store().installed(Language::zh, "p")->enabled);
  transport->reply = kNotModified;
  EXPECT_EQ(download({.id = "p", .version = 2}).value(), 2);
  EXPECT_TRUE(events.empty());

  // A record whose file has gone is fetched in full and enabled afresh; a
  // 304 without a record counts nothing.
  fs::remove(file("p"));
  // The 304 script from the previous step is still active. With the file gone there is no stored
  // body to count, hence 0.
  EXPECT_EQ(download({.id = "p"}).value(), 0);
  EXPECT_EQ(transport->requests.back().etag, std::nullopt);
  transport->reply = body("again\n");
  EXPECT_EQ(download({.id = "p"}).value(), 1);
  // The pack was disabled before its file vanished; the full download enables it again and
  // replaces the old entity tag "e2" with an empty one.
  EXPECT_TRUE(manager->store().installed(Language::zh, "p")->enabled);
  EXPECT_EQ(manager->store().installed(Language::zh, "p")->etag, "");
}

TEST_F(WordPackManagerTest, ADownloadThatCannotBeStoredFailsAndLoadsNothing) {
  // A folder at the path of the pack's file makes the write fail, while the download itself
  // succeeds.
  fs::create_directories(file("p"));
  transport->reply = body("x\n");
  const auto result = download({.id = "p"});
  ASSERT_FALSE(result.ok());
  EXPECT_EQ(result.error(), WordPackManager::DownloadError(WordPackManager::Failure::storage));
  EXPECT_TRUE(events.empty());
}

TEST_F(WordPackManagerTest, EnablingDisablingAndRemovingReachTheEngine) {
  install("p", "x\n", 1);
  EXPECT_TRUE(manager->setEnabled(Language::zh, "p", false));
  EXPECT_TRUE(manager->setEnabled(Language::zh, "p", true));
  // An unknown pack gives false and leaves no event, as the list at the end confirms.
  EXPECT_FALSE(manager->setEnabled(Language::zh, "ghost", true));
  EXPECT_TRUE(manager->remove(Language::zh, "p"));
  EXPECT_FALSE(fs::exists(file("p")));
  EXPECT_FALSE(manager->remove(Language::zh, "p"));
  // In order: disable, enable, remove, and the second remove. That last call returns false because
  // nothing is installed, but it still tells the engine to unload.
  EXPECT_EQ(events, (std::vector<std::string>{"zh unload p", "zh load p x\n", "zh unload p", "zh unload p"}));
}

TEST_F(WordPackManagerTest, ApplyLoadsEnabledPacksNewestFirstThenHotwords) {
  install("older", "o\n", 1);
  install("off", "f\n", 1);
  install("newer", "n\n", 1);
  install("refused", "r\n", 1);
  ASSERT_TRUE(manager->setEnabled(Language::zh, "off", false));
  ASSERT_TRUE(manager->store().saveHotwords(Language::zh, "h\n", "", now));
  FakeEngine engine;
  // This pack was installed last and so comes first, which shows that a refusal does not stop the
  // ones after it.
  engine.refused = {"refused"};
  // Four loads are tried and three count: "newer", "older" and the hotwords. The refused pack is
  // left out of the result, and "off" is not tried.
  EXPECT_EQ(manager->apply(engine, Language::zh), 3);
  EXPECT_EQ(engine.loads, (std::vector<std::pair<std::string, std::string>>{
                              {"refused", "r\n"}, {"newer", "n\n"}, {"older", "o\n"}, {"hotwords", "h\n"}}));
  hotwords = false;
  FakeEngine second;
  // Again 3, for another reason: the hotwords are switched off, but this engine refuses nothing,
  // so all three enabled packs count.
  EXPECT_EQ(manager->apply(second, Language::zh), 3);
  EXPECT_EQ(second.loads.size(), 3U);
  EXPECT_EQ(manager->apply(second, Language::bo), 0);
}

TEST_F(WordPackManagerTest, HotwordRefreshFollowsTheIntervalAndTheSwitch) {
  // Switched off: unloaded, nothing asked.
  hotwords = false;
  // Forcing skips the interval, not the switch.
  EXPECT_FALSE(refreshHotwords(true));
  EXPECT_TRUE(transport->requests.empty());
  EXPECT_EQ(events, std::vector<std::string>{"zh unload hotwords"});
  hotwords = true;
  events.clear();

  transport->reply = body("热词\n", "\"h1\"");
  // No refresh has been stored yet, so a request goes out without being forced.
  EXPECT_TRUE(refreshHotwords(false));
  ASSERT_EQ(transport->requests.size(), 1U);
  EXPECT_EQ(transport->requests[0].path, "/api/v1/hotwords/zh");
  EXPECT_EQ(transport->requests[0].etag, std::nullopt);
  EXPECT_EQ(events, std::vector<std::string>{"zh load hotwords 热词\n"});
  const double checked = now;

  // One second short of the interval, so the list still counts as fresh and no request is made.
  now = checked + WordPackManager::hotRefreshInterval - 1;
  EXPECT_FALSE(refreshHotwords(false));
  EXPECT_EQ(transport->requests.size(), 1U);

  // Exactly the interval later a request goes out; 304 renews the state but
  // loads nothing.
  now = checked + WordPackManager::hotRefreshInterval;
  transport->reply = kNotModified;
  events.clear();
  EXPECT_FALSE(refreshHotwords(false));
  ASSERT_EQ(transport->requests.size(), 2U);
  EXPECT_EQ(transport->requests[1].etag, "\"h1\"");
  // The 304 moves the time stamp to `now` and keeps the entity tag and the count of one entry.
  // Without the new stamp, each later call would ask again.
  EXPECT_EQ(manager->store().hotState(Language::zh), (WordPackStore::HotState{"\"h1\"", now, 1}));
  EXPECT_TRUE(events.empty());

  // Forced: asks at once. A failure leaves the state, so the next one asks.
  transport->reply = AiError::network();
  EXPECT_FALSE(refreshHotwords(true));
  EXPECT_EQ(transport->requests.size(), 3U);
  // One interval after the 304, the last successful answer. Had the forced failure moved the
  // stamp, this call would still count as fresh and the fourth request would be missing.
  now += WordPackManager::hotRefreshInterval;
  EXPECT_FALSE(refreshHotwords(false));
  EXPECT_EQ(transport->requests.size(), 4U);
  // Both failures left the stamp at the time of the 304, which is exactly one interval ago.
  EXPECT_EQ(manager->store().hotState(Language::zh)->refreshedAt, now - WordPackManager::hotRefreshInterval);

  // A reply without an entity tag keeps the stored one.
  transport->reply = body("新\n词\n");
  EXPECT_TRUE(refreshHotwords(true));
  // The body is new, with two entries, but "h1" stays because the reply named no other tag.
  EXPECT_EQ(manager->store().hotState(Language::zh), (WordPackStore::HotState{"\"h1\"", now, 2}));
}

TEST_F(WordPackManagerTest, HotwordStateWithoutItsFileOrFromTheFuture) {
  // The stamp lies 100 seconds ahead, so the elapsed time is -100 and below the interval.
  ASSERT_TRUE(manager->store().saveHotwords(Language::zh, "x\n", "\"h\"", now + 100));
  // Stamped in the future (the clock went back): fresh until the interval
  // has passed after the stamp.
  EXPECT_FALSE(refreshHotwords(false));
  EXPECT_TRUE(transport->requests.empty());
  // The list's file has gone: the refresh asks without an entity tag.
  fs::remove(root / ".overlays" / "zh" / "hotwords.tsv");
  transport->reply = body("y\n", "\"h2\"");
  // The stamp is still in the future and the call is not forced; the missing file alone causes the
  // request.
  EXPECT_TRUE(refreshHotwords(false));
  ASSERT_EQ(transport->requests.size(), 1U);
  // Sending "h" could bring a 304, which has no body to restore the lost file from.
  EXPECT_EQ(transport->requests[0].etag, std::nullopt);
}

}  // namespace
}  // namespace tolv::core
