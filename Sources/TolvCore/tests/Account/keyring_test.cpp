// The account session and the keychain store against a real Secret Service:
// each test process runs with a gnome-keyring of its own (with_keyring.sh),
// and the other process of the session is tolv_account_peer. The session
// facade is one per process, so every test expects a process of its own, as
// CTest runs them.
#include <sys/wait.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>

#include "Platform/Desktop/secret_service.h"
#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Account/file_system_log.h"

namespace tolv::core {
namespace {

using testing::jwt;
using Kind = AccountSessionState::Kind;
constexpr auto kToken = KeychainKey::kAccountToken;

struct PeerRun {
  // Stays -1 until a run has ended, and means nothing when `killed` is set: a process ended by a
  // signal has no exit code of its own.
  int exitCode = -1;
  bool killed = false;
  std::string output;
};

// Runs the peer to its end while this process's event loop keeps running, so
// notices from the peer are delivered meanwhile.
PeerRun runPeer(const QStringList& arguments,
                const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
  QProcess peer;
  peer.setProcessEnvironment(environment);
  // Passes the peer's error output on to the test's own, while standard output is kept apart as
  // the answer to read below.
  peer.setProcessChannelMode(QProcess::ForwardedErrorChannel);
  peer.start(QStringLiteral(TOLV_TEST_ACCOUNT_PEER), arguments);
  EXPECT_TRUE(peer.waitForStarted(10000));
  QElapsedTimer timer;
  timer.start();
  while (peer.state() != QProcess::NotRunning && timer.elapsed() < 60000) {
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
    // Gives the loop its pause. processEvents() returns at once when nothing is pending, so
    // without this wait of up to 20 ms the loop would run at full speed.
    peer.waitForFinished(20);
  }
  // Also reached after 60 seconds with the peer still running. The check then fails, and the
  // QProcess destructor ends the peer.
  EXPECT_EQ(peer.state(), QProcess::NotRunning) << arguments.join(' ').toStdString();
  PeerRun run;
  // Qt reports a process that died from a signal as CrashExit, which is how the tests recognize a
  // peer that killed itself at the requested point.
  run.killed = peer.exitStatus() == QProcess::CrashExit;
  run.exitCode = peer.exitCode();
  run.output = peer.readAllStandardOutput().trimmed().toStdString();
  return run;
}

bool spinUntil(const std::function<bool()>& done) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < 15000) QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
  // Asked once more, so a condition met by the last round of events still counts. The condition
  // can therefore run again after it was true and should have no side effects.
  return done();
}

// A missing file reads as empty text, so callers check the size or look for expected content
// before relying on something being absent.
std::string fileText(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// What the desktop's own client finds in the Secret Service for an item.
std::optional<std::string> secretToolLookup(const CanonicalKeychainRecord& record) {
  QProcess tool;
  tool.start(QStringLiteral("secret-tool"), {"lookup", "server", QString::fromStdString(record.service),
                                             "user", QString::fromStdString(record.account)});
  // An absent item makes the tool exit with an error, so it comes back as nullopt; a tool that
  // does not start or finish in time gives the same result.
  if (!tool.waitForFinished(10000) || tool.exitCode() != 0) return std::nullopt;
  // Stored as binary data: Base64 text.
  return QByteArray::fromBase64(tool.readAllStandardOutput().trimmed()).toStdString();
}

// Computes the digest with a separate program, so a test does not check the product's digest
// against itself.
std::string sha256sum(const std::string& text) {
  QProcess tool;
  tool.start(QStringLiteral("sha256sum"));
  tool.write(text.data(), static_cast<qint64>(text.size()));
  // sha256sum reads its input to the end, so it prints nothing until this channel is closed.
  tool.closeWriteChannel();
  EXPECT_TRUE(tool.waitForFinished(10000));
  // The tool prints 64 hexadecimal digits and then a file name, which is cut off.
  return tool.readAllStandardOutput().left(64).toStdString();
}

class KeyringTest : public ::testing::Test {
 protected:
  void SetUp() override {
    // Stops the test before it touches any keyring when the script has not set one up. The log
    // test also relies on this variable being set.
    ASSERT_NE(std::getenv("TOLV_TEST_KEYRING_PASSWORD"), nullptr) << "run under with_keyring.sh";
    // Must come before the log is opened, since opening a file stream does not create the folder.
    std::filesystem::create_directories(logs);
    Log::useSystemLog(std::make_shared<testing::FileSystemLog>(logs / "tests.log"));
    // The default environment of runPeer() is taken anew at each call, so a peer started after
    // this line inherits the variable.
    qputenv("TOLV_TEST_LOG_FILE", QByteArray::fromStdString((logs / "peer.log").string()));
  }
  void TearDown() override { Log::useSystemLog(nullptr); }

  AccountSessionState loaded() {
    // The read is answered through the event loop, so the state has to be awaited by spinning, not
    // by a plain sleep.
    AccountTokenStore::startLoading();
    EXPECT_TRUE(spinUntil([] { return AccountTokenStore::snapshot().kind() != Kind::kLoading; }));
    return AccountTokenStore::snapshot();
  }
  std::filesystem::path sessionFolder() const {
    return platform::Folders::applicationSupport() / "account-session";
  }

  const std::filesystem::path logs = platform::Folders::home() / "test-logs";
  // Must equal the digits inside tokenA: the log test searches for this plain form as well as for
  // the encoded payload.
  const std::string phone = "13912345678";
  const std::string tokenA = jwt(R"({"user_id":7,"phone":"13912345678","exp":4102444800})");
  const std::string tokenB = jwt(R"({"user_id":8})");
};

TEST_F(KeyringTest, TheSecretServiceKeepsTheItemsWhereItsOwnClientFindsThem) {
  auto& service = platform::SecretService::shared();
  EXPECT_EQ(service.read("tolv.test", "nobody").outcome, platform::SecretService::Outcome::kNotFound);
  // The length is given because the text holds a zero byte, at which a plain C string would end.
  // The zero and the 0xff show that the service keeps arbitrary bytes.
  const std::string binary("a\0b\xff", 4);
  ASSERT_EQ(service.write("tolv.test", "someone", binary).outcome,
            platform::SecretService::Outcome::kSuccess);
  EXPECT_EQ(service.read("tolv.test", "someone").data, binary);
  // The tool prints these four bytes as YQBi/w==, which the helper decodes before the comparison.
  EXPECT_EQ(secretToolLookup({"tolv.test", "someone"}), binary);
  ASSERT_EQ(service.remove("tolv.test", "someone").outcome, platform::SecretService::Outcome::kSuccess);
  EXPECT_EQ(service.read("tolv.test", "someone").outcome, platform::SecretService::Outcome::kNotFound);
}

TEST_F(KeyringTest, AQuittingProcessStopsWaitingForTheSecretService) {
  auto& service = platform::SecretService::shared();
  ASSERT_EQ(service.write("tolv.test", "quitting", "kept").outcome, platform::SecretService::Outcome::kSuccess);
  // After this call the shared service answers for the whole process without waiting, so the read
  // below reports kUnavailable although the item exists.
  service.abandonPendingCalls();
  const auto reply = service.read("tolv.test", "quitting");
  EXPECT_EQ(reply.outcome, platform::SecretService::Outcome::kUnavailable);
  EXPECT_EQ(reply.data, "");
  // What was stored before stays for the next process.
  EXPECT_EQ(secretToolLookup({"tolv.test", "quitting"}), "kept");
}

TEST_F(KeyringTest, TheKeychainStoreKeepsTheTokenAndItsMarkerInTheSecretService) {
  auto& store = MacDataProtectionKeychainStore::shared();
  const auto valueRecord = MacDataProtectionKeychainStore::valueRecord(kToken);
  const auto markerRecord = MacDataProtectionKeychainStore::markerRecord(kToken);
  EXPECT_EQ(*store.read(kToken), std::nullopt);
  // The marker records that the absence is known. It lets the store tell an empty session from a
  // value item that has vanished, which the next test treats as an error.
  EXPECT_EQ(secretToolLookup(markerRecord), "complete-absent-v1");
  ASSERT_TRUE(store.write(tokenA, kToken).ok());
  EXPECT_EQ(secretToolLookup(valueRecord), tokenA);
  EXPECT_EQ(secretToolLookup(markerRecord), "complete-present-v1");
  // Writes over an existing token, a different path from the first write, which started from a
  // recorded absence.
  ASSERT_TRUE(store.write(tokenB, kToken).ok());
  EXPECT_EQ(*store.read(kToken), tokenB);
  ASSERT_TRUE(store.remove(kToken).ok());
  EXPECT_EQ(secretToolLookup(valueRecord), std::nullopt);
  EXPECT_EQ(secretToolLookup(markerRecord), "complete-absent-v1");
  // Removing what is already gone succeeds, so a repeated sign-out is not an error.
  EXPECT_TRUE(store.remove(kToken).ok());
}

TEST_F(KeyringTest, TheTokenFacadeTurnsKeychainFailuresIntoSessionErrors) {
  auto& service = platform::SecretService::shared();
  const auto valueRecord = MacDataProtectionKeychainStore::valueRecord(kToken);
  const auto markerRecord = MacDataProtectionKeychainStore::markerRecord(kToken);
  // Bytes that are no token.
  ASSERT_EQ(service.write(valueRecord.service, valueRecord.account, "\xff\xfe").outcome,
            platform::SecretService::Outcome::kSuccess);
  // The bytes were put into the value item without any marker, so the store takes them over as
  // found and the failure appears when they are read as a token.
  EXPECT_EQ(AccountTokenStore::readKeychain().error(), AiError::parse());
  // A value item deleted behind the store's back.
  ASSERT_TRUE(MacDataProtectionKeychainStore::shared().remove(kToken).ok());
  ASSERT_TRUE(AccountTokenStore::writeKeychain(tokenA));
  // Takes away only the value and leaves the marker saying that a token is present.
  ASSERT_EQ(service.remove(valueRecord.service, valueRecord.account).outcome,
            platform::SecretService::Outcome::kSuccess);
  // Marker and value now contradict each other. The facade reports an error here, since answering
  // "no token" would look like an ordinary sign-out.
  EXPECT_EQ(AccountTokenStore::readKeychain().error(), accountSessionFailure("OSStatus -25300"));
  // A write does not paper over the contradiction either: it is refused, and the marker stays as
  // it was.
  EXPECT_FALSE(AccountTokenStore::writeKeychain(tokenB));
  EXPECT_EQ(secretToolLookup(markerRecord), "complete-present-v1");
}

// A user who never signed in: neither reading the session nor signing out
// goes to the Secret Service, so a desktop without a keyring is never asked
// to create one (the first access of the keychain store records a marker
// item). The first sign-in goes there as always.
TEST_F(KeyringTest, AUserWhoNeverSignedInLeavesTheSecretServiceAlone) {
  auto noBus = QProcessEnvironment::systemEnvironment();
  // No socket exists at this path, so any attempt to reach the Secret Service from the peer must
  // fail. A peer that still succeeds has not tried.
  noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
  EXPECT_EQ(runPeer({"state"}, noBus).output, "signedOut");
  EXPECT_EQ(runPeer({"clear"}, noBus).exitCode, 0);
  ASSERT_EQ(loaded(), AccountSessionState::signedOut());
  ASSERT_TRUE(AccountTokenStore::clear());
  EXPECT_EQ(secretToolLookup(MacDataProtectionKeychainStore::markerRecord(kToken)), std::nullopt);
  EXPECT_FALSE(std::filesystem::exists(sessionFolder() / "revision"));

  ASSERT_TRUE(AccountTokenStore::save(tokenA));
  EXPECT_EQ(secretToolLookup(MacDataProtectionKeychainStore::valueRecord(kToken)), tokenA);
  // The peer prints the account ID and then 1 or 0 for a rejected credential, so this is account 7
  // with a token that still counts as good.
  EXPECT_EQ(runPeer({"state"}).output, "signedIn 7 0");
  EXPECT_EQ(runPeer({"state"}, noBus).output, "failed") << "once stored, the token is asked for";
}

// The other process signs in, is rejected, signs out; this one follows each
// change without a restart, and the other way round.
TEST_F(KeyringTest, TwoProcessesShareOneSession) {
  ASSERT_EQ(loaded(), AccountSessionState::signedOut());
  int changes = 0;
  platform::NotificationCenter::local().addObserver(std::string(AccountTokenStore::didChangeNotification),
                                                    nullptr,
                                                    [&](const platform::Notification&) { ++changes; });

  // The peer is a separate process, so its change can reach this one only through the shared
  // revision file, the keychain and the notice.
  ASSERT_EQ(runPeer({"save", QString::fromStdString(tokenA)}).exitCode, 0);
  ASSERT_TRUE(spinUntil([] { return AccountTokenStore::isLoggedIn(); }))
      << ::testing::PrintToString(AccountTokenStore::snapshot());
  EXPECT_EQ(AccountTokenStore::sessionIdentity()->accountID(), 7);
  EXPECT_EQ(AccountTokenStore::load(), tokenA);
  EXPECT_EQ(*AccountTokenStore::requestToken(), tokenA);
  // The new state can be read before its second notice has arrived.
  EXPECT_TRUE(spinUntil([&] { return changes >= 2; })) << "loading, then signed in";

  ASSERT_EQ(runPeer({"invalidate"}).exitCode, 0);
  ASSERT_TRUE(spinUntil([] {
    const auto identity = AccountTokenStore::sessionIdentity();
    return identity && identity->cloudCredentialInvalidated();
  }));
  const auto revision = fileText(sessionFolder() / "revision");
  // The file is a 36-character marker, a newline and a 64-digit digest, 101 bytes in all. The
  // digest therefore starts at offset 37.
  ASSERT_EQ(revision.size(), 36u + 1 + 64) << revision;
  EXPECT_EQ(revision.substr(37), sha256sum(tokenA));
  EXPECT_EQ(AccountTokenStore::requestToken().error(), AccountSessionState::reauthenticationError());
  EXPECT_EQ(AccountTokenStore::load(), tokenA) << "the rejected token stays stored";

  ASSERT_EQ(runPeer({"clear"}).exitCode, 0);
  ASSERT_TRUE(spinUntil([] { return AccountTokenStore::snapshot() == AccountSessionState::signedOut(); }));
  EXPECT_EQ(fileText(sessionFolder() / "revision").size(), 36u) << "the rejection is dropped";

  // This process changes; the other one reads what it left.
  ASSERT_TRUE(AccountTokenStore::save(tokenB));
  EXPECT_EQ(runPeer({"state"}).output, "signedIn 8 0");
  // The identity is fetched again for each call, because every change raises the generation and an
  // identity kept from earlier would be refused.
  ASSERT_TRUE(AccountTokenStore::invalidateCloudCredential(*AccountTokenStore::sessionIdentity()));
  EXPECT_EQ(runPeer({"state"}).output, "signedIn 8 1");
  ASSERT_TRUE(AccountTokenStore::clear(*AccountTokenStore::sessionIdentity()));
  EXPECT_EQ(runPeer({"state"}).output, "signedOut");
}

TEST_F(KeyringTest, AProcessDyingBetweenMarkerAndKeychainLeavesNoStaleIdentity) {
  ASSERT_EQ(loaded(), AccountSessionState::signedOut());
  ASSERT_TRUE(AccountTokenStore::save(tokenA));
  const auto before = *AccountTokenStore::sessionIdentity();
  // The peer records its marker and is killed before tokenB reaches the keychain, so it can send
  // no notice either.
  const auto run = runPeer({"save-dies-before-keychain", QString::fromStdString(tokenB)});
  ASSERT_TRUE(run.killed);
  // No notice came; the moved marker is found at the next comparison.
  EXPECT_FALSE(AccountTokenStore::storage()->isCurrent(before));
  // The comparison above has started a new read. Waiting for a higher generation, and not just for
  // any identity, makes sure its result is the one examined.
  ASSERT_TRUE(spinUntil([&] {
    const auto identity = AccountTokenStore::sessionIdentity();
    return identity && identity->generation() > before.generation();
  })) << ::testing::PrintToString(AccountTokenStore::snapshot());
  const auto after = *AccountTokenStore::sessionIdentity();
  EXPECT_EQ(after.token(), tokenA) << "the keychain still holds the earlier token";
  EXPECT_GT(after.generation(), before.generation());
  // The re-read has adopted the dead peer's marker, so the session is usable again although that
  // save was never completed.
  EXPECT_TRUE(AccountTokenStore::storage()->isCurrent(after));
}

// Each marker a run leaves when it dies right after storing it, and the state
// the next access must settle on.
TEST_F(KeyringTest, ARunKilledAtEachMarkerIsFinishedByTheNextAccess) {
  struct Case {
    // The peer dies right after storing this marker; "value" means right after the value item
    // itself.
    const char* point;
    const char* operation;
    std::optional<std::string> before;  // the token stored first
    bool beforeWithoutMarker;           // stored by another program, never by the store
    std::optional<std::string> after;
    // The marker text expected once the next access has cleaned up.
    const char* settled;
  };
  const std::string oldToken = jwt(R"({"user_id":1})");
  const std::string newToken = jwt(R"({"user_id":2})");
  // A write counts from the moment its value is stored: a run that dies at write-present-v1 leaves
  // the old token, one that dies at "value" leaves the new one. A removal is carried through as
  // soon as delete-pending-v1 is stored, so the old token is not brought back.
  const Case cases[] = {
      {"copy-absent-v1", "read", std::nullopt, false, std::nullopt, "complete-absent-v1"},
      {"complete-absent-v1", "read", std::nullopt, false, std::nullopt, "complete-absent-v1"},
      {"copy-present-v1", "read", oldToken, true, oldToken, "complete-present-v1"},
      {"write-absent-v1", "write", std::nullopt, false, std::nullopt, "complete-absent-v1"},
      {"value", "write", std::nullopt, false, newToken, "complete-present-v1"},
      {"write-present-v1", "write", oldToken, false, oldToken, "complete-present-v1"},
      {"value", "write", oldToken, false, newToken, "complete-present-v1"},
      {"complete-present-v1", "write", oldToken, false, newToken, "complete-present-v1"},
      {"delete-pending-v1", "remove", oldToken, false, std::nullopt, "complete-absent-v1"},
      {"complete-absent-v1", "remove", oldToken, false, std::nullopt, "complete-absent-v1"},
  };
  auto& store = MacDataProtectionKeychainStore::shared();
  auto& service = platform::SecretService::shared();
  const auto valueRecord = MacDataProtectionKeychainStore::valueRecord(kToken);
  const auto markerRecord = MacDataProtectionKeychainStore::markerRecord(kToken);
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.operation) + " dying at " + c.point + (c.before ? " over a token" : ""));
    // Every case starts with neither item, as if the store had never been used. The results are
    // ignored because there may be nothing to remove.
    service.remove(markerRecord.service, markerRecord.account);
    service.remove(valueRecord.service, valueRecord.account);
    if (c.before && c.beforeWithoutMarker) {
      // Goes past the store, so the token lies there without a marker and the peer's read has to
      // take it over.
      ASSERT_EQ(service.write(valueRecord.service, valueRecord.account, *c.before).outcome,
                platform::SecretService::Outcome::kSuccess);
    } else if (c.before) {
      ASSERT_TRUE(store.write(*c.before, kToken).ok());
    } else if (std::string(c.operation) != "read") {
      // A write case with no earlier token starts from a recorded absence, so the peer dies at a
      // marker of the write and not of the first use. The read cases skip this, since the first
      // use is what they interrupt.
      ASSERT_TRUE(store.read(kToken).ok());  // settle the first use
    }

    const auto run = runPeer({"keychain-dies-at", c.point, c.operation, QString::fromStdString(newToken)});
    ASSERT_TRUE(run.killed) << "exit " << run.exitCode;

    // This read is the access that has to finish or undo what the peer left.
    const auto read = store.read(kToken);
    ASSERT_TRUE(read.ok()) << describe(read.error());
    EXPECT_EQ(*read, c.after);
    EXPECT_EQ(secretToolLookup(markerRecord), c.settled);
    // A further write and read show that the recovery left a store that works, not merely one that
    // can be read once.
    ASSERT_TRUE(store.write(tokenA, kToken).ok());
    EXPECT_EQ(*store.read(kToken), tokenA);
  }
}

TEST_F(KeyringTest, TwoProcessesWritingAtOnceEachFinishTheirWrites) {
  QProcess first;
  QProcess second;
  first.setProcessChannelMode(QProcess::ForwardedChannels);
  second.setProcessChannelMode(QProcess::ForwardedChannels);
  // Both peers are started before either is waited for, so their eight writes each can overlap.
  first.start(QStringLiteral(TOLV_TEST_ACCOUNT_PEER), {"keychain-writes", "a.first.", "8"});
  second.start(QStringLiteral(TOLV_TEST_ACCOUNT_PEER), {"keychain-writes", "b.second.", "8"});
  ASSERT_TRUE(first.waitForFinished(60000));
  ASSERT_TRUE(second.waitForFinished(60000));
  EXPECT_EQ(first.exitCode(), 0);
  EXPECT_EQ(second.exitCode(), 0);
  const auto read = MacDataProtectionKeychainStore::shared().read(kToken);
  ASSERT_TRUE(read.ok()) << describe(read.error());
  // Either process may come last, but the token must be the complete final value of one of them;
  // eight writes numbered from 0 end with 7.
  EXPECT_TRUE(*read == "a.first.7" || *read == "b.second.7") << read->value_or("none");
  EXPECT_EQ(secretToolLookup(MacDataProtectionKeychainStore::markerRecord(kToken)), "complete-present-v1");
}

TEST_F(KeyringTest, WithoutASecretServiceNothingIsStoredAnywhere) {
  auto noBus = QProcessEnvironment::systemEnvironment();
  noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
  EXPECT_EQ(runPeer({"save", QString::fromStdString(tokenA)}, noBus).exitCode, 1);
  // A user who never signed in is reported as signed out without a bus. After the attempted save
  // the session has to ask the Secret Service, so the same situation now counts as a failure.
  EXPECT_EQ(runPeer({"state"}, noBus).output, "failed");
  // With the Secret Service back, the session is empty: the token went nowhere.
  EXPECT_EQ(runPeer({"state"}).output, "signedOut");
  for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::Folders::home())) {
    if (!entry.is_regular_file()) continue;
    // Searches every regular file below the home folder, so a token written to some fallback file
    // would be found wherever it lies.
    EXPECT_EQ(fileText(entry.path()).find(tokenA), std::string::npos) << entry.path();
  }
}

// Decision of the whole program: a log or a crash report carries codes,
// lengths and operation names, never a token, a password or a phone number.
TEST_F(KeyringTest, NoTokenPasswordOrPhoneNumberReachesALogOrAFile) {
  ASSERT_EQ(loaded(), AccountSessionState::signedOut());
  ASSERT_EQ(runPeer({"save", QString::fromStdString(tokenA)}).exitCode, 0);
  ASSERT_TRUE(spinUntil([] { return AccountTokenStore::isLoggedIn(); }));
  ASSERT_EQ(runPeer({"invalidate"}).exitCode, 0);
  auto noBus = QProcessEnvironment::systemEnvironment();
  noBus.insert(QStringLiteral("DBUS_SESSION_BUS_ADDRESS"), QStringLiteral("unix:path=/nonexistent/bus"));
  // Makes a keychain write fail on purpose, because error paths log more than a successful save
  // and must keep the token out as well.
  EXPECT_EQ(runPeer({"save", QString::fromStdString(tokenB)}, noBus).exitCode, 1);
  EXPECT_EQ(runPeer({"state"}, noBus).output, "failed");
  // The peers' changes may still be arriving here, so the state is left to settle before this
  // process adds its own events to the log.
  ASSERT_TRUE(spinUntil([] { return AccountTokenStore::snapshot().kind() != Kind::kLoading; }));
  (void)AccountTokenStore::save(tokenA);
  (void)AccountTokenStore::clear();

  const auto peerLog = fileText(logs / "peer.log");
  const auto ownLog = fileText(logs / "tests.log");
  // The logs did record the session's events, so their silence below means something.
  EXPECT_NE(peerLog.find("AccountSessionIdentity(accountID: 7"), std::string::npos) << peerLog;
  EXPECT_NE(peerLog.find("账号令牌写入密钥环失败"), std::string::npos) << peerLog;

  // Cuts out the part between the first and the last dot: in "h.p.s" they are at 1 and 3, so one
  // character is taken from position 2. The payload is searched for by itself because it can be
  // decoded without the rest of the token.
  const std::string payload = tokenA.substr(tokenA.find('.') + 1, tokenA.rfind('.') - tokenA.find('.') - 1);
  const std::string secrets[] = {tokenA, tokenB, payload, phone, std::getenv("TOLV_TEST_KEYRING_PASSWORD")};
  for (const auto& entry : std::filesystem::recursive_directory_iterator(platform::Folders::home())) {
    if (!entry.is_regular_file()) continue;
    const auto text = fileText(entry.path());
    for (const auto& secret : secrets) EXPECT_EQ(text.find(secret), std::string::npos) << entry.path();
  }
}

}  // namespace
}  // namespace tolv::core
