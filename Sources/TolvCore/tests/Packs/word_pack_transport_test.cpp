/*
 * Tests the HTTP side of word packs against a loopback server that runs in the test process. The
 * transport tests call the blocking list and fetch on a worker thread while the main thread keeps
 * the server answering. The service tests put the manager and a real store on top and record its
 * calls to the engine. Each test sets server.reply to script the answers, then reads
 * server.requests to see what was sent.
 */
#include "TolvCore/Packs/word_pack_backend_transport.h"

#include <chrono>
#include <filesystem>
#include <future>
#include <mutex>

#include <gtest/gtest.h>

#include "TolvCore/Packs/word_pack_manager.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvCore/tests/Packs/tar_fixture.h"
#include "TolvCore/tests/loopback_server.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using testing::LoopbackServer;
using testing::waitFor;

// Runs blocking transport work on another thread while the main loop serves
// the loopback server.
template <class Work>
auto offMainThread(Work work) {
  // The launch policy is needed: a deferred task would never report ready to the poll below and
  // would run only in get(), on the very thread that has to serve the request.
  auto future = std::async(std::launch::async, std::move(work));
  // Asks with a zero timeout, so the main thread never blocks on the future and waitFor can keep
  // the loop turning.
  EXPECT_TRUE(waitFor([&] { return future.wait_for(std::chrono::seconds(0)) == std::future_status::ready; }));
  return future.get();
}

// A version is an optional single sign followed by decimal digits that fill the whole value. "12 "
// and "1.5" are refused rather than cut to a prefix, and 9223372036854775808, one above the
// largest 64-bit value, gives nothing instead of wrapping round.
TEST(WordPackTransport, VersionHeader) {
  struct Case {
    std::string value;
    std::optional<std::int64_t> version;
  };
  const std::vector<Case> cases = {
      {"7", 7},
      {"+12", 12},
      {"-3", -3},
      {"9223372036854775807", INT64_MAX},
      {"-9223372036854775808", INT64_MIN},
      {"9223372036854775808", {}},
      {"", {}},
      {"+", {}},
      {"12 ", {}},
      {" 12", {}},
      {"v12", {}},
      {"1.5", {}},
      {"+-1", {}},
      {"0x10", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    EXPECT_EQ(WordPackBackendTransport::versionHeader(c.value), c.version);
  }
}

// The order of the members matters: loop is built on server and transport on loop's client, so
// they are constructed in this order and destroyed in reverse.
class WordPackTransportTest : public ::testing::Test {
 protected:
  LoopbackServer server;
  testing::LoopbackClient loop{server};
  std::shared_ptr<WordPackBackendTransport> transport = std::make_shared<WordPackBackendTransport>(loop.client);
};

// Seven items go out and three come back. Ids that cannot name a pack file are dropped without
// failing the list, a missing or null name falls back to the id, and unknown members such as
// "extra" are ignored.
TEST_F(WordPackTransportTest, ListKeepsItemsThatCanNameAPack) {
  server.reply = [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, R"({"lang":"zh","items":[
        {"id":"only-id"},
        {"id":"full","lang":"zh","name":"全","category":"c","description":"d","version":3,"entry_count":10,
         "sha256":"ab","size":99,"extra":[1]},
        {"id":"nulls","name":null,"version":null},
        {"id":"a/b"},{"id":".."},{"id":""},{"id":"hotwords"}]})"};
  };
  const auto listed = offMainThread([&] { return transport->list(Language::zh); });
  ASSERT_TRUE(listed.ok()) << listed.error().message;
  EXPECT_EQ(server.requests.at(0).requestLine, "GET /api/v1/wordpacks?lang=zh HTTP/1.1");
  // A list request carries no entity tag, so it is never answered with a 304.
  EXPECT_FALSE(server.requests.at(0).headers.contains("if-none-match"));
  ASSERT_EQ(listed->size(), 3U);
  EXPECT_EQ((*listed)[0], (WordPackMeta{.id = "only-id", .name = "only-id"}));
  EXPECT_EQ((*listed)[1], (WordPackMeta{.id = "full",
                                        .lang = "zh",
                                        .name = "全",
                                        .category = "c",
                                        .description = "d",
                                        .version = 3,
                                        .entryCount = 10,
                                        .sha256 = "ab",
                                        .size = 99}));
  EXPECT_EQ((*listed)[2], (WordPackMeta{.id = "nulls", .name = "nulls"}));
  // Every member is set in this item, so one lost on the way to JSON or back would show.
  EXPECT_EQ(WordPackMeta::fromJson((*listed)[1].toJson()), (*listed)[1]);
}

TEST_F(WordPackTransportTest, ListRepliesThatFailToDecode) {
  std::string body;
  server.reply = [&](const LoopbackServer::Request&) { return LoopbackServer::Reply{200, body}; };
  // An item with no id, or with a member of the wrong type, fails the whole list, unlike an
  // unusable id, which only drops its own item. The first text, an empty list without "lang", is
  // the one that decodes.
  for (const std::string& text :
       std::vector<std::string>{R"({"items":[]})", R"({})", R"({"items":[{"name":"no id"}]})",
                                R"({"items":[{"id":"x","version":"3"}]})", R"({"items":[{"id":7}]})",
                                R"({"lang":5,"items":[]})", "[]", "not json"}) {
    SCOPED_TRACE(text);
    // The reply lambda holds body by reference, so it has to be set before the request goes out.
    body = text;
    const auto listed = offMainThread([&] { return transport->list(Language::zh); });
    if (text == R"({"items":[]})") {
      ASSERT_TRUE(listed.ok());
      EXPECT_TRUE(listed->empty());
    } else {
      ASSERT_FALSE(listed.ok());
      EXPECT_EQ(listed.error(), AiError::parse());
    }
  }
}

TEST_F(WordPackTransportTest, FetchReadsTheBodyAndItsHeaders) {
  int status = 200;
  server.reply = [&](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{
        status, "词\n", {{"etag", "\"e\""}, {"x-sha256", "AB"}, {"x-version", "+4"}}};
  };
  auto fetched = offMainThread([&] { return transport->fetch("/api/v1/hotwords/zh", "\"old\""); });
  ASSERT_TRUE(fetched.ok());
  // The hash is passed on as sent, "AB" in upper case, while the version header is parsed, so "+4"
  // becomes 4.
  EXPECT_EQ(*fetched, (WordPackFetchResult{"词\n", "\"e\"", "AB", 4}));
  EXPECT_EQ(server.requests.at(0).headers.at("if-none-match"), "\"old\"");
  status = 304;
  fetched = offMainThread([&] { return transport->fetch("/p", std::nullopt); });
  ASSERT_TRUE(fetched.ok());
  // A 304 has no data at all, although the entity tag is still read from its headers. The 204
  // below gives empty data instead, so a caller can tell "unchanged" from "empty".
  EXPECT_EQ(fetched->data, std::nullopt);
  EXPECT_EQ(fetched->etag, "\"e\"");
  status = 204;
  fetched = offMainThread([&] { return transport->fetch("/p", std::nullopt); });
  ASSERT_TRUE(fetched.ok());
  EXPECT_EQ(fetched->data, "");
}

// The manager over the real transport and a loopback service.
class WordPackServiceTest : public WordPackTransportTest {
 protected:
  void SetUp() override {
    root = testing::scratchFolder("wordpack-service");
    manager = WordPackManager::make({
        .store = std::make_shared<WordPackStore>(root),
        .transport = transport,
        .engineLoad = [this](Language, std::string_view id,
                             std::string) { record("load " + std::string(id)); },
        .engineUnload = [this](Language, std::string_view id) { record("unload " + std::string(id)); },
        .hotwordsEnabled = [] { return true; },
        .now = [this] { return now.load(); },
    });
  }
  void TearDown() override { fs::remove_all(root); }

  // Locked so that the engine callbacks may arrive on another thread than the one reading events.
  void record(std::string event) {
    std::lock_guard lock(mutex);
    events.push_back(std::move(event));
  }
  // The manager reports through a callback; the Handover passes its result back, so a test can
  // treat the download as an ordinary call.
  Result<std::int64_t, WordPackManager::DownloadError> download(const WordPackMeta& meta) {
    testing::Handover<Result<std::int64_t, WordPackManager::DownloadError>> result;
    manager->download(Language::zh, meta, result.receiver());
    return result.take();
  }
  // True means that a new list was stored. Both an unchanged list and a request that was never
  // made give false, so tests also count the server's requests.
  bool refreshHotwords(bool force) {
    testing::Handover<bool> stored;
    manager->refreshHotwords(Language::zh, force, stored.receiver());
    return stored.take();
  }

  fs::path root;
  std::shared_ptr<WordPackManager> manager;
  // Atomic because the manager may read the clock from another thread while a test moves it. It is
  // in the same unit as hotRefreshInterval.
  std::atomic<double> now = 1'700'000'000;
  std::mutex mutex;
  std::vector<std::string> events;
};

TEST_F(WordPackServiceTest, ListDownloadAndRevalidate) {
  const std::string pack = "海阔天空\t5\n";
  // Captured by reference in the reply, so that the test can later announce a wrong hash for the
  // same body.
  std::string announced = WordPackStore::sha256Hex(pack);
  server.reply = [&](const LoopbackServer::Request& request) -> LoopbackServer::Reply {
    // The question mark separates the list request from a download, whose path continues with a
    // slash and the id.
    if (request.requestLine.starts_with("GET /api/v1/wordpacks?")) {
      return {200, R"({"items":[{"id":"songs","name":"歌词","version":2}]})"};
    }
    if (request.headers.contains("if-none-match") && request.headers.at("if-none-match") == "\"v2\"")
      return {304, ""};
    return {200, pack, {{"ETag", "\"v2\""}, {"X-Sha256", announced}, {"X-Version", "2"}}};
  };
  testing::Handover<Result<std::vector<WordPackMeta>, AiError>> listing;
  manager->refreshList(Language::zh, listing.receiver());
  const auto listed = listing.take();
  ASSERT_TRUE(listed.ok()) << listed.error().message;
  ASSERT_EQ(listed->size(), 1U);

  auto downloaded = download(listed->front());
  ASSERT_TRUE(downloaded.ok());
  // The value is the number of entries in the pack, here its one line.
  EXPECT_EQ(downloaded.value(), 1);
  EXPECT_EQ(server.requests.back().requestLine, "GET /api/v1/wordpacks/songs HTTP/1.1");
  const auto record = manager->store().installed(Language::zh, "songs");
  ASSERT_TRUE(record);
  EXPECT_EQ(record->etag, "\"v2\"");
  EXPECT_EQ(record->version, 2);
  // The listed version 2 equals the installed one, so there is nothing to update.
  EXPECT_TRUE(manager->updatableIDs(Language::zh).empty());

  // Again: the entity tag goes out and the 304 keeps everything.
  downloaded = download(listed->front());
  ASSERT_TRUE(downloaded.ok());
  EXPECT_EQ(downloaded.value(), 1);
  EXPECT_EQ(server.requests.back().headers.at("if-none-match"), "\"v2\"");
  EXPECT_EQ(manager->store().installed(Language::zh, "songs"), record);

  // A body whose hash is not the announced one is refused.
  fs::remove(root / ".overlays" / "zh" / "songs.tsv");
  announced = WordPackStore::sha256Hex("something else");
  downloaded = download(listed->front());
  ASSERT_FALSE(downloaded.ok());
  EXPECT_EQ(downloaded.error(), WordPackManager::DownloadError(WordPackManager::Failure::checksum));
  EXPECT_TRUE(manager->store().installed(Language::zh).empty());
  std::lock_guard lock(mutex);
  // The first download and the 304 each load the pack into the engine. The refused body does not,
  // and nothing was unloaded.
  EXPECT_EQ(events, (std::vector<std::string>{"load songs", "load songs"}));
}

TEST_F(WordPackServiceTest, HotwordsAreAskedForOnlyOnceTheIntervalHasPassed) {
  server.reply = [](const LoopbackServer::Request& request) -> LoopbackServer::Reply {
    // Only a first request lacks the header, so the words are sent once; every later answer is a
    // 304 with the new tag "h2".
    if (request.headers.contains("if-none-match")) return {304, "", {{"ETag", "\"h2\""}}};
    return {200, "流行\n", {{"ETag", "\"h1\""}}};
  };
  EXPECT_TRUE(refreshHotwords(false));
  ASSERT_EQ(server.requests.size(), 1U);
  EXPECT_EQ(server.requests[0].requestLine, "GET /api/v1/hotwords/zh HTTP/1.1");
  const double checked = now;
  // Half a second short of the interval no request is made. At exactly the interval one is, so the
  // limit is inclusive.
  now = checked + WordPackManager::hotRefreshInterval - 0.5;
  EXPECT_FALSE(refreshHotwords(false));
  EXPECT_EQ(server.requests.size(), 1U);
  now = checked + WordPackManager::hotRefreshInterval;
  // False although the server was asked: its 304 brought no new words.
  EXPECT_FALSE(refreshHotwords(false));
  ASSERT_EQ(server.requests.size(), 2U);
  EXPECT_EQ(server.requests[1].headers.at("if-none-match"), "\"h1\"");
  // The 304 still moves the tag and the time, and the count of 1 stays from the first list. The
  // stored time is what the next interval is measured from.
  EXPECT_EQ(manager->store().hotState(Language::zh), (WordPackStore::HotState{"\"h2\"", now, 1}));
  // A forced refresh does not wait for the interval.
  EXPECT_FALSE(refreshHotwords(true));
  EXPECT_EQ(server.requests.size(), 3U);
}

}  // namespace
}  // namespace tolv::core
