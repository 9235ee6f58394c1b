/*
 * Exercises the keychain token store against an in-memory keychain and a lock folder on disk. Most
 * tests put items in the legacy or canonical keychain, run a read, write or removal through a
 * newly built store, then check the result, the list of writes and the marker item left behind.
 * The marker tells the next access how far the last change got, so many cases start from a chosen
 * marker and expect it to be settled or refused. Two hooks on the fake, fault and tamper, make
 * single calls fail, succeed without effect or store altered data. The last two tests cover the
 * lock that comes before any keychain call.
 */
#include "TolvCore/Account/mac_data_protection_keychain_store.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Account/keychain_status.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Account/in_memory_keychain.h"

namespace tolv::core {
namespace {

using testing::InMemoryKeychain;
using Call = InMemoryKeychain::Call;
using Key = MacDataProtectionKeychainStore::Key;
constexpr auto kCanonical = CanonicalKeychainStorage::kCanonical;
constexpr auto kLegacy = CanonicalKeychainStorage::kLegacy;
constexpr auto kToken = Key::kAccountToken;

// One record holds the token, the other the progress marker. The tests keep markers in the
// canonical keychain only; the legacy one is only ever given kValue.
const CanonicalKeychainRecord kValue = MacDataProtectionKeychainStore::valueRecord(kToken);
const CanonicalKeychainRecord kMarker = MacDataProtectionKeychainStore::markerRecord(kToken);

// Uses EXPECT rather than ASSERT because ASSERT can't be used in a function that returns a value.
// On a success, or on an error that is a std::error_code, it records the failure and returns an
// empty error, so the test goes on without dereferencing a null pointer.
template <class T>
KeychainStoreError storeError(const Result<T, KeychainError>& result) {
  EXPECT_FALSE(result.ok());
  if (result.ok()) return {};
  const auto* error = std::get_if<KeychainStoreError>(&result.error());
  EXPECT_NE(error, nullptr) << describe(result.error());
  return error != nullptr ? *error : KeychainStoreError{};
}

// The three operations, each giving only whether and how it failed.
Result<void, KeychainError> writeToken(MacDataProtectionKeychainStore& store) {
  return store.write("a.b.c", kToken);
}
Result<void, KeychainError> readToken(MacDataProtectionKeychainStore& store) {
  // The token itself is dropped so that reads, writes and removals share one signature and can sit
  // side by side in the case tables.
  TOLV_TRY(store.read(kToken));
  return {};
}
Result<void, KeychainError> removeToken(MacDataProtectionKeychainStore& store) {
  return store.remove(kToken);
}

// Builds an error that names the key and has no detail text. Errors from a single keychain call or
// from the lock carry no key, so tests spell those out in full.
KeychainStoreError keyed(std::string operation, std::int32_t status) {
  return {status, std::move(operation), kToken, {}};
}

class KeychainStoreTest : public ::testing::Test {
 protected:
  // Gives a new store on each call, over the same keychain and lock folder. Two accesses in a test
  // can therefore pass state to each other only through what was stored, as two runs of the
  // program would.
  MacDataProtectionKeychainStore store() {
    return MacDataProtectionKeychainStore(CanonicalSecurityBackend(keychain.calls(), false),
                                          CanonicalKeychainProcessGate(directory));
  }
  // These look into the fake directly. Checking through the store would itself settle a migration
  // and change what is being checked.
  std::optional<std::string> marker() const { return keychain.item(kCanonical, kMarker); }
  std::optional<std::string> canonical() const { return keychain.item(kCanonical, kValue); }
  std::optional<std::string> legacy() const { return keychain.item(kLegacy, kValue); }
  // Depends on the exact wording of the fake's journal. Most callers expect false, which a changed
  // wording would also give; the marker table expects true for the copy- markers and would catch
  // that.
  bool legacyWasRead() const {
    return std::ranges::count(keychain.journal, std::string("copy legacy jwt")) > 0;
  }
  // Forgets the calls so far.
  void clearJournal() {
    // The two lists differ: journal names the calls, while writes holds only stored data such as
    // "canonical jwt=a.b.c". Deletions don't show up in writes, so tests check those by looking
    // for the item.
    keychain.journal.clear();
    keychain.writes.clear();
  }

  std::filesystem::path directory = testing::testFolder("keychain-lock");
  InMemoryKeychain keychain;
};

// Pins the names under which items are stored. If one changed, tokens and markers already in a
// user's keychain would no longer be found.
TEST_F(KeychainStoreTest, RecordsAndErrorTextsAreTheStoredOnes) {
  EXPECT_EQ(kValue, (CanonicalKeychainRecord{"cn.sarvelun.inputmethod.TolvType.accountToken", "jwt"}));
  EXPECT_EQ(kMarker, (CanonicalKeychainRecord{"cn.sarvelun.inputmethod.TolvType.keychainMigration.v1",
                                              "account-token"}));
  // The accepted key name is the one used as the marker's account. The similar spelling at the end
  // of the value's service name is not a key.
  EXPECT_EQ(keychainKey("account-token"), kToken);
  EXPECT_EQ(keychainKey("accountToken"), std::nullopt);
  // The key appears in brackets when the error has one; without a key the brackets go too, as the
  // next check shows.
  EXPECT_EQ(keyed("write-readback", -26275).description(),
            "TolvType Keychain write-readback [account-token] failed (OSStatus -26275)");
  EXPECT_EQ((KeychainStoreError{-25300, "canonical-read", std::nullopt, {}}).description(),
            "TolvType Keychain canonical-read failed (OSStatus -25300)");
}

// The value is inserted before the marker that vouches for it. A run that stops between the two
// leaves equal tokens in both keychains and no marker, which the next read can settle without a
// conflict.
TEST_F(KeychainStoreTest, FirstReadMovesALegacyTokenOverStepByStep) {
  keychain.put(kLegacy, kValue, "a.b.c");
  const auto read = store().read(kToken);
  ASSERT_TRUE(read.ok()) << describe(read.error());
  EXPECT_EQ(*read, "a.b.c");
  EXPECT_EQ(keychain.writes,
            (std::vector<std::string>{"canonical jwt=a.b.c", "canonical account-token=copy-present-v1",
                                      "canonical account-token=complete-present-v1"}));
  EXPECT_EQ(canonical(), "a.b.c");
  EXPECT_EQ(legacy(), std::nullopt);
  // The legacy keychain was asked without letting it prompt, and the setting restored.
  EXPECT_TRUE(keychain.interactionAllowed);
  EXPECT_NE(std::ranges::find(keychain.journal, "interaction off"), keychain.journal.end());

  // The marker is now complete-present-v1, so this read takes the token from the canonical
  // keychain and has nothing left to write.
  clearJournal();
  EXPECT_EQ(*store().read(kToken), "a.b.c");
  EXPECT_FALSE(legacyWasRead()) << "a settled key never looks at the legacy keychain again";
  EXPECT_TRUE(keychain.writes.empty());
}

TEST_F(KeychainStoreTest, FirstReadSettlesWhateverTheTwoKeychainsHold) {
  struct Case {
    const char* name;
    std::optional<std::string> legacy;
    std::optional<std::string> canonical;
    std::optional<std::string> read;
    std::vector<std::string> writes;
  };
  // None of the expected lists holds a jwt entry: a token already in the canonical keychain is
  // kept as it is, and only the two markers are written. For "equal in both" the legacy duplicate
  // must still be gone afterwards.
  const Case cases[] = {
      {"nothing anywhere",
       std::nullopt,
       std::nullopt,
       std::nullopt,
       {"canonical account-token=copy-absent-v1", "canonical account-token=complete-absent-v1"}},
      {"equal in both",
       "t.o.k",
       "t.o.k",
       "t.o.k",
       {"canonical account-token=copy-present-v1", "canonical account-token=complete-present-v1"}},
      {"only the new keychain",
       std::nullopt,
       "t.o.k",
       "t.o.k",
       {"canonical account-token=copy-present-v1", "canonical account-token=complete-present-v1"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    // The fixture lives for the whole test, so each case needs a fresh keychain; otherwise the
    // marker of the case before would already count as settled.
    keychain = InMemoryKeychain();
    if (c.legacy) keychain.put(kLegacy, kValue, *c.legacy);
    if (c.canonical) keychain.put(kCanonical, kValue, *c.canonical);
    const auto read = store().read(kToken);
    ASSERT_TRUE(read.ok()) << describe(read.error());
    EXPECT_EQ(*read, c.read);
    EXPECT_EQ(keychain.writes, c.writes);
    EXPECT_EQ(legacy(), std::nullopt);
  }
}

// With no marker to say which token is newer, the store picks neither. The write fails as well
// because it settles the migration first, and as nothing is written, each later try meets the same
// conflict.
TEST_F(KeychainStoreTest, DifferentTokensInTheTwoKeychainsBlockTheKeyUntilARemoval) {
  keychain.put(kLegacy, kValue, "old.leg.acy");
  keychain.put(kCanonical, kValue, "new.can.onical");
  EXPECT_EQ(storeError(store().read(kToken)), keyed("migration-value-conflict", -25299));
  EXPECT_EQ(storeError(store().write("x.y.z", kToken)), keyed("migration-value-conflict", -25299));
  EXPECT_TRUE(keychain.writes.empty());
  EXPECT_EQ(marker(), std::nullopt);

  // A removal doesn't compare the two tokens, so it is the way out. Its complete-absent-v1 marker
  // then keeps "old.leg.acy" from being migrated later.
  ASSERT_TRUE(store().remove(kToken).ok());
  EXPECT_EQ(marker(), "complete-absent-v1");
  EXPECT_EQ(canonical(), std::nullopt);
  EXPECT_EQ(legacy(), "old.leg.acy") << "a removal leaves the legacy item alone";
  clearJournal();
  EXPECT_EQ(*store().read(kToken), std::nullopt);
  EXPECT_FALSE(legacyWasRead());
}

TEST_F(KeychainStoreTest, ALegacyItemThatWouldPromptFailsAndRestoresTheInteractionSetting) {
  constexpr std::int32_t kInteractionNotAllowed = -25308;
  keychain.put(kLegacy, kValue, "a.b.c");
  // A fault that returns a status answers the call in place of the fake; nullopt lets the call go
  // ahead. This one reads interactionAllowed at the time of the call, so the error appears only if
  // the store has switched prompting off before it copies the legacy item.
  keychain.fault = [&](Call call, CanonicalKeychainStorage storage, const CanonicalKeychainRecord&) {
    // Refused unless the keychain may ask the user.
    if (call == Call::kCopy && storage == kLegacy && !keychain.interactionAllowed) {
      return std::optional<KeychainStatus>({kInteractionNotAllowed, "User interaction is not allowed."});
    }
    return std::optional<KeychainStatus>();
  };
  const auto error = storeError(store().read(kToken));
  EXPECT_EQ(error, (KeychainStoreError{kInteractionNotAllowed, "legacy-read", std::nullopt,
                                       "User interaction is not allowed."}));
  // The setting must come back on the failing path too, and with no marker written the migration
  // can be tried again later.
  EXPECT_TRUE(keychain.interactionAllowed);
  EXPECT_TRUE(keychain.writes.empty());
  EXPECT_EQ(legacy(), "a.b.c");
}

// The delete-pending-v1 marker goes in before the value is deleted. If the run stops in between,
// the next read sees the marker and finishes the deletion instead of returning the token.
TEST_F(KeychainStoreTest, ARemovalBeforeAnyMigrationLeavesTheLegacyItemForGood) {
  keychain.put(kLegacy, kValue, "a.b.c");
  keychain.put(kCanonical, kValue, "a.b.c");
  ASSERT_TRUE(store().remove(kToken).ok());
  EXPECT_EQ(keychain.writes, (std::vector<std::string>{"canonical account-token=delete-pending-v1",
                                                       "canonical account-token=complete-absent-v1"}));
  EXPECT_EQ(canonical(), std::nullopt);
  EXPECT_EQ(legacy(), "a.b.c");
  EXPECT_EQ(*store().read(kToken), std::nullopt);
  EXPECT_FALSE(legacyWasRead());

  // With nothing stored at all a removal succeeds just the same.
  keychain = InMemoryKeychain();
  ASSERT_TRUE(store().remove(kToken).ok());
  EXPECT_EQ(marker(), "complete-absent-v1");
}

// A first write settles the migration before its own work, hence the two extra markers. Then
// write-absent-v1 or write-present-v1 records whether a token was there before, the value is
// stored, and complete-present-v1 closes the write. The second write starts from a settled key and
// needs three entries instead of five.
TEST_F(KeychainStoreTest, WritesUpdateInPlaceOrInsertAndReadBack) {
  ASSERT_TRUE(store().write("first.to.ken", kToken).ok());
  EXPECT_EQ(keychain.writes,
            (std::vector<std::string>{"canonical account-token=copy-absent-v1",
                                      "canonical account-token=complete-absent-v1",
                                      "canonical account-token=write-absent-v1", "canonical jwt=first.to.ken",
                                      "canonical account-token=complete-present-v1"}));
  clearJournal();
  ASSERT_TRUE(store().write("second.to.ken", kToken).ok());
  EXPECT_EQ(keychain.writes, (std::vector<std::string>{"canonical account-token=write-present-v1",
                                                       "canonical jwt=second.to.ken",
                                                       "canonical account-token=complete-present-v1"}));
  // An existing token is changed by an update; no insert of the value is even tried.
  EXPECT_EQ(std::ranges::count(keychain.journal, std::string("add canonical jwt")), 0);
  EXPECT_EQ(*store().read(kToken), "second.to.ken");
}

TEST_F(KeychainStoreTest, EmptyOrNonUtf8TokensAreRefusedBeforeAnythingIsTouched) {
  // The byte 0xff never occurs in UTF-8, and 0xc3 opens a two-byte character whose second byte is
  // missing here. The journal must stay empty, so the check has to come before any keychain call.
  for (const std::string& value : {std::string(), std::string("a.\xff.c"), std::string("\xc3")}) {
    clearJournal();
    EXPECT_EQ(storeError(store().write(value, kToken)), keyed("invalid-value", -26275));
    EXPECT_TRUE(keychain.journal.empty());
  }
  // A stored value that is not a token is refused on the way out, too.
  keychain.put(kCanonical, kValue, "");
  // With a settled marker the read goes straight to the canonical value, so the refusal comes from
  // checking that value and not from a migration.
  keychain.put(kCanonical, kMarker, "complete-present-v1");
  EXPECT_EQ(storeError(store().read(kToken)), keyed("invalid-value", -26275));
}

// A marker and the presence of a value together decide the outcome. After write-absent-v1, for
// example, a value means the insert got through and the key becomes complete-present-v1; no value
// means it didn't, and the key becomes complete-absent-v1.
TEST_F(KeychainStoreTest, EachMarkerLeftBehindIsSettledByTheNextRead) {
  struct Case {
    const char* marker;
    std::optional<std::string> value;
    std::optional<std::string> read;  // absent with `error` set
    std::optional<KeychainStoreError> error;
    std::optional<std::string> markerAfter;
  };
  // In the rows with an error, markerAfter equals marker: a read that can't settle the key leaves
  // the evidence untouched. After write-present-v1 the old and the new token are equally
  // acceptable, but a missing one is not. Markers must match exactly, so one trailing space is
  // enough to be refused.
  const Case cases[] = {
      {"write-present-v1", "old.or.new", "old.or.new", std::nullopt, "complete-present-v1"},
      {"write-present-v1", std::nullopt, std::nullopt, keyed("expected-value-missing", -25300),
       "write-present-v1"},
      {"write-absent-v1", std::nullopt, std::nullopt, std::nullopt, "complete-absent-v1"},
      {"write-absent-v1", "new.in.serted", "new.in.serted", std::nullopt, "complete-present-v1"},
      {"delete-pending-v1", "left.be.hind", std::nullopt, std::nullopt, "complete-absent-v1"},
      {"copy-absent-v1", std::nullopt, std::nullopt, std::nullopt, "complete-absent-v1"},
      {"copy-present-v1", "co.pi.ed", "co.pi.ed", std::nullopt, "complete-present-v1"},
      {"complete-present-v1", std::nullopt, std::nullopt, keyed("expected-value-missing", -25300),
       "complete-present-v1"},
      {"complete-absent-v1", "sur.pri.se", std::nullopt, keyed("unexpected-value-present", -25299),
       "complete-absent-v1"},
      {"complete-present-v1 ", "x.y.z", std::nullopt, keyed("migration-marker", -26275),
       "complete-present-v1 "},
      {"\xff", "x.y.z", std::nullopt, keyed("migration-marker", -26275), "\xff"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.marker) + (c.value ? " with a value" : " without a value"));
    keychain = InMemoryKeychain();
    keychain.put(kCanonical, kMarker, c.marker);
    if (c.value) keychain.put(kCanonical, kValue, *c.value);
    const auto read = store().read(kToken);
    if (c.error) {
      EXPECT_EQ(storeError(read), *c.error);
    } else {
      ASSERT_TRUE(read.ok()) << describe(read.error());
      EXPECT_EQ(*read, c.read);
    }
    EXPECT_EQ(marker(), c.markerAfter);
    // Only an unfinished copy goes back to the legacy keychain.
    EXPECT_EQ(legacyWasRead(), std::string(c.marker).starts_with("copy-"));
  }
}

// Reads and writes need to understand the marker, while a removal replaces it with its own. That
// makes the removal the way to recover, after which a write starts from complete-absent-v1.
TEST_F(KeychainStoreTest, AMarkerThatIsNoStateBlocksReadsAndWritesButNotARemoval) {
  keychain.put(kCanonical, kMarker, "done");
  keychain.put(kCanonical, kValue, "a.b.c");
  EXPECT_EQ(storeError(store().write("d.e.f", kToken)), keyed("migration-marker", -26275));
  EXPECT_EQ(canonical(), "a.b.c");
  ASSERT_TRUE(store().remove(kToken).ok());
  EXPECT_EQ(marker(), "complete-absent-v1");
  ASSERT_TRUE(store().write("d.e.f", kToken).ok());
  EXPECT_EQ(*store().read(kToken), "d.e.f");
}

// The marker promises a token, so its absence is reported rather than taken for "never stored". A
// write doesn't repair this by itself; the removal has to reset the marker first.
TEST_F(KeychainStoreTest, AValueDeletedBehindTheStoresBackFailsUntilARemoval) {
  ASSERT_TRUE(store().write("a.b.c", kToken).ok());
  keychain.erase(kCanonical, kValue);
  EXPECT_EQ(storeError(store().read(kToken)), keyed("expected-value-missing", -25300));
  EXPECT_EQ(storeError(store().write("d.e.f", kToken)), keyed("expected-value-missing", -25300));
  ASSERT_TRUE(store().remove(kToken).ok());
  ASSERT_TRUE(store().write("d.e.f", kToken).ok());
  EXPECT_EQ(*store().read(kToken), "d.e.f");
}

// The store keeps nothing in memory, so a call that fails stands for a run
// that died just before it: whatever call the run got to, the next access
// must find a complete state, and the value must be the old or the new one.
TEST_F(KeychainStoreTest, ARunCutShortAtAnyCallIsFinishedByTheNext) {
  // Without `before` there is no marker either, so the operation begins with the migration. With
  // it the key starts out settled, and only the operation's own steps are cut short.
  struct Operation {
    const char* name;
    std::optional<std::string> legacyBefore;
    std::optional<std::string> before;
    std::function<bool(MacDataProtectionKeychainStore&)> run;
    std::optional<std::string> after;
  };
  const Operation operations[] = {
      {"first write", std::nullopt, std::nullopt, [](auto& s) { return s.write("new.to.ken", kToken).ok(); },
       "new.to.ken"},
      {"write over a token", std::nullopt, "old.to.ken",
       [](auto& s) { return s.write("new.to.ken", kToken).ok(); }, "new.to.ken"},
      {"removal", std::nullopt, "old.to.ken", [](auto& s) { return s.remove(kToken).ok(); }, std::nullopt},
      {"migration", "old.to.ken", std::nullopt, [](auto& s) { return s.read(kToken).ok(); }, "old.to.ken"},
  };
  for (const auto& operation : operations) {
    // Each pass fails one change later than the pass before, and the loop ends with the first pass
    // that succeeds. A first write stores five entries, so it has at least five places to be cut
    // short.
    for (int failingCall = 1;; ++failingCall) {
      SCOPED_TRACE(std::string(operation.name) + ", dying at change " + std::to_string(failingCall));
      keychain = InMemoryKeychain();
      if (operation.legacyBefore) keychain.put(kLegacy, kValue, *operation.legacyBefore);
      if (operation.before) {
        keychain.put(kCanonical, kValue, *operation.before);
        keychain.put(kCanonical, kMarker, "complete-present-v1");
      }
      // Only adds, updates and removals are counted, since a read that fails leaves the keychain
      // as it was.
      int changes = 0;
      keychain.fault = [&](Call call, CanonicalKeychainStorage, const CanonicalKeychainRecord&) {
        const bool change = call == Call::kAdd || call == Call::kUpdate || call == Call::kRemove;
        if (change && ++changes == failingCall)
          return std::optional<KeychainStatus>({KeychainStatus::kInternalComponent, {}});
        return std::optional<KeychainStatus>();
      };
      auto first = store();
      const bool finished = operation.run(first);
      // Must be cleared before the recovery. In the pass that finishes, the count is still below
      // failingCall, so a change made by the later write could otherwise reach it and fail.
      keychain.fault = nullptr;

      auto next = store();
      const auto read = next.read(kToken);
      ASSERT_TRUE(read.ok()) << describe(read.error());
      // A finished run must give exactly `after`. For one cut short the read is compared with
      // itself, which leaves the check against the old and new values to decide.
      const auto expected = finished ? operation.after : *read;
      EXPECT_TRUE(*read == operation.after || *read == operation.before || *read == operation.legacyBefore);
      EXPECT_EQ(*read, expected);
      EXPECT_TRUE(marker() == "complete-present-v1" || marker() == "complete-absent-v1")
          << marker().value_or("none");
      // The settled state must also accept a new write, not just a read.
      ASSERT_TRUE(next.write("later.to.ken", kToken).ok());
      EXPECT_EQ(*next.read(kToken), "later.to.ken");
      if (finished) break;
    }
  }
}

// The status and the text "denied" must come through unchanged, together with a name for the
// failing step. These errors have no key, because they describe one keychain call and not a state
// of the token.
TEST_F(KeychainStoreTest, KeychainCallFailuresNameTheKeychainAndTheCall) {
  struct Case {
    const char* name;
    Call call;
    CanonicalKeychainStorage storage;
    // Tells a call on the marker from the same call on the value. The update case needs the
    // marker: on an empty keychain the token is inserted, while storing a marker tries an update
    // first.
    bool onMarker;
    std::function<Result<void, KeychainError>(MacDataProtectionKeychainStore&)> run;
    KeychainStoreError expected;
  };
  const KeychainStatus failure{-25293, "denied"};
  const Case cases[] = {
      {"canonical read",
       Call::kCopy,
       kCanonical,
       false,
       readToken,
       {-25293, "canonical-read", std::nullopt, "denied"}},
      {"legacy read",
       Call::kCopy,
       kLegacy,
       false,
       readToken,
       {-25293, "legacy-read", std::nullopt, "denied"}},
      {"insert",
       Call::kAdd,
       kCanonical,
       false,
       writeToken,
       {-25293, "canonical-insert", std::nullopt, "denied"}},
      {"update",
       Call::kUpdate,
       kCanonical,
       true,
       writeToken,
       {-25293, "canonical-update", std::nullopt, "denied"}},
      {"delete",
       Call::kRemove,
       kCanonical,
       false,
       removeToken,
       {-25293, "canonical-delete", std::nullopt, "denied"}},
      {"interaction state",
       Call::kGetInteraction,
       kLegacy,
       false,
       readToken,
       {-25293, "legacy-interaction-state", std::nullopt, "denied"}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keychain = InMemoryKeychain();
    keychain.fault = [&](Call call, CanonicalKeychainStorage storage, const CanonicalKeychainRecord& record) {
      // Asking for the interaction setting concerns no item, so the record is left out of the
      // comparison for that call.
      const bool match = call == c.call && storage == c.storage &&
                         (call == Call::kGetInteraction || (record == kMarker) == c.onMarker);
      return match ? std::optional(failure) : std::nullopt;
    };
    // Needs a name because the operations take a non-const reference, which can't bind to the
    // temporary returned by store().
    auto s = store();
    EXPECT_EQ(storeError(c.run(s)), c.expected);
  }
}

TEST_F(KeychainStoreTest, AKeychainThatDoesNotDoWhatItSaysIsCaughtByTheReadBack) {
  // Makes one kind of call on one keychain report success while doing nothing. The default status
  // stands for success, unlike nullopt, which would let the call really happen.
  const auto succeedWithoutEffect = [](Call faulty,
                                       CanonicalKeychainStorage where) -> InMemoryKeychain::Fault {
    // Captures by copy because the returned function outlives the parameters faulty and where.
    return [=](Call call, CanonicalKeychainStorage storage, const CanonicalKeychainRecord&) {
      return call == faulty && storage == where ? std::optional<KeychainStatus>(KeychainStatus{})
                                                : std::optional<KeychainStatus>();
    };
  };
  struct Case {
    const char* name;
    std::function<void(InMemoryKeychain&)> arrange;
    std::function<Result<void, KeychainError>(MacDataProtectionKeychainStore&)> run;
    KeychainStoreError expected;
  };
  const Case cases[] = {
      {"a write that stores something else",
       [](InMemoryKeychain& k) { k.tamper = [](std::string data) { return data + "!"; }; }, writeToken,
       keyed("write-readback", -26275)},
      {"a delete that deletes nothing",
       [&](InMemoryKeychain& k) {
         k.put(kCanonical, kValue, "a.b.c");
         k.fault = succeedWithoutEffect(Call::kRemove, kCanonical);
       },
       removeToken, keyed("delete-readback", -26275)},
      {"a migration insert that inserts nothing",
       [&](InMemoryKeychain& k) {
         // The marker inserts are swallowed as well, but the migration stores the value first, so
         // the error names the value.
         k.put(kLegacy, kValue, "a.b.c");
         k.fault = succeedWithoutEffect(Call::kAdd, kCanonical);
       },
       readToken, keyed("migration-value-readback", -26275)},
      {"a legacy delete that deletes nothing",
       [&](InMemoryKeychain& k) {
         k.put(kLegacy, kValue, "a.b.c");
         k.fault = succeedWithoutEffect(Call::kRemove, kLegacy);
       },
       readToken, keyed("migration-cleanup-readback", -26275)},
      {"a legacy token that differs after the copy",
       [](InMemoryKeychain& k) {
         // The marker says the copy is done, yet the legacy token is another one. Cleanup has to
         // compare before it deletes, or it would destroy a token that exists nowhere else.
         k.put(kLegacy, kValue, "a.b.c");
         k.put(kCanonical, kValue, "d.e.f");
         k.put(kCanonical, kMarker, "copy-present-v1");
       },
       readToken, keyed("migration-cleanup-conflict", -25299)},
      {"a marker that can be neither updated nor inserted",
       [](InMemoryKeychain& k) {
         // The update says the marker is missing and the insert says it exists. The store must
         // give up with an error here; retrying until the two agree would never end.
         k.fault = [](Call call, CanonicalKeychainStorage, const CanonicalKeychainRecord& record) {
           if (record != kMarker) return std::optional<KeychainStatus>();
           if (call == Call::kUpdate)
             return std::optional<KeychainStatus>({KeychainStatus::kItemNotFound, {}});
           if (call == Call::kAdd) return std::optional<KeychainStatus>({KeychainStatus::kDuplicateItem, {}});
           return std::optional<KeychainStatus>();
         };
       },
       removeToken, keyed("write-race", -25300)},
      {"a read that succeeds without data",
       [&](InMemoryKeychain& k) { k.fault = succeedWithoutEffect(Call::kCopy, kCanonical); },
       readToken,
       {-26275, "canonical-read-result", std::nullopt, {}}},
      {"a legacy keychain whose prompt setting cannot be changed",
       [](InMemoryKeychain& k) {
         // Fires while prompting is still allowed, so it hits the call that switches it off. The
         // reference k stays valid after arrange returns, as it is the fixture's own keychain.
         k.fault = [&k](Call call, CanonicalKeychainStorage, const CanonicalKeychainRecord&) {
           return call == Call::kSetInteraction && k.interactionAllowed
                      ? std::optional<KeychainStatus>({-61, {}})
                      : std::optional<KeychainStatus>();
         };
       },
       readToken,
       {-61, "legacy-interaction-policy", std::nullopt, {}}},
      {"a legacy keychain whose prompt setting cannot be restored",
       [](InMemoryKeychain& k) {
         // The opposite condition lets switching off succeed and fails the call that switches
         // prompting back on. The read reports this although nothing else went wrong.
         k.fault = [&k](Call call, CanonicalKeychainStorage, const CanonicalKeychainRecord&) {
           return call == Call::kSetInteraction && !k.interactionAllowed
                      ? std::optional<KeychainStatus>({-61, {}})
                      : std::optional<KeychainStatus>();
         };
       },
       readToken,
       {-61, "legacy-interaction-restore", std::nullopt, {}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    keychain = InMemoryKeychain();
    c.arrange(keychain);
    auto s = store();
    EXPECT_EQ(storeError(c.run(s)), c.expected);
  }
}

TEST_F(KeychainStoreTest, TheLockFileMustBeThisUsersOwnRegularFile) {
  std::filesystem::create_directories(directory);
  const auto lockFile = directory / "mutation.lock";
  // An ordinary file that the link cases point to, so that only the way of reaching it is at
  // fault.
  const auto elsewhere = directory / "elsewhere";
  { std::ofstream(elsewhere).put('x'); }

  std::filesystem::create_symlink(elsewhere, lockFile);
  auto result = store().read(kToken);
  ASSERT_FALSE(result.ok());
  // The symbolic link is refused while opening, so the system's own error arrives as a
  // std::error_code. The later cases are refused by the store and give a KeychainStoreError.
  EXPECT_EQ(std::get<std::error_code>(result.error()), std::error_code(ELOOP, std::generic_category()));
  std::filesystem::remove(lockFile);

  // A hard link can't be told from a regular file by its type or owner; what differs is its link
  // count, two here.
  std::filesystem::create_hard_link(elsewhere, lockFile);
  EXPECT_EQ(storeError(store().read(kToken)),
            (KeychainStoreError{-25291, "unsafe-mutation-lock", std::nullopt, {}}));
  std::filesystem::remove(lockFile);

  // A plain open of a FIFO for reading or writing alone waits for the other end, so a lock opened
  // that way would hang this test instead of failing it.
  ASSERT_EQ(::mkfifo(lockFile.c_str(), 0600), 0);
  EXPECT_EQ(storeError(store().read(kToken)),
            (KeychainStoreError{-25291, "unsafe-mutation-lock", std::nullopt, {}}));
  std::filesystem::remove(lockFile);

  // Giving a file to another user normally takes root, so this case runs only then. The file is
  // regular and has a single link, which leaves the owner as the only reason to refuse it.
  if (::geteuid() == 0) {
    { std::ofstream(lockFile).flush(); }
    ASSERT_EQ(::chown(lockFile.c_str(), 65534, 65534), 0);
    EXPECT_EQ(storeError(store().read(kToken)),
              (KeychainStoreError{-25291, "unsafe-mutation-lock", std::nullopt, {}}));
    std::filesystem::remove(lockFile);
  }
  EXPECT_TRUE(keychain.journal.empty()) << "nothing reaches the keychain without the lock";

  // The last bad file is gone, so the store creates the lock itself, readable and writable by its
  // owner alone. The mask perms::all keeps the nine access bits and ignores setuid, setgid and the
  // sticky bit.
  ASSERT_TRUE(store().read(kToken).ok());
  EXPECT_EQ(std::filesystem::status(lockFile).permissions() & std::filesystem::perms::all,
            std::filesystem::perms::owner_read | std::filesystem::perms::owner_write);
}

TEST_F(KeychainStoreTest, TheLockFolderIsMadePrivate) {
  // Neither level exists yet, so the check covers the folder created on the way as well as the
  // last one.
  const auto nested = directory / "a" / "b";
  const MacDataProtectionKeychainStore nestedStore(CanonicalSecurityBackend(keychain.calls(), false),
                                                   CanonicalKeychainProcessGate(nested));
  ASSERT_TRUE(nestedStore.read(kToken).ok());
  for (const auto& folder : {directory / "a", nested}) {
    EXPECT_EQ(std::filesystem::status(folder).permissions() & std::filesystem::perms::all,
              std::filesystem::perms::owner_all);
  }
  // A file where the folder should be is the file system's error.
  const MacDataProtectionKeychainStore blocked(CanonicalSecurityBackend(keychain.calls(), false),
                                               CanonicalKeychainProcessGate(nested / "mutation.lock" / "x"));
  // Here mutation.lock is the regular file left by the first store's read, so no folder can be
  // made beneath it.
  const auto result = blocked.read(kToken);
  ASSERT_FALSE(result.ok());
  EXPECT_TRUE(std::holds_alternative<std::error_code>(result.error()));
}

}  // namespace
}  // namespace tolv::core
