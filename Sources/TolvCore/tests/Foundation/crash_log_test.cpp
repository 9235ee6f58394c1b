/*
 * Checks the text log with its one older generation, the queue of JSON report files beside it, and
 * the upload that empties the queue. The fixture gives each test its own folder; reports get there
 * through the log itself, are written straight into the queue, or are left by a child process.
 * Uploads go either to FakeClient, which holds a completion until the test calls it, or to a
 * loopback server, where the completion comes from another thread and has to be waited for.
 * Crashes run in a separate program on the same folder, because they end the process; the parent
 * then reads what was left.
 */
#include "TolvCore/Foundation/crash_log.h"

#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utime.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <regex>
#include <string>
#include <vector>

#include <QSysInfo>
#include <gtest/gtest.h>

#include "Platform/tests/Files/test_files.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Foundation/crash_upload_client.h"
#include "TolvCore/Foundation/device_identity.h"
#include "TolvCore/tests/loopback_server.h"
#include "TolvCore/tests/settings_fixture.h"

// POSIX leaves it to the program to declare this variable. It is handed to posix_spawn so that the
// child runs with the parent's environment.
extern char** environ;

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using nlohmann::json;
using testing::LoopbackServer;
using testing::waitFor;

using platform::testing::contents;
using platform::testing::writeBytes;

// Records every post; the test answers each through its completion.
class FakeClient : public CrashUploadClient {
 public:
  struct Post {
    std::string path;
    json body;
    bool authorized = false;
    Completion completion;
  };
  // Stores the completion without calling it, so a flush through this client stays unanswered
  // until the test replies. That lets a test look at the queue between sending and acceptance.
  void post(std::string_view path, json body, bool authorized, Completion completion) override {
    posts.push_back({std::string(path), std::move(body), authorized, std::move(completion)});
  }
  std::vector<Post> posts;
};

class CrashLogTest : public testing::SettingsTest {
 protected:
  void SetUp() override {
    SettingsTest::SetUp();
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The process number and the test's name keep tests that run at the same time out of each
    // other's folders.
    root = fs::temp_directory_path() /
           ("crash-log-" + std::to_string(getpid()) + "-" + test->test_suite_name() + "-" + test->name());
    // A run that was killed may have left a folder of the same name, and old reports in it would
    // upset the counts.
    fs::remove_all(root);
    log = CrashLog::make(root);
  }
  void TearDown() override {
    fs::remove_all(root);
    SettingsTest::TearDown();
  }

  // The crash upload over the service client, to `base`, without a token.
  std::shared_ptr<CrashUploadClient> uploadClient(std::function<std::string()> base) {
    BackendClient::Configuration configuration;
    configuration.baseURL = std::move(base);
    // This is a success that holds no token, not an error. Requests marked as authorized are still
    // sent, just without an authorization header.
    configuration.token = []() -> Result<std::optional<std::string>, AiError> {
      return std::optional<std::string>();
    };
    configuration.report = [](auto, int, bool) {};
    const auto client = BackendClient::make(std::move(configuration));
    // The gate reads the setting each time it is asked, so a later change takes effect. It holds a
    // plain pointer, so the client must not be used after the fixture's settings are gone.
    client->setOfflineGate([settings = settings.get()] { return settings->get(SettingsKey::offlineMode); });
    return client->crashUploadClient();
  }

  // Writes straight into the queue, past enqueue, so that a test can choose the file name and put
  // in broken contents. The folder may not exist before the first report.
  void queueReport(const std::string& name, std::string_view text) {
    fs::create_directories(log->queueURL());
    writeBytes(log->queueURL() / name, text);
  }
  // The envelope has no summary or detail of its own; with these two added the report is complete
  // enough for a flush to send it.
  static std::string validReport(std::string_view kind, std::string_view summary) {
    auto report = CrashLog::envelope(kind, "1.0");
    report["summary"] = summary;
    report["detail"] = "";
    return report.dump();
  }
  std::vector<std::string> queued() const {
    std::vector<std::string> names;
    std::error_code error;
    // Passing the error code makes a queue folder that doesn't exist read as empty instead of
    // throwing.
    for (const auto& entry : fs::directory_iterator(log->queueURL(), error)) {
      names.push_back(entry.path().filename().string());
    }
    // The order of a directory listing is unspecified, so the names are sorted before tests
    // compare them.
    std::sort(names.begin(), names.end());
    return names;
  }
  // The queued file names that start with `prefix`. A slow child may add a
  // watchdog report of its own, so tests look only at the kinds they expect.
  std::vector<std::string> queued(std::string_view prefix) const {
    std::vector<std::string> names;
    for (auto& name : queued()) {
      if (name.starts_with(prefix)) names.push_back(std::move(name));
    }
    return names;
  }
  // Runs a flush and gives what its completion received (-1: not called).
  long flush(CrashUploadClient& client) {
    // -1 can't be a count, so it tells a completion that never came from one that reported 0
    // accepted.
    long received = -1;
    int calls = 0;
    // The lambda refers to locals of this function, so it must not be called after the return.
    // This helper therefore suits flushes that complete at once or are never answered; tests that
    // answer later call flushToServer themselves with variables that live long enough.
    log->flushToServer(client, *settings, [&](std::size_t accepted) {
      received = static_cast<long>(accepted);
      ++calls;
    });
    EXPECT_LE(calls, 1);
    return received;
  }

  fs::path root;
  std::shared_ptr<CrashLog> log;
};

// ---- crash.log ----

TEST_F(CrashLogTest, AppendsOneLineWithTimeAndKind) {
  // The second text contains a line break, which goes into the log as it is: the time and kind
  // stand at the start of the entry, not on every line.
  log->append("启动", "TolvType 1.0");
  log->append("崩溃", "Name: reason\n  frame");
  const auto text = contents(log->currentURL());
  EXPECT_TRUE(std::regex_match(
      text, std::regex(R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[启动\] TolvType 1\.0\n)"
                       R"(\[\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\] \[崩溃\] Name: reason\n  frame\n)")))
      << text;
  struct stat info {};
  ASSERT_EQ(stat(log->currentURL().c_str(), &info), 0);
  // The log may be read and written by its owner alone.
  EXPECT_EQ(info.st_mode & 0777, 0600U);
}

// The size is looked at before the new line is written. A file already at the limit becomes the
// previous generation, replacing the one there, and the line starts a new file.
TEST_F(CrashLogTest, RotatesOnlyFromTheThresholdOn) {
  struct Case {
    const char* name;
    std::uintmax_t size;
    bool rotates;
  };
  const Case cases[] = {{"one byte below", CrashLog::maxBytes - 1, false},
                        {"at the threshold", CrashLog::maxBytes, true}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const std::string big(c.size, 'x');
    writeBytes(log->currentURL(), big);
    writeBytes(log->previousURL(), "older generation\n");
    log->append("FFI", "next");
    if (c.rotates) {
      EXPECT_EQ(contents(log->previousURL()), big);
      // The opening bracket and the 19 characters of date and time take up 20 bytes, so the rest
      // of the entry is found at 20 when the line is the first in the file.
      EXPECT_EQ(contents(log->currentURL()).find("] [FFI] next\n"), 20U);
    } else {
      EXPECT_EQ(contents(log->previousURL()), "older generation\n");
      // The entry is 33 bytes: 20 for the bracket and the time, and 13 for "] [FFI] next" with its
      // line break. The file passes the limit by this write and still stays; the next append would
      // rotate it.
      EXPECT_EQ(fs::file_size(log->currentURL()), c.size + 33);
    }
  }
}

TEST_F(CrashLogTest, ReadsTheOlderGenerationFirstAndClearsBoth) {
  EXPECT_EQ(log->readAll(), "");
  EXPECT_EQ(log->byteCount(), 0U);
  writeBytes(log->previousURL(), "old\n");
  EXPECT_EQ(log->readAll(), "old\n");
  writeBytes(log->currentURL(), "new \xff\n");
  // A byte that isn't valid UTF-8 is read back as the replacement character, which takes three
  // bytes.
  EXPECT_EQ(log->readAll(), "old\nnew \xEF\xBF\xBD\n");
  // The count is of the bytes on disk, 4 for the old file and 6 for the new, not the 12 of the
  // repaired text.
  EXPECT_EQ(log->byteCount(), 10U);

  // Clearing the log leaves the queue alone: a waiting report is still there to be uploaded
  // afterwards.
  queueReport("error-A.json", validReport("error", "kept"));
  log->clear();
  EXPECT_FALSE(fs::exists(log->currentURL()));
  EXPECT_FALSE(fs::exists(log->previousURL()));
  EXPECT_EQ(log->byteCount(), 0U);
  EXPECT_EQ(queued(), std::vector<std::string>{"error-A.json"});
}

// ---- reports ----

TEST_F(CrashLogTest, EnqueuesAPrivateReportWithTheEnvelope) {
  log->enqueue("error", "HTTP ai", "code=404");
  const auto names = queued();
  ASSERT_EQ(names.size(), 1U);
  // The name is the kind followed by an uppercase UUID, so reports of one kind don't overwrite
  // each other.
  EXPECT_TRUE(
      std::regex_match(names.front(), std::regex("error-[0-9A-F]{8}(-[0-9A-F]{4}){3}-[0-9A-F]{12}\\.json")))
      << names.front();
  const auto file = log->queueURL() / names.front();
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);

  const auto report = json::parse(contents(file));
  // The exact number of members is checked, so adding one to the envelope means changing this test
  // and the signal test below.
  EXPECT_EQ(report.size(), 11U);
  EXPECT_EQ(report["kind"], "error");
  EXPECT_EQ(report["summary"], "HTTP ai");
  EXPECT_EQ(report["detail"], "code=404");
  EXPECT_EQ(report["platform"], "linux") << "the system the report comes from";
  EXPECT_EQ(report["osVersion"], QSysInfo::prettyProductName().toStdString());
  EXPECT_EQ(report["process"], "app");
  EXPECT_EQ(report["appVersion"], CrashLog::installedVersion());
  EXPECT_EQ(report["deviceId"], DeviceIdentity::id());
  EXPECT_EQ(report["deviceModel"], DeviceIdentity::hardwareModel());
  // The time of a report is in UTC, marked with Z, unlike the lines of crash.log, which name no
  // zone.
  EXPECT_TRUE(std::regex_match(report["occurredAt"].get<std::string>(),
                               std::regex(R"(\d{4}-\d\d-\d\dT\d\d:\d\d:\d\dZ)")));
  for (const char* key : {"build", "osVersion"}) EXPECT_TRUE(report[key].is_string()) << key;
}

TEST_F(CrashLogTest, ShortensSummaryAndDetailByUserPerceivedCharacters) {
  // "é" as e and a combining accent: two code points, one character.
  std::string summary;
  for (int i = 0; i < 600; ++i) summary += "e\xCC\x81";
  log->enqueue("error", summary, std::string(70'000, 'd') + "\xff");
  const auto report = json::parse(contents(log->queueURL() / queued().front()));
  // Each character here is 3 bytes, e and the two bytes of the accent. The first 500 make 1500
  // bytes; a limit counted in bytes or code points would cut earlier.
  EXPECT_EQ(report["summary"].get<std::string>(), summary.substr(0, 500 * 3));
  // The bad byte stands at 70,000, beyond the cut at 65,536, so no replacement character appears
  // in the result.
  EXPECT_EQ(report["detail"].get<std::string>(), std::string(65'536, 'd'));
}

TEST_F(CrashLogTest, CountsEveryJsonEntryAsPending) {
  EXPECT_EQ(log->pendingCount(), 0U);
  // Counting goes by name alone, since "{}" is no valid report. The first two names count, the
  // hidden one included; "json" without a dot and the uppercase ending don't.
  for (const auto* name : {"a.json", ".hidden.json", "b.json.tmp", "c.txt", "json", "d.JSON"})
    queueReport(name, "{}");
  EXPECT_EQ(log->pendingCount(), 2U);
}

TEST_F(CrashLogTest, SignalPrefixAndTailMakeOneReport) {
  const auto prefix = CrashLog::jsonHeader("signal", "2.0 ✓");
  // The header stops just inside the opened summary text. The report is finished by adding plain
  // bytes, the signal's name and a fixed tail, which needs no JSON code; that matters in a signal
  // handler, where allocating memory is not allowed.
  ASSERT_TRUE(prefix.ends_with(R"(,"summary":")"));
  const auto report = json::parse(prefix + "SIGSEGV" + R"(","detail":""})");
  EXPECT_EQ(report.size(), 11U);
  EXPECT_EQ(report["kind"], "signal");
  EXPECT_EQ(report["appVersion"], "2.0 ✓");
  EXPECT_EQ(report["summary"], "SIGSEGV");
  EXPECT_EQ(report["detail"], "");
}

TEST_F(CrashLogTest, AnExceptionWritesTwentyFourStackLinesToTheLogAndAllToTheReport) {
  std::vector<std::string> stack;
  for (int i = 0; i < 30; ++i) stack.push_back("frame " + std::to_string(i));
  log->recordException("std::runtime_error", "bad state", stack);

  const auto text = contents(log->currentURL());
  // The log holds the type, the message and the first 24 frames, 0 to 23, each indented by two
  // spaces.
  EXPECT_NE(text.find("] [崩溃] std::runtime_error: bad state\n  frame 0\n  frame 1\n"), std::string::npos)
      << text;
  EXPECT_NE(text.find("\n  frame 23\n"), std::string::npos);
  EXPECT_EQ(text.find("frame 24"), std::string::npos);

  const auto names = queued();
  ASSERT_EQ(names.size(), 1U);
  EXPECT_TRUE(names.front().starts_with("crash-"));
  const auto report = json::parse(contents(log->queueURL() / names.front()));
  EXPECT_EQ(report["summary"], "std::runtime_error");
  // The report keeps all 30 frames, joined by line breaks and without the indent.
  std::string all = "frame 0";
  for (int i = 1; i < 30; ++i) all += "\nframe " + std::to_string(i);
  EXPECT_EQ(report["detail"], all);
  // The exception's message stays in the local log. The report, which gets uploaded, names the
  // type only.
  EXPECT_EQ(report.dump().find("bad state"), std::string::npos);
}

// ---- upload ----

TEST_F(CrashLogTest, SendsTheTwentyLowestNamesAndDeletesThemOnceAccepted) {
  for (int i = 0; i < 25; ++i) {
    char name[32];
    // The files are created from 24 down to 0, the reverse of their names, so a batch picked by
    // order of creation would not pass. The name is also the summary, which lets the order be read
    // from the body sent.
    std::snprintf(name, sizeof name, "error-%02d.json", 24 - i);
    queueReport(name, validReport("error", name));
  }
  FakeClient client;
  long received = -1;
  log->flushToServer(client, *settings,
                     [&](std::size_t accepted) { received = static_cast<long>(accepted); });
  ASSERT_EQ(client.posts.size(), 1U);
  const auto& post = client.posts.front();
  EXPECT_EQ(post.path, "/api/v1/client/crash");
  EXPECT_TRUE(post.authorized);
  ASSERT_EQ(post.body.size(), 1U);
  const auto& reports = post.body["reports"];
  // One flush sends 20 reports at most; the five with the highest names wait for another flush.
  ASSERT_EQ(reports.size(), 20U);
  for (int i = 0; i < 20; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "error-%02d.json", i);
    EXPECT_EQ(reports[i]["summary"], name);
  }
  // Nothing is reported to the caller before the server's answer comes in.
  EXPECT_EQ(received, -1);
  // The number accepted equals the number sent, and this is what allows the 20 files to be
  // deleted.
  post.completion(json{{"accepted", 20}});
  EXPECT_EQ(received, 20);
  EXPECT_EQ(queued(), (std::vector<std::string>{"error-20.json", "error-21.json", "error-22.json",
                                                "error-23.json", "error-24.json"}));
}

TEST_F(CrashLogTest, DeletesInvalidReportsUnsent) {
  // The four bad files are an array, an object without a summary, one whose summary is a number,
  // and JSON that breaks off. None can ever be sent, so the flush deletes them without waiting for
  // an answer.
  queueReport("a-array.json", "[]");
  queueReport("b-nosummary.json", R"({"kind":"error"})");
  queueReport("c-number.json", R"({"summary":7})");
  queueReport("d-broken.json", R"({"summary":"x")");
  queueReport("e-valid.json", validReport("error", "fine"));
  FakeClient client;
  // The fake client never answers, so the completion isn't called and the valid report stays in
  // the queue.
  EXPECT_EQ(flush(client), -1);
  ASSERT_EQ(client.posts.size(), 1U);
  EXPECT_EQ(client.posts.front().body["reports"].size(), 1U);
  EXPECT_EQ(queued(), std::vector<std::string>{"e-valid.json"});

  fs::remove(log->queueURL() / "e-valid.json");
  queueReport("f-array.json", "[]");
  FakeClient untouched;
  // With no valid report left there is nothing to post, and the completion gets 0 before the flush
  // returns.
  EXPECT_EQ(flush(untouched), 0);
  EXPECT_TRUE(untouched.posts.empty());
  EXPECT_TRUE(queued().empty());
}

TEST_F(CrashLogTest, KeepsTheReportsUnlessEveryOneIsAccepted) {
  struct Case {
    const char* name;
    std::optional<json> reply;
  };
  // Two reports are sent, so only the number 2 would delete them. True is not taken as a count,
  // nor is the text "2", and 1 of 2 keeps both files, because the reply doesn't say which one was
  // accepted.
  const Case cases[] = {
      {"failure", std::nullopt},
      {"accepted true", json{{"accepted", true}}},
      {"one short", json{{"accepted", 1}}},
      {"no accepted", json::object()},
      {"accepted as text", json{{"accepted", "2"}}},
  };
  // The two files are queued once for all cases. Each case has to leave them in place, or the next
  // would have nothing to post.
  queueReport("error-1.json", validReport("error", "one"));
  queueReport("error-2.json", validReport("error", "two"));
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    FakeClient client;
    long received = -1;
    log->flushToServer(client, *settings,
                       [&](std::size_t accepted) { received = static_cast<long>(accepted); });
    ASSERT_EQ(client.posts.size(), 1U);
    client.posts.front().completion(c.reply);
    EXPECT_EQ(received, 0);
    EXPECT_EQ(queued().size(), 2U);
  }
}

TEST_F(CrashLogTest, OfflineModeReadsAndDeletesNothing) {
  // An online flush would delete this file as invalid, so finding it afterwards shows that the
  // offline flush didn't touch the queue.
  queueReport("a-array.json", "[]");
  queueReport("error-1.json", validReport("error", "one"));
  settings->set(SettingsKey::offlineMode, true);
  FakeClient client;
  EXPECT_EQ(flush(client), 0);
  EXPECT_TRUE(client.posts.empty());
  EXPECT_EQ(queued().size(), 2U);
}

TEST_F(CrashLogTest, SendsASignalReportWithItsFileTime) {
  // The time in a signal header is the time it was built, which may be long before the signal. The
  // flush therefore takes the file's modification time for such a report.
  queueReport("sig-1-2.json", CrashLog::jsonHeader("signal", "1.0") + R"(SIGBUS","detail":""})");
  queueReport("error-1.json", validReport("error", "one"));
  const struct utimbuf times { 1'700'000'000, 1'700'000'000 };
  // Both files get the same old time, so the check below can tell that only the signal report is
  // changed by it.
  ASSERT_EQ(utime((log->queueURL() / "sig-1-2.json").c_str(), &times), 0);
  ASSERT_EQ(utime((log->queueURL() / "error-1.json").c_str(), &times), 0);
  FakeClient client;
  flush(client);
  ASSERT_EQ(client.posts.size(), 1U);
  const auto& reports = client.posts.front().body["reports"];
  ASSERT_EQ(reports.size(), 2U);
  // The error report sorts first by name, which puts the signal report at index 1.
  EXPECT_EQ(reports[1]["summary"], "SIGBUS");
  EXPECT_EQ(reports[1]["occurredAt"], "2023-11-14T22:13:20Z");
  EXPECT_NE(reports[0]["occurredAt"], "2023-11-14T22:13:20Z");
}

// ---- over the network ----

TEST_F(CrashLogTest, LoopbackServerReceivesTheQueueInBatchesOfTwenty) {
  LoopbackServer server;
  // Answers with the number of reports it was sent, so each batch counts as fully accepted.
  server.reply = [](const LoopbackServer::Request& request) {
    const auto body = json::parse(request.body);
    return LoopbackServer::Reply{200, json{{"accepted", body["reports"].size()}}.dump()};
  };
  for (int i = 0; i < 25; ++i) log->enqueue("error", "issue " + std::to_string(i), "code=1");
  const auto client = uploadClient([&] { return server.baseAddress(); });
  std::vector<long> results;
  // Of 25 reports the first flush takes 20 and the second 5. The third finds an empty queue and
  // completes with 0 without a request, hence only two requests at the server.
  for (int round = 0; round < 3; ++round) {
    // Completions come on the client's thread.
    std::atomic<long> received = -1;
    log->flushToServer(*client, *settings,
                       [&](std::size_t accepted) { received = static_cast<long>(accepted); });
    // The wait also keeps the variable alive for the completion, which refers to it from another
    // thread, and stops the next flush from starting before this batch is deleted.
    ASSERT_TRUE(waitFor([&] { return received != -1; }));
    results.push_back(received);
  }
  EXPECT_EQ(results, (std::vector<long>{20, 5, 0}));
  ASSERT_EQ(server.requests.size(), 2U);
  const auto& first = server.requests.front();
  EXPECT_EQ(first.requestLine, "POST /api/v1/client/crash HTTP/1.1");
  EXPECT_EQ(first.headers.at("content-type"), "application/json");
  EXPECT_EQ(first.headers.at("x-tolv-ui-language"), "zh");
  // The post asks for authorization, but the fixture's client has no token, so the header is left
  // out.
  EXPECT_EQ(first.headers.count("authorization"), 0U);
  EXPECT_EQ(json::parse(first.body)["reports"].size(), 20U);
  EXPECT_EQ(json::parse(server.requests[1].body)["reports"].size(), 5U);
  EXPECT_EQ(log->pendingCount(), 0U);
}

TEST_F(CrashLogTest, AFailedUploadKeepsTheReportsQueued) {
  LoopbackServer server;
  server.reply = [](const LoopbackServer::Request&) {
    // The body claims all 3 reports as accepted, but the status is a failure, and that decides:
    // nothing is deleted.
    return LoopbackServer::Reply{500, R"({"accepted":3})"};
  };
  for (int i = 0; i < 3; ++i) log->enqueue("watchdog", "stall " + std::to_string(i), "observed_ms=1000");
  const auto client = uploadClient([&] { return server.baseAddress(); });
  std::atomic<long> received = -1;
  log->flushToServer(*client, *settings,
                     [&](std::size_t accepted) { received = static_cast<long>(accepted); });
  ASSERT_TRUE(waitFor([&] { return received != -1; }));
  EXPECT_EQ(received, 0);
  // A failed upload isn't tried again within the same flush.
  EXPECT_EQ(server.requests.size(), 1U);
  EXPECT_EQ(log->pendingCount(), 3U);

  // A server that is gone: the transport fails and the reports stay too.
  const auto closedPort = uploadClient([] { return std::string("http://127.0.0.1:1"); });
  // Back to -1 before the second flush, or the wait below would end at once on the old result.
  received = -1;
  log->flushToServer(*closedPort, *settings,
                     [&](std::size_t accepted) { received = static_cast<long>(accepted); });
  ASSERT_TRUE(waitFor([&] { return received != -1; }));
  EXPECT_EQ(received, 0);
  EXPECT_EQ(log->pendingCount(), 3U);
}

TEST_F(CrashLogTest, UploadClientRefusesPlainHttpBeyondLoopbackAndOfflineMode) {
  struct Case {
    const char* name;
    std::string base;
    bool offline;
  };
  // The last case uses a loopback address, which plain http may reach, so offline mode is the only
  // reason left to refuse it.
  const Case cases[] = {
      {"plain http to a remote host", "http://example.com", false},
      {"not an address", "::not a url::", false},
      {"other scheme", "ftp://127.0.0.1", false},
      {"offline mode", "http://127.0.0.1:1", true},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings->set(SettingsKey::offlineMode, c.offline);
    const auto client = uploadClient([&] { return c.base; });
    // Plain variables are enough here because a refusal calls back before post returns. An answer
    // that came later from the client's thread would leave the count at 0.
    int calls = 0;
    bool failed = false;
    client->post("/api/v1/client/crash", json::object(), true, [&](std::optional<json> reply) {
      ++calls;
      failed = !reply.has_value();
    });
    // Refused at once, before any request is made.
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(failed);
  }
}

// ---- a process that dies ----

struct ChildEnd {
  bool signalled = false;
  int signal = 0;
  // -1 stands for a child that didn't exit normally or never started.
  int exitCode = -1;
};

// Runs the crash program on the given log folder and waits for its end, so its files are complete
// when a test reads them.
ChildEnd runCrashChild(const fs::path& logs, const char* mode, const char* engineVersion = nullptr) {
  const std::string program = TOLV_TEST_CRASH_CHILD;
  const std::string folder = logs.string();
  // posix_spawn takes non-const pointers for historical form but doesn't change the texts. They
  // point into the strings above, which have to live until the call is done.
  std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(folder.c_str()),
                          const_cast<char*>(mode)};
  if (engineVersion != nullptr) argv.push_back(const_cast<char*>(engineVersion));
  // The argument list must end with a null pointer.
  argv.push_back(nullptr);
  pid_t pid = 0;
  // A child that couldn't be started gives the default values, no signal and exit code -1, which
  // fail the tests' first checks.
  if (posix_spawn(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ) != 0) return {};
  int status = 0;
  waitpid(pid, &status, 0);
  if (WIFSIGNALED(status)) return {true, WTERMSIG(status)};
  return {false, 0, WIFEXITED(status) ? WEXITSTATUS(status) : -1};
}

TEST_F(CrashLogTest, AProcessKilledBySegvLeavesAReportThatTheNextStartUploads) {
  const auto end = runCrashChild(root, "segv");
  ASSERT_TRUE(end.signalled);
  EXPECT_EQ(end.signal, SIGSEGV);

  // A slow child may have added a watchdog report. It is removed so that the signal report must be
  // the only one left for the counts below.
  for (const auto& name : queued("watchdog-")) fs::remove(log->queueURL() / name);
  const auto names = queued();
  ASSERT_EQ(names.size(), 1U);
  EXPECT_TRUE(std::regex_match(names.front(), std::regex(R"(sig-\d+-\d+\.json)"))) << names.front();
  const auto file = log->queueURL() / names.front();
  struct stat info {};
  ASSERT_EQ(stat(file.c_str(), &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0600U);
  EXPECT_NE(contents(log->currentURL()).find("] [启动] TolvType 9.8.7 / 引擎 ime_core 0.1.0\n"),
            std::string::npos);

  // The next start finds it pending and uploads it.
  const auto next = CrashLog::make(root);
  // A new log object on the same folder finds the report, so what is pending lives in the files
  // and not in memory.
  EXPECT_EQ(next->pendingCount(), 1U);
  LoopbackServer server;
  server.reply = [](const LoopbackServer::Request&) {
    return LoopbackServer::Reply{200, R"({"accepted":1})"};
  };
  const auto client = uploadClient([&] { return server.baseAddress(); });
  std::atomic<long> received = -1;
  next->flushToServer(*client, *settings,
                      [&](std::size_t accepted) { received = static_cast<long>(accepted); });
  ASSERT_TRUE(waitFor([&] { return received != -1; }));
  EXPECT_EQ(received, 1);
  ASSERT_EQ(server.requests.size(), 1U);
  const auto report = json::parse(server.requests.front().body)["reports"][0];
  EXPECT_EQ(report["kind"], "signal");
  EXPECT_EQ(report["summary"], "SIGSEGV");
  EXPECT_EQ(report["detail"], "");
  // The version is the one the dying child recorded, not one filled in by the process that
  // uploads.
  EXPECT_EQ(report["appVersion"], "9.8.7");
  EXPECT_EQ(report["deviceId"].get<std::string>().size(), 36U);
  EXPECT_EQ(next->pendingCount(), 0U);
}

TEST_F(CrashLogTest, AnUncaughtExceptionIsRecordedAndEndsTheProcessByAbort) {
  const auto end = runCrashChild(root, "throw", "");
  ASSERT_TRUE(end.signalled);
  // An uncaught exception ends in std::terminate, which aborts, so the parent sees a signal and
  // not an exit code.
  EXPECT_EQ(end.signal, SIGABRT);

  const auto text = contents(log->currentURL());
  // An engine without a version text.
  EXPECT_NE(text.find("] [启动] TolvType 9.8.7 / 引擎 unknown\n"), std::string::npos) << text;
  // The entry carries the message, and the two spaces after the line break show that at least one
  // stack line follows it.
  EXPECT_NE(text.find("] [崩溃] std::runtime_error: child failed on purpose\n  "), std::string::npos) << text;
  const auto crashes = queued("crash-");
  const auto sigReports = queued("sig-");
  // One failure leaves two reports: the exception with its type and stack, then the signal from
  // the abort that follows.
  ASSERT_EQ(crashes.size(), 1U);
  ASSERT_EQ(sigReports.size(), 1U);
  const auto crash = json::parse(contents(log->queueURL() / crashes.front()));
  EXPECT_EQ(crash["summary"], "std::runtime_error");
  EXPECT_FALSE(crash["detail"].get<std::string>().empty());
  EXPECT_EQ(json::parse(contents(log->queueURL() / sigReports.front()))["summary"], "SIGABRT");
}

TEST_F(CrashLogTest, InstallTurnsRuntimeIssuesIntoReportsWhileFewerThan128Wait) {
  struct Case {
    const char* name;
    int waiting;
    bool written;
  };
  // The number waiting is compared before writing: with 127 the new report becomes the 128th,
  // while with 128 it is dropped.
  const Case cases[] = {{"127 waiting", 127, true}, {"128 waiting", 128, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // Clears the reports of the case before, including those its child added, so that the number
    // waiting is exact.
    fs::remove_all(log->queueURL());
    // Valid reports, which the child's refused flush leaves in place.
    const auto waiting = validReport("error", "waiting");
    // The prefix "old-" keeps these files out of the search for "error-" below, which should find
    // only the child's own report.
    for (int i = 0; i < c.waiting; ++i) queueReport("old-" + std::to_string(1000 + i) + ".json", waiting);
    const auto end = runCrashChild(root, "issue");
    ASSERT_TRUE(end.signalled);
    EXPECT_EQ(end.signal, SIGSEGV);
    const auto issues = queued("error-");
    ASSERT_EQ(issues.size(), c.written ? 1U : 0U);
    if (!c.written) continue;
    const auto issue = json::parse(contents(log->queueURL() / issues.front()));
    EXPECT_EQ(issue["kind"], "error");
    EXPECT_EQ(issue["summary"], "child issue");
    EXPECT_EQ(issue["detail"], "code=7");
    EXPECT_EQ(issue["appVersion"], "9.8.7");
  }
}

TEST_F(CrashLogTest, TheWatchdogsFirstTickUploadsPendingReports) {
  queueReport("error-1.json", validReport("error", "waiting"));
  const auto end = runCrashChild(root, "flush");
  ASSERT_FALSE(end.signalled);
  // The exit code is what carries the result. The queue alone would look the same whether the
  // child tried an upload or not.
  EXPECT_EQ(end.exitCode, 0);
  // The upload was refused, so the report waits.
  EXPECT_EQ(queued("error-"), std::vector<std::string>{"error-1.json"});
}

}  // namespace
}  // namespace tolv::core
