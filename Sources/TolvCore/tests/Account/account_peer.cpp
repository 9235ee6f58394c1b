// The other process of the account tests. Every command logs into the file
// named by TOLV_TEST_LOG_FILE when it is set.
//   save TOKEN         sign in with TOKEN through the token facade
//   clear              sign out
//   invalidate         read the session, then record its token as rejected
//   state              read the session and print it: "signedIn <account>
//                      <0|1 invalidated>", "signedOut" or "failed"
//   save-dies-before-keychain TOKEN
//                      sign in, dying once the revision marker is written and
//                      before the keychain is touched
//   keychain-dies-at POINT OP [VALUE]
//                      run OP (read, write VALUE, remove) on the keychain store,
//                      dying right after the marker text POINT (or, for
//                      "value", the value item) has been stored; exit 3 when
//                      the run never got there
//   keychain-writes PREFIX COUNT
//                      write PREFIX0 .. PREFIX<COUNT-1> through the keychain store
// Commands that change the session wait until the bus has carried their own
// notice, so it is out before the process ends.
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <QCoreApplication>
#include <QElapsedTimer>

#include "Platform/Desktop/secret_service.h"
#include "Platform/Files/folders.h"
#include "Platform/Notifications/distributed_notification_center.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/Account/file_system_log.h"

namespace {

using namespace tolv::core;
using tolv::platform::DistributedNotificationCenter;

void spinUntil(const std::function<bool()>& done, int milliseconds = 10000) {
  QElapsedTimer timer;
  timer.start();
  while (!done() && timer.elapsed() < milliseconds)
    QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
}

// Counts this process's own notices as the bus delivers them.
class OwnNotices {
 public:
  OwnNotices() {
    DistributedNotificationCenter::shared().addObserver(
        std::string(AccountSessionInvalidationObserver::kNotificationName),
        [this](const tolv::platform::Notification& notice) {
          if (notice.userInfo.count("pid") && notice.userInfo.at("pid") == std::to_string(::getpid()))
            ++heard_;
        });
  }
  void awaitOne() {
    if (!DistributedNotificationCenter::shared().isConnected()) return;
    spinUntil([this] { return heard_ > 0; });
  }

 private:
  int heard_ = 0;
};

AccountSessionState loadedState() {
  AccountTokenStore::startLoading();
  spinUntil([] { return AccountTokenStore::snapshot().kind() != AccountSessionState::Kind::kLoading; });
  return AccountTokenStore::snapshot();
}

int printState() {
  const auto state = loadedState();
  switch (state.kind()) {
    case AccountSessionState::Kind::kSignedIn:
      std::printf("signedIn %lld %d\n", static_cast<long long>(state.identity()->accountID()),
                  state.identity()->cloudCredentialInvalidated() ? 1 : 0);
      return 0;
    case AccountSessionState::Kind::kSignedOut:
      std::printf("signedOut\n");
      return 0;
    case AccountSessionState::Kind::kFailed:
      std::printf("failed\n");
      return 0;
    case AccountSessionState::Kind::kLoading:
      break;
  }
  std::printf("loading\n");
  return 1;
}

int saveDyingBeforeKeychain(const std::string& token) {
  // The facade's store, but a keychain write that never happens.
  const auto store =
      AccountSessionStore::make([] { return AccountTokenStore::readKeychain(); },
                                [](const std::string&) -> bool {
                                  ::raise(SIGKILL);
                                  return false;
                                },
                                [] { return false; },
                                std::make_shared<AccountSessionChangeCoordinator>(
                                    tolv::platform::Folders::applicationSupport() / "account-session"),
                                [] {}, [](const std::string&) {});
  store->mutate(std::nullopt, token);
  return 3;
}

// The process's keychain calls, ending the process right after `point` is stored.
CanonicalSecurityCalls dyingCalls(const std::string& point) {
  auto calls = CanonicalSecurityCalls::secretService(tolv::platform::SecretService::shared());
  const auto key = KeychainKey::kAccountToken;
  const auto dieAfter = [point, key](auto inner) {
    return [inner, point, key](const CanonicalKeychainRecord& record, CanonicalKeychainStorage storage,
                               std::string_view data) {
      const auto status = inner(record, storage, data);
      const bool reached = point == "value"
                               ? record == MacDataProtectionKeychainStore::valueRecord(key)
                               : record == MacDataProtectionKeychainStore::markerRecord(key) && data == point;
      if (status.succeeded() && reached) ::raise(SIGKILL);
      return status;
    };
  };
  calls.add = dieAfter(calls.add);
  calls.update = dieAfter(calls.update);
  return calls;
}

int keychainDyingAt(const std::string& point, const std::string& operation, const char* value) {
  const MacDataProtectionKeychainStore store(
      CanonicalSecurityBackend(dyingCalls(point), false),
      CanonicalKeychainProcessGate(tolv::platform::Folders::applicationSupport() / "keychain-canonical-v1"));
  bool ok = false;
  if (operation == "read") ok = store.read(KeychainKey::kAccountToken).ok();
  if (operation == "write" && value != nullptr) ok = store.write(value, KeychainKey::kAccountToken).ok();
  if (operation == "remove") ok = store.remove(KeychainKey::kAccountToken).ok();
  std::fprintf(stderr, "the run finished (%s) without reaching %s\n", ok ? "ok" : "failed", point.c_str());
  return 3;
}

int keychainWrites(const std::string& prefix, int count) {
  for (int i = 0; i < count; ++i) {
    const auto written = MacDataProtectionKeychainStore::shared().write(prefix + std::to_string(i),
                                                                        KeychainKey::kAccountToken);
    if (!written) {
      std::fprintf(stderr, "%s\n", describe(written.error()).c_str());
      return 1;
    }
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  QCoreApplication application(argc, argv);
  if (const char* logFile = std::getenv("TOLV_TEST_LOG_FILE"); logFile != nullptr && *logFile != '\0') {
    Log::useSystemLog(std::make_shared<tolv::core::testing::FileSystemLog>(logFile));
  }
  if (argc < 2) return 2;
  const std::string command = argv[1];
  if (command == "state") return printState();
  if (command == "save-dies-before-keychain" && argc == 3) return saveDyingBeforeKeychain(argv[2]);
  if (command == "keychain-dies-at" && argc >= 4)
    return keychainDyingAt(argv[2], argv[3], argc > 4 ? argv[4] : nullptr);
  if (command == "keychain-writes" && argc == 4) return keychainWrites(argv[2], std::atoi(argv[3]));

  OwnNotices notices;
  bool done = false;
  if (command == "save" && argc == 3) {
    done = AccountTokenStore::save(argv[2]);
  } else if (command == "clear") {
    done = AccountTokenStore::clear();
  } else if (command == "invalidate") {
    const auto state = loadedState();
    done = state.identity() != nullptr && AccountTokenStore::invalidateCloudCredential(*state.identity());
  } else {
    return 2;
  }
  notices.awaitOne();
  return done ? 0 : 1;
}
