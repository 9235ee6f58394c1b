/*
 * Runs the package downloader against a scripted HTTP server on the loopback address and checks
 * its events, its requests and the files it leaves. The downloader reports on its own thread into
 * a Recorder, while the server lives on the test thread, so a test has to wait through waitUntil,
 * which keeps the server's event loop turning. The fixture gives each test its own folder, random
 * content and the digest of that content. Resuming is tested by laying down a partial file with
 * its sidecar, or by stalling the server at a known byte.
 */
#include "TolvCore/Offline/offline_package_downloader.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>
#include <mutex>
#include <random>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QProcess>
#include <QTemporaryFile>

#include "Platform/Files/folders.h"
#include "TolvCore/Offline/download_sidecar.h"
#include "TolvCore/tests/Offline/loopback_file_server.h"

namespace tolv::core {
namespace {

namespace fs = std::filesystem;
using Downloader = OfflinePackageDownloader;
using Error = Downloader::DownloadError;
using testing::LoopbackFileServer;

const std::string kFile = "ocr-mvf.zip";

// The same seed gives the same bytes on each run. Each byte is the low eight bits of one draw.
QByteArray randomBytes(qsizetype size, unsigned seed) {
  std::mt19937 random(seed);
  QByteArray bytes(size, Qt::Uninitialized);
  for (auto& byte : bytes) byte = static_cast<char>(random());
  return bytes;
}

// The digest as the system's own tool computes it.
std::string sha256sum(const QByteArray& bytes) {
  QTemporaryFile file;
  EXPECT_TRUE(file.open());
  file.write(bytes);
  // Without the flush the tool could read a file whose last bytes are still in this process's
  // buffer.
  file.flush();
  QProcess tool;
  tool.start("sha256sum", {file.fileName()});
  EXPECT_TRUE(tool.waitForFinished());
  // The tool prints 64 hexadecimal digits followed by the file name; only the digits are kept.
  return tool.readAllStandardOutput().left(64).toStdString();
}

QByteArray readFile(const fs::path& file) {
  std::ifstream stream(file, std::ios::binary);
  return QByteArray::fromStdString(std::string(std::istreambuf_iterator<char>(stream), {}));
}

void writeFile(const fs::path& file, const QByteArray& bytes) {
  // The stream is a temporary, so the file is flushed and closed by the end of this statement.
  std::ofstream(file, std::ios::binary).write(bytes.constData(), bytes.size());
}

// Gives -1 for a file that does not exist yet, so a test can poll for a size before the download
// has created anything.
long long sizeOf(const fs::path& file) {
  std::error_code code;
  const auto size = fs::file_size(file, code);
  return code ? -1 : static_cast<long long>(size);
}

// Runs the test thread's event loop, which serves the loopback server, until
// `done` holds.
bool waitUntil(const std::function<bool()>& done,
               std::chrono::milliseconds limit = std::chrono::seconds(20)) {
  QDeadlineTimer deadline(limit);
  // The condition is looked at before the deadline, so one that becomes true in the last round
  // still counts.
  while (!done()) {
    if (deadline.hasExpired()) return false;
    // Each round handles pending events for at most about 5 ms, then looks at the condition again,
    // since files and recorded events change without waking this loop.
    QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
  }
  return true;
}

// Collects the events that arrive on the download thread.
class Recorder {
 public:
  // The handler keeps a plain pointer to the recorder, so the recorder must outlive the
  // downloader. The tests declare it first, which makes it the last of the two to be destroyed.
  Downloader::EventHandler handler() {
    return [this](const Downloader::Event& event) {
      const std::lock_guard lock(mutex_);
      events_.push_back(event);
    };
  }
  // Hands out a copy made under the lock, so callers can walk through it while further events
  // arrive.
  std::vector<Downloader::Event> events() const {
    const std::lock_guard lock(mutex_);
    return events_;
  }
  // Whether a Finished or Failed event has come.
  bool ended() const { return ends() > 0; }
  // A pause does not count as an end. A downloader that fails and is then resumed to success has
  // two ends.
  int ends() const {
    int count = 0;
    for (const auto& event : events())
      count += std::holds_alternative<Downloader::Finished>(event) ||
               std::holds_alternative<Downloader::Failed>(event);
    return count;
  }
  // Picks out the events of one kind in the order they came.
  template <class E>
  std::vector<E> all() const {
    std::vector<E> found;
    for (const auto& event : events()) {
      if (const auto* e = std::get_if<E>(&event)) found.push_back(*e);
    }
    return found;
  }
  // Compares the event with its contents, and only with the last one, so anything reported after
  // the end makes this false.
  bool endedWith(const Downloader::Event& event) const {
    const auto list = events();
    return !list.empty() && list.back() == event;
  }

 private:
  mutable std::mutex mutex_;
  std::vector<Downloader::Event> events_;
};

class OfflinePackageDownloaderTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // The folder carries the test's name, so tests do not find each other's files, and leftovers
    // of an aborted run are cleared first.
    dir = platform::Folders::applicationSupport() / "tolv" / "downloads" /
          ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::remove_all(dir);
    content = randomBytes(300'000, 7);
    digest = sha256sum(content);
  }
  void TearDown() override { fs::remove_all(dir); }

  // The names come from the downloader's own functions, so the tests do not repeat how they are
  // formed.
  fs::path part() const { return Downloader::partURL(dir, kFile); }
  fs::path meta() const { return Downloader::metaURL(dir, kFile); }
  fs::path final() const { return Downloader::finalURL(dir, kFile); }

  // A partial file holding the first `bytes` of the content, with its sidecar.
  void keepPrefix(qsizetype bytes, const std::string& sidecarDigest = {}) {
    fs::create_directories(dir);
    writeFile(part(), content.left(bytes));
    // The address in the sidecar differs from the server's on purpose: kept bytes are matched by
    // digest and size, not by where they came from.
    std::ofstream(meta()) << DownloadSidecar{"http://127.0.0.1:1/old",
                                             sidecarDigest.empty() ? digest : sidecarDigest, content.size()}
                                 .encode();
  }

  void start(Downloader& downloader, const LoopbackFileServer& server, Recorder& recorder) {
    downloader.start(server.url(), kFile, digest, content.size(), dir, recorder.handler());
  }

  fs::path dir;
  QByteArray content;
  std::string digest;
};

TEST_F(OfflinePackageDownloaderTest, FirstDownloadPreparesItsFilesBeforeTheRequest) {
  LoopbackFileServer server(content);
  bool filesReady = false;
  // Runs on the test thread while the downloader is still waiting for its answer, so what is on
  // disk here was put there before the first body byte.
  server.onRequest = [&](const LoopbackFileServer::Request&) {
    struct stat info {};
    const auto sidecar = DownloadSidecar::decode(readFile(meta()).toStdString());
    // The mask keeps the permission bits only; 0600 lets the owner alone read and write. The
    // sidecar must already name this address, digest and size, or an interruption right now could
    // not be resumed.
    filesReady = ::stat(part().c_str(), &info) == 0 && (info.st_mode & 0777) == 0600 && sidecar &&
                 *sidecar == DownloadSidecar{server.url(), digest, content.size()};
  };
  Recorder recorder;
  Downloader downloader;
  start(downloader, server, recorder);
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));

  ASSERT_EQ(server.requests().size(), 1U);
  EXPECT_TRUE(server.requests()[0].range.isEmpty());
  EXPECT_TRUE(filesReady);
  EXPECT_TRUE(recorder.endedWith(Downloader::Finished{final()}));
  EXPECT_EQ(readFile(final()), content);
  // After success the partial file and its sidecar are gone and only the final file is left.
  EXPECT_FALSE(fs::exists(part()));
  EXPECT_FALSE(fs::exists(meta()));
  const auto progress = recorder.all<Downloader::Progress>();
  ASSERT_GE(progress.size(), 2U);
  // Progress begins with a report of 0 before any bytes and ends with one at the full size.
  EXPECT_EQ(progress.front().bytesReceived, 0);
  EXPECT_EQ(progress.back().bytesReceived, content.size());
  EXPECT_EQ(progress.back().totalBytes, content.size());
}

TEST_F(OfflinePackageDownloaderTest, PausedAtFourMegabytesAndResumedByANewDownloader) {
  content = randomBytes(10'000'000, 11);
  digest = sha256sum(content);
  LoopbackFileServer server(content);
  // The server sends 4,000,000 of the 10,000,000 bytes and then holds the connection, so the pause
  // meets a transfer that is open at a known position.
  server.script({.stallAfter = 4'000'000});
  {
    Recorder recorder;
    Downloader downloader;
    start(downloader, server, recorder);
    // Waits for the file itself, as only bytes already written can be resumed.
    ASSERT_TRUE(waitUntil([&] { return sizeOf(part()) == 4'000'000; }));
    downloader.pause();
    ASSERT_TRUE(waitUntil([&] { return !recorder.all<Downloader::Paused>().empty(); }));
    EXPECT_TRUE(recorder.all<Downloader::Failed>().empty());
    EXPECT_EQ(recorder.all<Downloader::Paused>().size(), 1U);
  }
  EXPECT_EQ(sizeOf(part()), 4'000'000);
  EXPECT_TRUE(fs::exists(meta()));

  Recorder recorder;
  Downloader downloader;
  start(downloader, server, recorder);
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  ASSERT_EQ(server.requests().size(), 2U);
  // The bytes 0 to 3,999,999 are there, so the first one missing is number 4,000,000.
  EXPECT_EQ(server.requests()[1].range, "bytes=4000000-");
  const auto progress = recorder.all<Downloader::Progress>();
  ASSERT_FALSE(progress.empty());
  // The first report already counts the kept bytes, so a progress display does not fall back to
  // zero.
  EXPECT_EQ(progress.front().bytesReceived, 4'000'000);
  EXPECT_EQ(progress.front().totalBytes, 10'000'000);
  EXPECT_TRUE(recorder.endedWith(Downloader::Finished{final()}));
  EXPECT_EQ(readFile(final()), content);
}

TEST_F(OfflinePackageDownloaderTest, AServerThatIgnoresTheRangeRestartsFromTheBeginning) {
  keepPrefix(100'000);
  LoopbackFileServer server(content);
  // The server sends all 300,000 bytes with status 200 in spite of the range. Appending them to
  // the 100,000 kept ones would give 400,000, so the partial file has to be emptied first.
  server.script({.ignoreRange = true});
  Recorder recorder;
  Downloader downloader;
  start(downloader, server, recorder);
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  EXPECT_EQ(server.requests()[0].range, "bytes=100000-");
  EXPECT_TRUE(recorder.endedWith(Downloader::Finished{final()}));
  EXPECT_EQ(readFile(final()), content);
}

TEST_F(OfflinePackageDownloaderTest, APartialFileThatCannotBeCutFailsTheDownloadAsAWriteError) {
  struct Case {
    const char* name;
    bool ignoreRange;
    std::int64_t failingLength;
    std::size_t requests;
  };
  // In the first case the cut to 100,000 bytes fails before anything is sent, hence no request. In
  // the second that cut works, the server answers with the whole file, and the cut to 0 then fails
  // after one request.
  const Case cases[] = {
      {"cut to the kept bytes before the request", false, 100'000, 0},
      {"cut to nothing when the server ignores the range", true, 0, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keepPrefix(100'000);
    LoopbackFileServer server(content);
    server.script({.ignoreRange = c.ignoreRange});
    Downloader::Configuration configuration;
    // Fails for the one chosen length and does the real cut for others, so each case reaches just
    // the step it is about.
    configuration.cutPartialFile = [&](int fd, std::int64_t length) {
      return length != c.failingLength && Downloader::cutFile(fd, length);
    };
    Recorder recorder;
    Downloader downloader(configuration);
    start(downloader, server, recorder);
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
    EXPECT_TRUE(recorder.endedWith(Downloader::Failed{{Error::Io{std::string(Downloader::kIoWriteFailed)}}}));
    // A failed cut must end the download once, without a second report when the connection is
    // closed.
    EXPECT_EQ(recorder.ends(), 1);
    EXPECT_EQ(server.requests().size(), c.requests);
    EXPECT_FALSE(fs::exists(final()));
  }
}

TEST_F(OfflinePackageDownloaderTest, RefusedAnswersKeepOrDropThePartialFile) {
  struct Case {
    int status;
    Error error;
    bool filesKept;
  };
  // Statuses 400, 403 and 410 are taken as an expired address, which a fresh one can cure, so the
  // bytes are kept. 404 and 500 keep them too but report the status. 416 says the requested range
  // does not fit the server's file, so the kept bytes are useless and both files go.
  const Case cases[] = {
      {403, {Error::UrlExpired{}}, true},    {410, {Error::UrlExpired{}}, true},
      {400, {Error::UrlExpired{}}, true},    {404, {Error::HttpStatus{404}}, true},
      {500, {Error::HttpStatus{500}}, true}, {416, {Error::HttpStatus{416}}, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.status);
    // Written anew for each case, so each one starts from the same 100,000 bytes.
    keepPrefix(100'000);
    LoopbackFileServer server(content);
    server.script({.status = c.status});
    Recorder recorder;
    Downloader downloader;
    start(downloader, server, recorder);
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
    EXPECT_EQ(server.requests()[0].range, "bytes=100000-");
    EXPECT_TRUE(recorder.endedWith(Downloader::Failed{c.error}));
    EXPECT_EQ(recorder.ends(), 1);
    EXPECT_EQ(fs::exists(part()), c.filesKept);
    EXPECT_EQ(fs::exists(meta()), c.filesKept);
    if (c.filesKept) {
      // The body of a refusal must not end up in the partial file, so its size stays as it was.
      EXPECT_EQ(sizeOf(part()), 100'000);
    }
    EXPECT_FALSE(fs::exists(final()));
  }
}

TEST_F(OfflinePackageDownloaderTest, AnExpiredAddressIsResumedWithAFreshOne) {
  keepPrefix(100'000);
  LoopbackFileServer server(content);
  server.script({.status = 403});
  Recorder recorder;
  Downloader downloader;
  start(downloader, server, recorder);
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  // Only the address is new; the downloader still knows the file name, digest, size, folder and
  // handler from start().
  downloader.resume(server.url("/fresh.zip"));
  // The first failure is already one end, so waiting for ended() would return at once.
  ASSERT_TRUE(waitUntil([&] { return recorder.ends() == 2; }));
  ASSERT_EQ(server.requests().size(), 2U);
  EXPECT_EQ(server.requests()[1].target, "/fresh.zip");
  EXPECT_EQ(server.requests()[1].range, "bytes=100000-");
  EXPECT_TRUE(recorder.endedWith(Downloader::Finished{final()}));
  EXPECT_EQ(readFile(final()), content);
}

TEST_F(OfflinePackageDownloaderTest, AWrongDigestOrSizeIsReportedAndNothingIsInstalled) {
  const std::string wrong(64, 'A');
  struct Case {
    const char* name;
    std::string sha256;
    long long size;
    Error error;
  };
  // The wanted digest is given as 64 times 'A' and reported as 'a', in lower case like the
  // computed one. In the size case 300,001 bytes are announced and 300,000 arrive.
  const Case cases[] = {
      {"digest", wrong, content.size(), {Error::ShaMismatch{std::string(64, 'a'), digest}}},
      {"size", digest, content.size() + 1, {Error::SizeMismatch{content.size() + 1, content.size()}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(dir);
    LoopbackFileServer server(content);
    Recorder recorder;
    Downloader downloader;
    downloader.start(server.url(), kFile, c.sha256, c.size, dir, recorder.handler());
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
    EXPECT_TRUE(recorder.endedWith(Downloader::Failed{c.error}));
    // Bytes that fail the check cannot be completed by a later resume, so the partial file and
    // sidecar are removed as well.
    EXPECT_FALSE(fs::exists(part()));
    EXPECT_FALSE(fs::exists(meta()));
    EXPECT_FALSE(fs::exists(final()));
  }
}

// The body goes on past the announced size and then stalls, as a server that
// streams without end would: the transfer stops at the size, at once.
TEST_F(OfflinePackageDownloaderTest, ABodyLongerThanAnnouncedStopsAtTheAnnouncedSize) {
  constexpr long long kAnnounced = 100'000;
  constexpr long long kSent = 150'000;
  LoopbackFileServer server(content);
  server.script({.stallAfter = kSent});
  Recorder recorder;
  Downloader downloader;
  downloader.start(server.url(), kFile, digest, kAnnounced, dir, recorder.handler());
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  const auto failures = recorder.all<Downloader::Failed>();
  ASSERT_EQ(failures.size(), 1u);
  const auto* mismatch = std::get_if<Error::SizeMismatch>(&failures[0].error.value);
  ASSERT_NE(mismatch, nullptr);
  EXPECT_EQ(mismatch->expected, kAnnounced);
  // How far past the size the transfer got depends on how the bytes arrived, so the count can lie
  // anywhere from 100,001 to the 150,000 that were sent.
  EXPECT_GT(mismatch->actual, kAnnounced);
  EXPECT_LE(mismatch->actual, kSent);
  // Progress stays within the announced size even though more bytes came in, so it never shows
  // more than the total.
  for (const auto& progress : recorder.all<Downloader::Progress>())
    EXPECT_LE(progress.bytesReceived, kAnnounced);
  EXPECT_FALSE(fs::exists(part()));
  EXPECT_FALSE(fs::exists(meta()));
  EXPECT_FALSE(fs::exists(final()));
}

TEST_F(OfflinePackageDownloaderTest, ACompleteOrLongerPartialFileIsVerifiedWithoutARequest) {
  // With 5 extra bytes the partial file has 300,005. The surplus must be cut off before the check,
  // or the digest would not match.
  for (const qsizetype extra : {0, 5}) {
    SCOPED_TRACE(extra);
    fs::remove_all(dir);
    keepPrefix(content.size());
    if (extra > 0) std::ofstream(part(), std::ios::app) << std::string(static_cast<std::size_t>(extra), 'x');
    LoopbackFileServer server(content);
    Recorder recorder;
    Downloader downloader;
    start(downloader, server, recorder);
    ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
    // With all the bytes at hand there is nothing to ask for; the file goes straight to the check.
    EXPECT_TRUE(server.requests().empty());
    EXPECT_TRUE(recorder.endedWith(Downloader::Finished{final()}));
    EXPECT_EQ(readFile(final()), content);
  }
}

TEST_F(OfflinePackageDownloaderTest, AnEarlierFinishedFileIsReplaced) {
  fs::create_directories(dir);
  // An older file under the final name must not block the move of the new one into place.
  writeFile(final(), "old package");
  LoopbackFileServer server(content);
  Recorder recorder;
  Downloader downloader;
  start(downloader, server, recorder);
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  EXPECT_EQ(readFile(final()), content);
}

TEST_F(OfflinePackageDownloaderTest, CancelDuringATransferDeletesItsFiles) {
  LoopbackFileServer server(content);
  server.script({.stallAfter = 50'000});
  Recorder recorder;
  Downloader downloader;
  start(downloader, server, recorder);
  // The transfer stands still at 50,000 bytes here, so the cancel comes in the middle of it and
  // not after its end.
  ASSERT_TRUE(waitUntil([&] { return sizeOf(part()) == 50'000; }));
  downloader.cancel();
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  EXPECT_TRUE(recorder.endedWith(Downloader::Failed{{Error::Cancelled{}}}));
  // Cancelling closes the connection, which must not be reported as a second failure or as a
  // pause.
  EXPECT_EQ(recorder.ends(), 1);
  EXPECT_TRUE(recorder.all<Downloader::Paused>().empty());
  EXPECT_FALSE(fs::exists(part()));
  EXPECT_FALSE(fs::exists(meta()));
}

TEST_F(OfflinePackageDownloaderTest, AServerThatFallsSilentTimesOutAndKeepsTheBytes) {
  LoopbackFileServer server(content);
  server.script({.stallAfter = 1000});
  Recorder recorder;
  // A short limit keeps the test quick: the server goes silent after 1000 bytes and the downloader
  // gives up about 200 ms later.
  Downloader downloader({.requestTimeout = std::chrono::milliseconds(200)});
  start(downloader, server, recorder);
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  EXPECT_TRUE(recorder.endedWith(Downloader::Failed{{Error::Network{std::string(Downloader::kTimedOut)}}}));
  // Unlike a cancel, a timeout leaves the partial file and its sidecar for a later resume.
  EXPECT_EQ(sizeOf(part()), 1000);
  EXPECT_TRUE(fs::exists(meta()));
}

TEST_F(OfflinePackageDownloaderTest, PauseOrResumeWithoutATransferReportsNothing) {
  LoopbackFileServer server(content);
  Recorder recorder;
  Downloader downloader;
  // Nothing has been started yet, so there is neither a transfer to pause nor a file to go on
  // with.
  downloader.pause();
  downloader.resume(server.url());
  // The queue is serial: anything the two reported would come before these.
  start(downloader, server, recorder);
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  // The first event belongs to start(), and the single request below shows that resume() sent
  // none.
  EXPECT_TRUE(std::holds_alternative<Downloader::Progress>(recorder.events().front()));
  EXPECT_EQ(server.requests().size(), 1U);
  EXPECT_TRUE(recorder.all<Downloader::Paused>().empty());
}

TEST_F(OfflinePackageDownloaderTest, UnsafeAddressesAndFileNamesAreRefused) {
  Recorder recorder;
  Downloader downloader;
  // Plain HTTP is refused for a host that is not the loopback address, though the other tests use
  // it there. FTP is refused even for loopback.
  downloader.start("http://example.com/pkg.zip", kFile, digest, content.size(), dir, recorder.handler());
  downloader.start("ftp://127.0.0.1/pkg.zip", kFile, digest, content.size(), dir, recorder.handler());
  // HTTPS lets the address pass, so the file name is what gets this call refused.
  downloader.start("https://127.0.0.1:1/pkg.zip", "../escape.zip", digest, content.size(), dir,
                   recorder.handler());
  ASSERT_TRUE(waitUntil([&] { return recorder.ends() == 3; }));
  const auto failures = recorder.all<Downloader::Failed>();
  const Error unsupported{Error::Network{std::string(Downloader::kUnsupportedAddress)}};
  // The calls are worked off one after another, so the failures stand in the order of the starts.
  EXPECT_EQ(failures[0].error, unsupported);
  EXPECT_EQ(failures[1].error, unsupported);
  EXPECT_EQ(failures[2].error, (Error{Error::Io{std::string(Downloader::kIoCannotOpenFile)}}));
  // This is where the ".." in the name would have led, one level above the downloads folder.
  EXPECT_FALSE(fs::exists(dir.parent_path() / "escape.zip.part"));
  EXPECT_FALSE(fs::exists(part()));
}

TEST_F(OfflinePackageDownloaderTest, ADownloadsFolderThatCannotBeMadeIsReported) {
  fs::create_directories(dir);
  // A plain file stands where a folder is needed, so creating "sub" below it must fail, whatever
  // rights the user has.
  writeFile(dir / "file", "x");
  LoopbackFileServer server(content);
  Recorder recorder;
  Downloader downloader;
  downloader.start(server.url(), kFile, digest, content.size(), dir / "file" / "sub", recorder.handler());
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  EXPECT_TRUE(
      recorder.endedWith(Downloader::Failed{{Error::Io{std::string(Downloader::kIoCannotCreateFolder)}}}));
  // The folder is made before anything is sent, so the failure costs no request.
  EXPECT_TRUE(server.requests().empty());
}

TEST_F(OfflinePackageDownloaderTest, ResumableBytesNeedTheSameDigestAndSize) {
  struct Case {
    const char* name;
    std::string sidecar;
    long long expected;
  };
  // The address is a different one in these sidecars as well, and the first two cases still count
  // as resumable.
  const auto sidecar = [&](std::string sha, long long size) {
    return DownloadSidecar{"https://elsewhere/x", std::move(sha), size}.encode();
  };
  std::string upper = digest;
  // The cast matters because toupper is undefined for negative values, which a plain char can
  // have.
  for (auto& c : upper) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
  // Digests are compared without regard to case, while a size off by one byte already makes the
  // kept bytes worthless. A sidecar that cannot be read counts as none and gives 0, not an error.
  const Case cases[] = {
      {"same", sidecar(digest, content.size()), 1000},
      {"digest in upper case", sidecar(upper, content.size()), 1000},
      {"other size", sidecar(digest, content.size() - 1), 0},
      {"other digest", sidecar(std::string(64, '0'), content.size()), 0},
      {"not JSON", "{", 0},
      {"size missing", R"({"url": "u", "sha256": ")" + digest + R"("})", 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::create_directories(dir);
    writeFile(part(), content.left(1000));
    writeFile(meta(), QByteArray::fromStdString(c.sidecar));
    EXPECT_EQ(Downloader::resumableBytes(dir, kFile, digest, content.size()), c.expected);
  }
  // The partial file still holds 1000 bytes from the loop, but the package is now said to have 10,
  // so only 10 count.
  writeFile(meta(), QByteArray::fromStdString(sidecar(digest, 10)));
  EXPECT_EQ(Downloader::resumableBytes(dir, kFile, digest, 10), 10);  // never more than the file
  fs::remove(part());
  // The sidecar is still there and still matches, but without a partial file there is nothing to
  // resume.
  EXPECT_EQ(Downloader::resumableBytes(dir, kFile, digest, 10), 0);
}

TEST_F(OfflinePackageDownloaderTest, AMismatchedSidecarStartsAgainWithoutARange) {
  // The sidecar names another digest, so the 100,000 bytes belong to some other package even
  // though these happen to be the right ones.
  keepPrefix(100'000, std::string(64, 'f'));
  LoopbackFileServer server(content);
  Recorder recorder;
  Downloader downloader;
  start(downloader, server, recorder);
  ASSERT_TRUE(waitUntil([&] { return recorder.ended(); }));
  // Asking without a range fetches the whole file, and the final digest check then passes only if
  // the old bytes were dropped.
  EXPECT_TRUE(server.requests()[0].range.isEmpty());
  EXPECT_TRUE(recorder.endedWith(Downloader::Finished{final()}));
}

}  // namespace
}  // namespace tolv::core
