/*
 * Runs the updater against a small local web server, from reading the feed to the checks on the
 * downloaded archive, and tests the feed parser on its own at the end. A check fetches the feed,
 * looks for a build above the installed one and offers it through the driver's model, whose
 * primary and secondary actions stand for the user's answers. An accepted archive must match its
 * item in size, digest and signature. The end of a cycle reaches the delegate, sometimes only
 * after the user has dismissed a message. Network replies need the real event loop and waitFor,
 * while background checks run on a clock that the tests advance by hand.
 */
#include "TolvType/Updater/feed_updater.h"

#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <openssl/evp.h>
#include <QByteArray>
#include <QNetworkAccessManager>

#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/Foundation/sha256_hasher.h"
#include "TolvCore/tests/loopback_server.h"
#include "TolvCore/tests/recording_log.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Updater/appcast.h"
#include "TolvType/Updater/update_archive_check.h"
#include "TolvType/Updater/update_user_driver.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {
namespace {

using Model = UpdatePromptModel;
using Strings = std::vector<std::string>;
using core::testing::LoopbackServer;
using core::testing::waitFor;

std::string base64(const std::string& bytes) {
  return QByteArray::fromStdString(bytes).toBase64().toStdString();
}

// An Ed25519 key pair made for the test.
class SigningKey {
 public:
  // EVP_PKEY_keygen allocates the key behind `made`, and key_ then owns it and frees it with
  // EVP_PKEY_free. The context is needed only for the generation.
  SigningKey() : key_(nullptr, EVP_PKEY_free) {
    EVP_PKEY* made = nullptr;
    auto* context = EVP_PKEY_CTX_new_id(EVP_PKEY_ED25519, nullptr);
    EVP_PKEY_keygen_init(context);
    EVP_PKEY_keygen(context, &made);
    EVP_PKEY_CTX_free(context);
    key_.reset(made);
  }
  // The raw 32 bytes without any wrapping, which become 44 characters of base64.
  std::string publicKeyBase64() const {
    std::string raw(32, '\0');
    std::size_t length = raw.size();
    EVP_PKEY_get_raw_public_key(key_.get(), reinterpret_cast<unsigned char*>(raw.data()), &length);
    return base64(raw);
  }
  std::string signBase64(const std::string& message) const {
    std::string signature(64, '\0');
    std::size_t length = signature.size();
    auto* context = EVP_MD_CTX_new();
    // No digest is named because Ed25519 hashes the message itself. For the same reason it signs
    // in one call, without update steps.
    EVP_DigestSignInit(context, nullptr, nullptr, nullptr, key_.get());
    EVP_DigestSign(context, reinterpret_cast<unsigned char*>(signature.data()), &length,
                   reinterpret_cast<const unsigned char*>(message.data()), message.size());
    EVP_MD_CTX_free(context);
    return base64(signature);
  }

 private:
  std::unique_ptr<EVP_PKEY, decltype(&EVP_PKEY_free)> key_;
};

std::string sha256(const std::string& bytes) {
  core::Sha256Hasher hasher;
  hasher.update(bytes);
  return hasher.finishHex();
}

// Everything is kept as the text that goes into the feed, so a test can announce a wrong length or
// digest as easily as a right one.
struct Enclosure {
  std::string url;
  std::string length;
  std::string digest;
  std::string signature;
};

// Builds a feed with two items. The old one, build 100, has a digest and a signature of the right
// form, so it loses by its number and not by being malformed. The two items also write the version
// differently, once plain and once with a namespace prefix. The arguments go in unescaped, and the
// notes must not contain the end mark of a CDATA section.
std::string feed(const std::string& version, const std::string& shortVersion, const Enclosure& enclosure,
                 const std::string& notes = "<p>Fixes</p>") {
  return R"(<?xml version="1.0" encoding="utf-8"?>
<rss version="2.0" xmlns:tolv="https://example.org/ns"><channel><title>TolvType</title>
<item><title>old</title><version>100</version>
 <enclosure url="https://example.org/old.tar" sha256=")" +
         std::string(64, 'a') + R"(" edSignature=")" + base64(std::string(64, 'x')) + R"("/></item>
<item><title>new</title><description><![CDATA[)" +
         notes + R"(]]></description><tolv:version>)" + version + R"(</tolv:version>
 <shortVersionString>)" +
         shortVersion +
         R"(</shortVersionString>
 <enclosure url=")" +
         enclosure.url + R"(" length=")" + enclosure.length + R"(" sha256=")" + enclosure.digest +
         R"(" edSignature=")" + enclosure.signature + R"("/></item>
</channel></rss>)";
}

// Names the test server's feed and allows what a test says.
class TestDelegate final : public UpdaterDelegate {
 public:
  // A check the user starts is allowed in any case. The flag only opens the way for background
  // checks.
  bool mayPerform(UpdateCheck check) override { return check == UpdateCheck::userInitiated || background; }
  std::string feedURLString() override { return feedURL; }
  void didFinishUpdateCycle(UpdateCheck, const std::optional<std::string>& error) override {
    // "ok" stands for a cycle without an error. As each finished cycle adds one entry, the list
    // also shows how many have ended.
    finished.push_back(error.value_or("ok"));
  }
  void willRelaunchApplication() override {}
  std::string feedURL;
  bool background = false;
  Strings finished;
};

class FeedUpdaterTest : public core::testing::SettingsTest {
 public:
  void SetUp() override {
    SettingsTest::SetUp();
    // The installed version 2.3.1 comes from here and is what the "up to date" message later
    // shows.
    core::testing::installBundleInfo(R"({"CFBundleIdentifier": "cn.sarvelun.inputmethod.TolvType",
                                         "TolvEdition": "full", "CFBundleShortVersionString": "2.3.1"})");
    log = std::make_shared<core::testing::RecordingLog>();
    core::Log::useSystemLog(log);
    delegate.feedURL = server.baseAddress() + "/appcast.xml";
    // 307,200 bytes of filler and 6 more, 307,206 in all.
    archive = std::string(300 * 1024, 'z') + "update";
    enclosure = {server.baseAddress() + "/TolvType-2.4.0.tar", std::to_string(archive.size()),
                 sha256(archive), key.signBase64(archive)};
    // Looks up the feed and the archive at each request, so a test can change either while the
    // server runs.
    server.reply = [this](const LoopbackServer::Request& request) {
      if (request.requestLine.find("/appcast.xml") != std::string::npos)
        return LoopbackServer::Reply{200, feedBody};
      if (request.requestLine.find("/TolvType-2.4.0.tar") != std::string::npos) {
        // A test that sets servedArchive lets the download differ from the archive that was
        // measured and signed.
        return LoopbackServer::Reply{200, servedArchive.value_or(archive)};
      }
      return LoopbackServer::Reply{404, "missing"};
    };
    restart();
  }
  // A fresh driver and updater over the unchanged archive.
  void restart() {
    // The updater refers to the driver, so it has to go before the driver is replaced. TearDown
    // keeps the same order.
    updater.reset();
    driver = std::make_unique<UpdateUserDriver>(
        *settings, [] {}, false, nullptr);
    // 239 is the installed build, the number the feed's builds are compared with.
    updater = std::make_unique<FeedUpdater>(*driver, delegate, network, clock, key.publicKeyBase64(), 239);
    // Restores the correct values, since a case may have spoiled the enclosure.
    enclosure = {server.baseAddress() + "/TolvType-2.4.0.tar", std::to_string(archive.size()),
                 sha256(archive), key.signBase64(archive)};
    servedArchive.reset();
    delegate.finished.clear();
  }
  void TearDown() override {
    updater.reset();
    driver.reset();
    core::Log::useSystemLog(nullptr);
    SettingsTest::TearDown();
  }
  const Model::Phase& phase() const { return driver->model().phase(); }
  // Runs a user's check to its end, accepting an offered update.
  void checkAndAccept() {
    // The feed is put together here from `enclosure`, so a test that wants a wrong value must set
    // it before the call.
    feedBody = feed("240", "2.4.0", enclosure);
    // startUpdater() returns the reason when it cannot start and nothing when it did.
    ASSERT_FALSE(updater->startUpdater());
    updater->checkForUpdates();
    ASSERT_TRUE(waitFor([this] { return !std::holds_alternative<Model::Checking>(phase()); }));
    ASSERT_TRUE(std::holds_alternative<Model::Found>(phase()));
    driver->model().primary();
    // Waits for either end. A failure first stays on screen, and the delegate hears of it only
    // once the user has dismissed it, so waiting for the delegate alone would time out.
    ASSERT_TRUE(waitFor(
        [this] { return !delegate.finished.empty() || std::holds_alternative<Model::Failed>(phase()); }));
  }

  SigningKey key;
  LoopbackServer server;
  QNetworkAccessManager network;
  platform::ManualScheduler clock;
  TestDelegate delegate;
  std::shared_ptr<core::testing::RecordingLog> log;
  std::unique_ptr<UpdateUserDriver> driver;
  std::unique_ptr<FeedUpdater> updater;
  std::string archive;
  std::optional<std::string> servedArchive;
  std::string feedBody;
  Enclosure enclosure;
};

TEST_F(FeedUpdaterTest, AVerifiedUpdateIsDownloadedAndStopsBeforeInstalling) {
  checkAndAccept();
  const auto& found = driver->model();
  EXPECT_EQ(found.version, "2.4.0");
  // The cycle ends without an error although nothing was installed. The log line checked below is
  // what tells that the update stopped there.
  EXPECT_EQ(delegate.finished, Strings{"ok"});
  EXPECT_TRUE(std::holds_alternative<Model::Installing>(phase()));
  EXPECT_EQ(log->take(), Strings{std::string(FeedUpdater::kNotInstalled)});
  EXPECT_FALSE(updater->cycleRunning());
}

TEST_F(FeedUpdaterTest, AnArchiveThatDoesNotMatchItsItemIsRefused) {
  // A valid key, but not the one whose public half the updater was given.
  SigningKey other;
  struct Case {
    const char* name;
    // Runs between restart(), which would undo it, and checkAndAccept(), which writes the
    // enclosure into the feed.
    std::function<void(FeedUpdaterTest&)> spoil;
    std::string_view reason;
  };
  // Each case leaves the other values right, so the reason shows which check caught it. The second
  // has the correct digest and fails on its signature alone, and the last announces 307,207 bytes
  // where 307,206 arrive.
  const Case cases[] = {
      {"digest of other bytes", [](FeedUpdaterTest& t) { t.enclosure.digest = sha256("other"); },
       kArchiveDigestMismatch},
      {"signature by another key",
       [&other](FeedUpdaterTest& t) { t.enclosure.signature = other.signBase64(t.archive); },
       kArchiveSignatureInvalid},
      {"archive changed on the way",
       [](FeedUpdaterTest& t) {
         std::string changed = t.archive;
         // Replaces the last byte and keeps the length, so the size still fits and the digest has
         // to catch the change.
         changed.back() = 'X';
         t.servedArchive = changed;
       },
       kArchiveDigestMismatch},
      {"shorter than announced",
       [](FeedUpdaterTest& t) { t.enclosure.length = std::to_string(t.archive.size() + 1); },
       kArchiveSizeMismatch},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    restart();
    c.spoil(*this);
    checkAndAccept();
    EXPECT_TRUE(std::holds_alternative<Model::Failed>(phase()));
    const auto messages = log->take();
    // One message for each failure, with the reason at its end.
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "更新失败：" + std::string(c.reason));
    // Dismissing the failure ends the cycle and passes the reason to the delegate.
    driver->model().primary();  // OK
    EXPECT_EQ(delegate.finished, Strings{std::string(c.reason)});
  }
}

TEST_F(FeedUpdaterTest, NoNewerBuildIsUpToDate) {
  // The same build as the installed one. Its display version 2.3.9 is above 2.3.1, but only the
  // build number decides, and an equal number is not newer.
  feedBody = feed("239", "2.3.9", enclosure);
  ASSERT_FALSE(updater->startUpdater());
  updater->checkForUpdates();
  ASSERT_TRUE(waitFor([this] { return std::holds_alternative<Model::UpToDate>(phase()); }));
  EXPECT_EQ(std::get<Model::UpToDate>(phase()).version, "2.3.1");
  driver->model().primary();
  EXPECT_EQ(delegate.finished, Strings{"ok"});
}

TEST_F(FeedUpdaterTest, ABadFeedOrAddressFails) {
  // The first body breaks off before its elements are closed, the second is well formed but no
  // feed. Both end in the same reason.
  const std::pair<std::string, std::string> cases[] = {
      {"<rss><channel><item>", std::string(FeedUpdater::kBadFeed)},
      {"<html><body>not a feed</body></html>", std::string(FeedUpdater::kBadFeed)},
  };
  for (const auto& [body, reason] : cases) {
    SCOPED_TRACE(body);
    feedBody = body;
    updater->checkForUpdates();
    ASSERT_TRUE(waitFor([this] { return std::holds_alternative<Model::Failed>(phase()); }));
    EXPECT_EQ(log->take(), Strings{"更新失败：" + reason});
    driver->model().primary();
    // Without this the phase could still be the failure of the previous case, and the next wait
    // would be over before its reply had come.
    driver->model().setPhase(Model::Checking{});
  }
  // Plain http to another host. The address is refused before anything is sent, which is why the
  // failure is there without waiting.
  delegate.feedURL = "http://example.org/appcast.xml";
  updater->checkForUpdates();
  EXPECT_TRUE(std::holds_alternative<Model::Failed>(phase()));
  EXPECT_EQ(log->take(), Strings{"更新失败：" + std::string(FeedUpdater::kBadFeedAddress)});
  // Only the two bad feeds were requested from the server.
  EXPECT_TRUE(server.requests.size() == 2u);
}

TEST_F(FeedUpdaterTest, AnOfferDismissedOrACheckCancelledEndsTheCycle) {
  feedBody = feed("240", "2.4.0", enclosure);
  updater->checkForUpdates();
  ASSERT_TRUE(waitFor([this] { return std::holds_alternative<Model::Found>(phase()); }));
  // Declining an offer is a normal end of the cycle and reports no error.
  driver->model().secondary();
  EXPECT_EQ(delegate.finished, Strings{"ok"});
  updater->checkForUpdates();
  // No events have been processed since the check began, so its reply cannot have come yet.
  // Cancelling at this point reports an error of its own, unlike declining an offer.
  driver->model().secondary();  // Cancel while checking
  EXPECT_EQ(delegate.finished, (Strings{"ok", std::string(FeedUpdater::kCancelled)}));
  EXPECT_FALSE(updater->cycleRunning());
}

TEST_F(FeedUpdaterTest, BackgroundChecksRunOnlyWhileAllowedAndShowNoFailure) {
  feedBody = "not xml";
  updater->setAutomaticallyChecksForUpdates(true);
  ASSERT_FALSE(updater->startUpdater());
  // The first check falls due while the delegate still forbids it. The cycle ends as cancelled,
  // but the next one stays scheduled.
  clock.advance(FeedUpdater::kFirstBackgroundCheck);
  EXPECT_EQ(delegate.finished, Strings{std::string(FeedUpdater::kCancelled)}) << "refused by the delegate";
  delegate.background = true;
  clock.advance(FeedUpdater::kBackgroundInterval);
  // Advancing the clock only starts the request. The reply comes over the real network, so it
  // needs the wait.
  ASSERT_TRUE(waitFor([this] { return delegate.finished.size() == 2; }));
  EXPECT_EQ(delegate.finished.back(), FeedUpdater::kBadFeed);
  // A failed background check goes to the delegate alone: the model stays in its starting phase
  // and nothing is logged.
  EXPECT_TRUE(std::holds_alternative<Model::Checking>(phase())) << "nothing shown";
  EXPECT_TRUE(log->take().empty());
  updater->setAutomaticallyChecksForUpdates(false);
  // Switching the setting off also removes the check that was already scheduled.
  EXPECT_EQ(clock.pendingCount(), 0u);
}

TEST_F(FeedUpdaterTest, AnUpdaterWithoutAUsableKeyDoesNotStart) {
  // An empty key, one that is no base64, and one that decodes to 5 bytes where 32 are needed. Each
  // is reported by startUpdater().
  for (const std::string& bad : Strings{"", "not base64!", base64("short")}) {
    FeedUpdater keyless(*driver, delegate, network, clock, bad, 1);
    EXPECT_EQ(keyless.startUpdater(), std::string(kUpdateKeyInvalid)) << bad;
  }
}

TEST(Appcast, ItemsNeedEveryCheckableField) {
  // Capital letters on purpose: the parser accepts them and returns the digest in small ones.
  const std::string digest(64, 'A');
  const std::string signature = base64(std::string(64, 's'));
  const auto item = [&](const std::string& version, const std::string& url, const std::string& hash,
                        const std::string& sig, const std::string& extra = "") {
    return "<item><version>" + version + "</version><enclosure url=\"" + url + "\" sha256=\"" + hash +
           "\" edSignature=\"" + sig + "\"" + extra + "/></item>";
  };
  // Two of the eight items survive, builds 5 and 6. The others each have one flaw: build 0, plain
  // http to another host, a digest of 63 digits, a signature of 5 bytes, a negative length and a
  // version that is no number. Build 6 also uses plain http, but to the machine itself, which is
  // allowed.
  const std::string body = "<rss><channel>" + item("5", "https://a.example/5.tar", digest, signature) +
                           item("0", "https://a.example/0.tar", digest, signature) +
                           item("7", "http://a.example/7.tar", digest, signature) +
                           item("8", "https://a.example/8.tar", digest.substr(1), signature) +
                           item("9", "https://a.example/9.tar", digest, base64("short")) +
                           item("10", "https://a.example/10.tar", digest, signature, " length=\"-1\"") +
                           item("x1", "https://a.example/x.tar", digest, signature) +
                           item("6", "http://127.0.0.1:9/6.tar", digest, signature, " length=\"42\"") +
                           "</channel></rss>";
  const auto items = Appcast::parse(body);
  ASSERT_TRUE(items);
  // A flawed item is left out without making the rest of the feed fail.
  ASSERT_EQ(items->size(), 2u);
  EXPECT_EQ((*items)[0].version, "5");
  EXPECT_EQ((*items)[0].displayVersion, "5") << "the build number stands in";
  EXPECT_EQ((*items)[0].sha256, std::string(64, 'a'));
  EXPECT_EQ((*items)[1].length, 42u);
  // The result must be above the given build: over 5 it is 6, and over 6 there is nothing.
  EXPECT_EQ(Appcast::newest(*items, 5)->version, "6");
  EXPECT_FALSE(Appcast::newest(*items, 6));
  // These fail as a whole: nothing at all, no channel, another root element, an unclosed element,
  // and a second root after the first.
  for (const std::string& bad : Strings{"", "<rss/>", "<feed><channel/></feed>", "<rss><channel></rss>",
                                        "<rss><channel/></rss><extra/>"}) {
    EXPECT_FALSE(Appcast::parse(bad)) << bad;
  }
  // The largest unsigned 64-bit value is not accepted as a build number, and neither is a sign
  // before the digits.
  EXPECT_EQ(Appcast::buildNumber("18446744073709551615"), std::nullopt);
  EXPECT_EQ(Appcast::buildNumber("+3"), std::nullopt);
}

}  // namespace
}  // namespace tolv::app
