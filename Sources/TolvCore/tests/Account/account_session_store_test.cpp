/*
 * Drives an AccountSessionStore whose keychain, notices and work queue are plain members of the
 * fixture, so a test decides when each step happens. Work the store schedules lands in `queue` and
 * waits there until the test runs it, which leaves room to slip a change in between. The revision
 * file is a real file in the test's folder, and a second coordinator over that folder plays the
 * other process. Tests then compare the state, its generation and marker, and the counted reads,
 * changes and broadcasts. The last test gives up the hand-run queue and puts real threads on one
 * store.
 */
#include "TolvCore/Account/account_session_store.h"

#include <atomic>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include <gtest/gtest.h>
#include <QThreadPool>
#include <QUuid>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/Account/account_test_support.h"

namespace tolv::core {
namespace {

using testing::jwt;
using Kind = AccountSessionState::Kind;

// Qt prints a UUID in lower case and, by default, in braces. The markers the store writes are
// upper case without braces, so the tests make theirs in the same form.
std::string newUuid() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(); }

// One process's store over an in-memory keychain item, with its work queue
// run by hand. The folder is shared with "other processes": coordinators of
// their own over the same folder, as another program would make them.
class SessionStoreTest : public ::testing::Test {
 protected:
  // Each call gives a store that starts again from loading, while the item, the folder and the
  // counters stay with the fixture. A second store therefore behaves like a process started later
  // over the same keychain.
  std::shared_ptr<AccountSessionStore> makeStore() {
    return AccountSessionStore::make(
        [this]() -> Result<std::optional<std::string>, AiError> {
          ++reads;
          // The exchange empties the hook before calling it, so it fires for one read and a
          // follow-up read runs without it. It runs before `stored` is returned: a token the hook
          // stores is what this very read reports.
          if (auto during = std::exchange(duringRead, nullptr)) during();
          if (readFailure) return *readFailure;
          return stored;
        },
        [this](const std::string& token) {
          if (writeFails) return false;
          stored = token;
          return true;
        },
        [this] {
          if (removeFails) return false;
          stored.reset();
          return true;
        },
        std::make_shared<AccountSessionChangeCoordinator>(directory), [this] { ++changes; },
        [this](const std::string& marker) { broadcasts.push_back(marker); },
        [this](std::function<void()> task) { queue.push_back(std::move(task)); });
  }

  // Runs the queued work, and the work it queues, to the end.
  void drain() {
    while (!queue.empty()) {
      // The task is taken out before it runs, because running it may append to the vector and that
      // can move the elements.
      auto task = std::move(queue.front());
      queue.erase(queue.begin());
      task();
    }
  }
  AccountSessionState loaded() {
    store->startLoading();
    drain();
    return store->state();
  }
  // Another process signs in (or out) the way every process does: marker first.
  std::string otherProcessStores(std::optional<std::string> token) {
    // Leaves the store under test uninformed: it learns of the change by comparing markers, or
    // when the test passes the returned marker to receiveExternalChange().
    const auto marker = newUuid();
    AccountSessionChangeCoordinator other(directory);
    EXPECT_TRUE(other.withGate(true, [&] { return other.writeMarkerInsideGate(marker, std::nullopt); }).ok());
    stored = std::move(token);
    return marker;
  }
  // A missing file gives the same empty text as an empty one, so a test that cares about absence
  // asks the filesystem instead.
  std::string revision() const {
    std::ifstream in(directory / "revision", std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
  // For use only while the store is signed in, since the identity is dereferenced whatever the
  // check above it found.
  AccountSessionIdentity identity() const {
    const auto state = store->state();
    EXPECT_EQ(state.kind(), Kind::kSignedIn);
    return *state.identity();
  }

  const std::string tokenA = jwt(R"({"user_id":7,"phone":"13800138000"})");
  const std::string tokenB = jwt(R"({"user_id":8})");
  std::filesystem::path directory = testing::testFolder("account-session");
  std::optional<std::string> stored;
  std::optional<AiError> readFailure;
  bool writeFails = false;
  bool removeFails = false;
  std::function<void()> duringRead;
  int reads = 0;
  int changes = 0;
  std::vector<std::string> broadcasts;
  std::vector<std::function<void()>> queue;
  // Declared last on purpose of order: makeStore() needs `directory` already built, and the
  // store's callbacks refer to the members above, which are destroyed after it.
  std::shared_ptr<AccountSessionStore> store = makeStore();
};

TEST_F(SessionStoreTest, NothingIsReadBeforeLoadingStarts) {
  EXPECT_EQ(store->state(), AccountSessionState::loading());
  EXPECT_EQ(store->state().requestToken().error(), AccountSessionState::loadingError());
  EXPECT_TRUE(queue.empty());
  store->startLoading();
  store->startLoading();  // one read at a time
  EXPECT_EQ(queue.size(), 1u);
  EXPECT_EQ(store->state(), AccountSessionState::loading());
  drain();
  EXPECT_EQ(reads, 1);
}

TEST_F(SessionStoreTest, AReadSettlesOnWhatTheKeychainHolds) {
  struct Case {
    const char* name;
    std::optional<std::string> stored;
    // Takes precedence over `stored`, as in the fixture's read callback; the last case sets both.
    std::optional<AiError> failure;
    AccountSessionState expected;
  };
  const AiError keychainError{"无法读取登录状态: locked", 0, std::nullopt};
  const Case cases[] = {
      {"no item", std::nullopt, std::nullopt, AccountSessionState::signedOut()},
      {"a token", tokenA, std::nullopt,
       AccountSessionState::signedIn(*AccountSessionIdentity::make(tokenA, 0, false))},
      {"a token that does not decode", "not-a-token", std::nullopt,
       AccountSessionState::failed(AiError::parse())},
      {"a keychain failure", tokenA, keychainError, AccountSessionState::failed(keychainError)},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    stored = c.stored;
    readFailure = c.failure;
    changes = 0;
    // The previous case's store has already settled, so each case loads a new one.
    store = makeStore();
    EXPECT_EQ(loaded(), c.expected);
    // The store is in the loading state from the beginning, so a whole load brings one change, the
    // settled state. A token that does not decode is still a completed read and keeps its marker;
    // only the keychain failure leaves none.
    EXPECT_EQ(changes, 1);
    // A failed read leaves the store without a marker it has seen.
    EXPECT_EQ(store->snapshot().marker, c.failure ? std::nullopt : std::optional<std::string>("initial"));
    EXPECT_TRUE(broadcasts.empty()) << "a read never announces anything";
  }
  // The marker "initial" seen above is therefore what an absent file stands for, not something a
  // read has put there.
  EXPECT_FALSE(std::filesystem::exists(directory / "revision")) << "a read never writes the revision file";
}

TEST_F(SessionStoreTest, AChangeDuringTheKeychainReadLeadsToASecondRead) {
  stored = tokenA;
  std::string marker;
  // Moves the marker in the middle of the first read. That read already returns tokenB, but the
  // store cannot tell on which side of the change its value was taken, so it drops the result and
  // reads once more.
  duringRead = [&] { marker = otherProcessStores(tokenB); };
  store->startLoading();
  queue.front()();
  queue.erase(queue.begin());
  EXPECT_EQ(store->state(), AccountSessionState::loading());
  // Counts the change of marker: 0 for the first read, 1 for the one that replaces it.
  EXPECT_EQ(store->snapshot().generation, 1u);
  ASSERT_EQ(queue.size(), 1u) << "the second read is on its way";
  drain();
  EXPECT_EQ(identity().token(), tokenB);
  EXPECT_EQ(identity().generation(), 1u);
  EXPECT_EQ(store->snapshot().marker, marker);
  EXPECT_EQ(reads, 2);
}

TEST_F(SessionStoreTest, AReadStartedBeforeASaveIsDiscarded) {
  stored = tokenA;
  store->startLoading();
  ASSERT_TRUE(store->mutate(std::nullopt, tokenB));
  const auto afterSave = store->state();
  // By now the item holds tokenB as well, so the token alone would not tell a dropped read from an
  // accepted one. That is why the whole state and the generation are compared too.
  drain();
  EXPECT_EQ(store->state(), afterSave);
  EXPECT_EQ(identity().token(), tokenB);
  EXPECT_EQ(identity().generation(), 1u);
}

TEST_F(SessionStoreTest, ASaveRecordsANewMarkerBeforeTouchingTheKeychain) {
  std::string markerWhenWritten;
  // Replaces the fixture's store because the write callback has to look at the revision file at
  // the moment of the write.
  store = AccountSessionStore::make(
      [this]() -> Result<std::optional<std::string>, AiError> { return stored; },
      [&](const std::string& token) {
        // The marker must already be on disk here. A process that dies between the two steps then
        // leaves a moved marker, which makes others read again; in the reverse order a new token
        // would sit under a marker they consider known.
        markerWhenWritten = revision();
        stored = token;
        return true;
      },
      [] { return true; }, std::make_shared<AccountSessionChangeCoordinator>(directory),
      [this] { ++changes; }, [this](const std::string& marker) { broadcasts.push_back(marker); },
      [this](std::function<void()> task) { queue.push_back(std::move(task)); });
  ASSERT_TRUE(store->mutate(std::nullopt, tokenA));
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_TRUE(AccountSessionChangeCoordinator::isUuid(broadcasts[0]));
  // The letter case is checked separately from the UUID form: upper-casing the marker must change
  // nothing. The same text is compared as a string in the file, the snapshot and the notice.
  EXPECT_EQ(broadcasts[0], QString::fromStdString(broadcasts[0]).toUpper().toStdString());
  EXPECT_EQ(markerWhenWritten, broadcasts[0]);
  EXPECT_EQ(revision(), broadcasts[0]);
  EXPECT_EQ(store->snapshot().marker, broadcasts[0]);
  EXPECT_EQ(identity().generation(), 1u);
  EXPECT_FALSE(identity().cloudCredentialInvalidated());
  EXPECT_EQ(changes, 1);
}

// The result of mutate() says whether the change was stored, not whether it led to a signed-in
// state: here it is true while the state is failed.
TEST_F(SessionStoreTest, AStoredTokenThatDoesNotDecodeStillCountsAsStored) {
  EXPECT_TRUE(store->mutate(std::nullopt, std::string("not-a-token")));
  EXPECT_EQ(store->state(), AccountSessionState::failed(AiError::parse()));
  EXPECT_EQ(stored, "not-a-token");
}

TEST_F(SessionStoreTest, AFailedKeychainWriteStillAnnouncesTheNewMarker) {
  writeFails = true;
  EXPECT_FALSE(store->mutate(std::nullopt, tokenA));
  EXPECT_EQ(store->state(), AccountSessionState::failed(accountSessionFailure()));
  EXPECT_EQ(store->state().requestError()->message, L10n::t("account.session.failed"));
  // The marker was recorded before the write failed, so the revision file has moved and other
  // processes need the notice to follow it.
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_EQ(revision(), broadcasts[0]);
  EXPECT_EQ(changes, 1);
  // Nothing retries by itself; a retry reads again.
  EXPECT_TRUE(queue.empty());
  store->retryReadIfFailed();
  EXPECT_EQ(store->state(), AccountSessionState::loading());
  drain();
  // The failed write left the item empty, so the new read finds no token and settles on signed out
  // instead of repeating the failure.
  EXPECT_EQ(store->state(), AccountSessionState::signedOut());
}

// The first argument of mutate() names the identity the change is meant for, and nullopt as the
// second clears the session. A late sign-out for an older session thus cannot remove a newer one.
TEST_F(SessionStoreTest, ClearingIfCurrentKeepsANewerSession) {
  stored = tokenA;
  ASSERT_EQ(loaded().kind(), Kind::kSignedIn);
  const auto old = identity();
  ASSERT_TRUE(store->mutate(std::nullopt, tokenB));
  // Forgets what the save produced, so the checks below count the refused clear alone.
  broadcasts.clear();
  changes = 0;
  // `old` has generation 0 and the save made the session generation 1, so the call is refused
  // before a marker, the keychain or a notice is touched.
  EXPECT_FALSE(store->mutate(old, std::nullopt));
  EXPECT_EQ(identity().token(), tokenB);
  EXPECT_EQ(stored, tokenB);
  EXPECT_TRUE(broadcasts.empty());
  EXPECT_EQ(changes, 0);

  EXPECT_TRUE(store->mutate(identity(), std::nullopt));
  EXPECT_EQ(store->state(), AccountSessionState::signedOut());
  EXPECT_EQ(stored, std::nullopt);
  ASSERT_EQ(broadcasts.size(), 1u);
  EXPECT_EQ(revision(), broadcasts[0]);
  EXPECT_EQ(changes, 1);
}

TEST_F(SessionStoreTest, ClearingIfCurrentAfterAnotherProcessChangedReadsAgainInstead) {
  stored = tokenA;
  ASSERT_EQ(loaded().kind(), Kind::kSignedIn);
  const auto current = identity();
  // In memory `current` is still this store's identity; only the marker in the file shows that the
  // session has moved on.
  otherProcessStores(tokenB);
  EXPECT_FALSE(store->mutate(current, std::nullopt));
  EXPECT_EQ(stored, tokenB) << "nothing was deleted";
  // The refused clear has already put the store back into loading, before the queued read runs, so
  // the outdated tokenA is no longer offered.
  EXPECT_EQ(store->state(), AccountSessionState::loading());
  EXPECT_TRUE(broadcasts.empty());
  drain();
  EXPECT_EQ(identity().token(), tokenB);
}

TEST_F(SessionStoreTest, AnInvalidationIsRecordedOnceForTheCurrentIdentity) {
  stored = tokenA;
  ASSERT_EQ(loaded().kind(), Kind::kSignedIn);
  const auto first = identity();
  EXPECT_TRUE(store->invalidateCloudCredential(first));
  ASSERT_EQ(broadcasts.size(), 1u);
  // The file holds the marker, a newline and a digest of the rejected token. The token itself is
  // not written there.
  EXPECT_EQ(revision(), broadcasts[0] + "\n" + AccountSessionChangeCoordinator::tokenDigest(tokenA));
  const auto invalidated = identity();
  EXPECT_TRUE(invalidated.cloudCredentialInvalidated());
  // The token is the same but the generation grows, for example from 0 to 1. Requests still
  // holding `first` are thereby recognized as outdated.
  EXPECT_EQ(invalidated.generation(), first.generation() + 1);
  EXPECT_EQ(store->state().requestToken().error(), AccountSessionState::reauthenticationError());
  EXPECT_EQ(stored, tokenA) << "the token stays stored";

  EXPECT_FALSE(store->invalidateCloudCredential(first)) << "no longer the current identity";
  // A repeated report for the identity that is already rejected counts as done: it returns true
  // but creates no new marker.
  EXPECT_TRUE(store->invalidateCloudCredential(invalidated));
  EXPECT_EQ(broadcasts.size(), 1u) << "already recorded: nothing written";

  // Another process's read finds the rejection in the revision file.
  store = makeStore();
  // The keychain holds only the bare token, so the new store learns of the rejection from the
  // digest in the revision file.
  EXPECT_TRUE(loaded().identity()->cloudCredentialInvalidated());

  // The next sign-in drops it.
  ASSERT_TRUE(store->mutate(std::nullopt, tokenA));
  EXPECT_EQ(revision(), broadcasts.back());
  EXPECT_FALSE(identity().cloudCredentialInvalidated());
}

TEST_F(SessionStoreTest, AnInvalidationOfAStaleViewChangesNothing) {
  stored = tokenA;
  ASSERT_EQ(loaded().kind(), Kind::kSignedIn);
  // The same token under a new marker: equal tokens do not make the view current, so a rejection
  // of the earlier session must not be recorded against this one.
  otherProcessStores(tokenA);
  EXPECT_FALSE(store->invalidateCloudCredential(identity()));
  EXPECT_TRUE(broadcasts.empty());
  EXPECT_TRUE(queue.empty()) << "no re-read is scheduled";
}

TEST_F(SessionStoreTest, AnOperationRunsOnlyForACurrentSnapshot) {
  stored = tokenA;
  ASSERT_EQ(loaded().kind(), Kind::kSignedIn);
  const auto snapshot = store->snapshot();
  const auto ran = store->withCurrentSnapshot(snapshot, [&]() -> Result<int, AiError> { return 42; });
  EXPECT_EQ(*ran, 42);
  // An error from the operation itself comes back unchanged, so a caller can tell it from the
  // cancellation that stands for an outdated snapshot.
  const auto failing = store->withCurrentSnapshot(snapshot, []() -> Result<void, AiError> {
    return AiError{"own", 7, "X"};
  });
  EXPECT_EQ(failing.error(), (AiError{"own", 7, "X"}));

  otherProcessStores(tokenB);
  bool called = false;
  const auto cancelled = store->withCurrentSnapshot(snapshot, [&]() -> Result<void, AiError> {
    called = true;
    return {};
  });
  EXPECT_FALSE(called);
  EXPECT_EQ(cancelled.error(), AiError::cancelled());
  ASSERT_FALSE(queue.empty()) << "the moved marker is followed up";
  drain();
  EXPECT_EQ(identity().token(), tokenB);
  // The store has caught up with the file, but the snapshot still carries the old marker and
  // generation, so it stays refused.
  EXPECT_FALSE(store->withCurrentSnapshot(snapshot, [] { return Result<int, AiError>(1); }).ok());
}

TEST_F(SessionStoreTest, MatchesAndIsCurrentCompareWithTheRevisionFile) {
  stored = tokenA;
  ASSERT_EQ(loaded().kind(), Kind::kSignedIn);
  const auto snapshot = store->snapshot();
  const auto current = identity();
  EXPECT_TRUE(store->matches(snapshot));
  EXPECT_TRUE(store->isCurrent(current));
  EXPECT_TRUE(queue.empty());

  // The token does not change here, only the marker, which shows that both comparisons go by the
  // marker and not by the token.
  otherProcessStores(tokenA);
  EXPECT_FALSE(store->matches(snapshot));
  EXPECT_FALSE(store->isCurrent(current));
  ASSERT_FALSE(queue.empty());
  drain();
  const auto reread = identity();
  EXPECT_EQ(reread.token(), tokenA);
  EXPECT_NE(reread, current) << "a re-read is a new identity";
  EXPECT_TRUE(store->isCurrent(reread));

  // A snapshot from before a change of this very process is simply stale.
  ASSERT_TRUE(store->mutate(std::nullopt, tokenB));
  EXPECT_FALSE(store->matches(snapshot));
}

TEST_F(SessionStoreTest, ExternalChangesAreFollowedOnlyWhenTheFileHoldsThemAndTheyAreNew) {
  stored = tokenA;
  ASSERT_EQ(loaded().kind(), Kind::kSignedIn);
  const auto before = store->snapshot();

  store->receiveExternalChange(newUuid());  // outdated: the file holds another marker
  drain();
  EXPECT_EQ(store->snapshot().generation, before.generation);

  ASSERT_TRUE(store->mutate(std::nullopt, tokenB));
  changes = 0;
  store->receiveExternalChange(broadcasts.back());  // this process's own change
  drain();
  EXPECT_EQ(changes, 0);

  const auto marker = otherProcessStores(tokenA);
  store->receiveExternalChange(marker);
  // The notice is handled in a queued task: the state turns to loading when that task runs, and
  // the keychain is read after that.
  ASSERT_EQ(queue.size(), 1u);
  queue.front()();
  queue.erase(queue.begin());
  EXPECT_EQ(store->state(), AccountSessionState::loading());
  EXPECT_EQ(changes, 1);
  store->receiveExternalChange(marker);  // already on its way
  drain();
  EXPECT_EQ(identity().token(), tokenA);
  // One read for the first load and one for the other process's marker. The outdated notice, the
  // store's own and the repeated one cost none.
  EXPECT_EQ(reads, 2);
}

TEST_F(SessionStoreTest, AnExternalChangeBeforeLoadingStartedWaitsForTheFirstRead) {
  const auto marker = otherProcessStores(tokenA);
  store->receiveExternalChange(marker);
  drain();
  EXPECT_EQ(store->state(), AccountSessionState::loading());
  // The notice can be passed over without loss, since the first read looks at the revision file as
  // it stands at that time.
  EXPECT_EQ(reads, 0);
  EXPECT_EQ(loaded().kind(), Kind::kSignedIn);
}

TEST_F(SessionStoreTest, RetryingOnlyActsOnAFailedState) {
  EXPECT_EQ(loaded(), AccountSessionState::signedOut());
  changes = 0;
  store->retryReadIfFailed();
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(queue.empty());
}

TEST_F(SessionStoreTest, AMalformedRevisionFileFailsReadsAndRefusesChanges) {
  std::filesystem::create_directories(directory);
  // The temporary stream closes at the end of this statement, so the text is on disk before the
  // load. The word "initial" stands for an absent file and is not valid as content.
  std::ofstream(directory / "revision") << "initial\n";
  EXPECT_EQ(loaded(), AccountSessionState::failed(AiError::parse()));
  changes = 0;
  // A change needs a readable revision file first. Without one it is refused before the keychain,
  // the state or other processes notice anything.
  EXPECT_FALSE(store->mutate(std::nullopt, tokenA));
  EXPECT_EQ(stored, std::nullopt) << "the keychain is not touched";
  EXPECT_EQ(changes, 0);
  EXPECT_TRUE(broadcasts.empty());
  EXPECT_FALSE(store->matches(store->snapshot()));
  const auto rethrown = store->withCurrentSnapshot(store->snapshot(), [] { return Result<int, AiError>(1); });
  // An unreadable file gives its own error here, not the cancellation an outdated snapshot gets.
  EXPECT_EQ(rethrown.error(), AiError::parse());
}

TEST_F(SessionStoreTest, ReadErrorKeepsSessionErrorsAndExplainsOthers) {
  const AiError own{"x", 401, "T"};
  EXPECT_EQ(AccountSessionStore::readError(own), own);
  const auto fileError = AccountSessionStore::readError(std::make_error_code(std::errc::permission_denied));
  EXPECT_EQ(fileError.message, L10n::t("account.session.failed") + ": Permission denied");
  EXPECT_EQ(fileError.statusCode, 0);
}

// Reads on the shared pool and changes from several threads at once: the
// state always ends as the last change left it.
TEST(SessionStoreThreads, ConcurrentChangesAndReadsSettleOnTheLastChange) {
  // The callbacks run on the writer threads and on pool threads alike, so the item needs a lock
  // that the hand-run fixture can do without.
  std::mutex itemMutex;
  std::optional<std::string> item;
  std::atomic<int> changed = 0;
  const auto store = AccountSessionStore::make(
      [&]() -> Result<std::optional<std::string>, AiError> {
        std::lock_guard lock(itemMutex);
        return item;
      },
      [&](const std::string& token) {
        std::lock_guard lock(itemMutex);
        item = token;
        return true;
      },
      [&] {
        std::lock_guard lock(itemMutex);
        item.reset();
        return true;
      },
      std::make_shared<AccountSessionChangeCoordinator>(testing::testFolder("account-session")),
      [&] { ++changed; }, [](const std::string&) {});
  std::vector<std::thread> writers;
  for (int writer = 0; writer < 4; ++writer) {
    writers.emplace_back([&, writer] {
      for (int i = 0; i < 20; ++i) {
        store->startLoading();
        // The account IDs run from 1 (writer 0, i 0) to 320 (writer 3, i 19) without repeats, and
        // so never meet the 999 saved at the end.
        const auto token = jwt(R"({"user_id":)" + std::to_string(writer * 100 + i + 1) + "}");
        // Every fifth round (i = 4, 9, 14, 19) signs out, so saves and clears from different
        // threads mix.
        EXPECT_TRUE(store->mutate(std::nullopt, i % 5 == 4 ? std::nullopt : std::optional(token)));
        (void)store->isCurrent(*AccountSessionIdentity::make(token, 0, false));
        // A fresh UUID is not what the file holds, so this adds the handling of outdated notices
        // to the contention.
        store->receiveExternalChange(newUuid());
      }
    });
  }
  for (auto& writer : writers) writer.join();
  // Joined writers can leave work on the pool. Waiting for it makes the save below the last change
  // of all.
  QThreadPool::globalInstance()->waitForDone();
  ASSERT_TRUE(store->mutate(std::nullopt, jwt(R"({"user_id":999})")));
  // Lets any remaining read finish, which must not replace account 999. It also keeps pool tasks
  // from reaching the local item and mutex after the test has returned.
  QThreadPool::globalInstance()->waitForDone();
  EXPECT_EQ(store->state().identity()->accountID(), 999);
  EXPECT_TRUE(store->matches(store->snapshot()));
}

}  // namespace
}  // namespace tolv::core
