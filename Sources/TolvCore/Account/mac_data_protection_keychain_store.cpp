#include "TolvCore/Account/mac_data_protection_keychain_store.h"

#include "Platform/Desktop/secret_service.h"
#include "Platform/Files/folders.h"
#include "TolvCore/Account/keychain_status.h"
#include "TolvCore/Base/utf8_validation.h"

namespace tolv::core {
namespace {

constexpr auto kCanonical = CanonicalKeychainStorage::kCanonical;
constexpr auto kLegacy = CanonicalKeychainStorage::kLegacy;

// How far the last access got with a key, stored as the text of its marker.
// `present` says whether the value item holds a value (for `kWrite`: whether
// it held one when the write began).
struct MigrationState {
  enum class Step { kCopy, kComplete, kWrite, kDeletePending };

  Step step;
  bool present = false;

  static MigrationState copy(bool present) { return {Step::kCopy, present}; }
  static MigrationState complete(bool present) { return {Step::kComplete, present}; }
  static MigrationState write(bool present) { return {Step::kWrite, present}; }
  static MigrationState deletePending() { return {Step::kDeletePending, false}; }

  std::string text() const {
    const char* presence = present ? "-present-v1" : "-absent-v1";
    switch (step) {
      case Step::kCopy:
        return std::string("copy") + presence;
      case Step::kComplete:
        return std::string("complete") + presence;
      case Step::kWrite:
        return std::string("write") + presence;
      case Step::kDeletePending:
        break;
    }
    return "delete-pending-v1";
  }

  // Exactly one of the seven texts; anything else is no state.
  static std::optional<MigrationState> parse(std::string_view data) {
    for (const auto step : {Step::kCopy, Step::kComplete, Step::kWrite}) {
      for (const bool present : {true, false}) {
        const MigrationState state{step, present};
        if (state.text() == data) return state;
      }
    }
    if (deletePending().text() == data) return deletePending();
    return std::nullopt;
  }
};

KeychainStoreError keyError(std::string_view operation, std::int32_t status, KeychainKey key) {
  return {status, std::string(operation), key, {}};
}

Result<void, KeychainStoreError> validate(const std::optional<std::string>& value, KeychainKey key) {
  if (!value) return {};
  switch (key) {
    case KeychainKey::kAccountToken:
      if (value->empty() || !isValidUtf8(*value))
        return keyError("invalid-value", KeychainStatus::kDecode, key);
      break;
  }
  return {};
}

}  // namespace

MacDataProtectionKeychainStore& MacDataProtectionKeychainStore::shared() {
  static MacDataProtectionKeychainStore store(
      CanonicalSecurityBackend(CanonicalSecurityCalls::secretService(platform::SecretService::shared()),
                               /*allowLegacyAuthorizationUI=*/false),
      CanonicalKeychainProcessGate(platform::Folders::applicationSupport() / "keychain-canonical-v1"));
  return store;
}

CanonicalKeychainRecord MacDataProtectionKeychainStore::valueRecord(Key key) {
  switch (key) {
    case Key::kAccountToken:
      break;
  }
  return {std::string(kAccountTokenService), std::string(kAccountTokenAccount)};
}

CanonicalKeychainRecord MacDataProtectionKeychainStore::markerRecord(Key key) {
  return {"cn.sarvelun.inputmethod.TolvType.keychainMigration.v1", std::string(rawValue(key))};
}

bool MacDataProtectionKeychainStore::removesLegacyAfterMigration(Key key) {
  switch (key) {
    case Key::kAccountToken:
      break;
  }
  return true;
}

MacDataProtectionKeychainStore::MacDataProtectionKeychainStore(CanonicalSecurityBackend backend,
                                                               CanonicalKeychainProcessGate gate)
    : backend_(std::move(backend)), gate_(std::move(gate)) {}

Result<std::optional<std::string>, KeychainError> MacDataProtectionKeychainStore::read(Key key) const {
  return gate_.withExclusiveAccess([&]() -> Result<std::optional<std::string>, KeychainError> {
    TOLV_TRY_ASSIGN(present, migrate(key));
    TOLV_TRY_ASSIGN(value, canonicalValue(key, present));
    return value;
  });
}

Result<void, KeychainError> MacDataProtectionKeychainStore::write(std::string_view value, Key key) const {
  return gate_.withExclusiveAccess([&]() -> Result<void, KeychainError> {
    TOLV_TRY(validate(std::string(value), key));
    TOLV_TRY_ASSIGN(present, migrate(key));
    TOLV_TRY(persist(MigrationState::write(present).text(), markerRecord(key), key));
    TOLV_TRY(persistValue(value, key, /*allowInsert=*/!present));
    TOLV_TRY(persist(MigrationState::complete(true).text(), markerRecord(key), key));
    return {};
  });
}

Result<void, KeychainError> MacDataProtectionKeychainStore::remove(Key key) const {
  // No migration first: a removal must work whatever state the key is in.
  return gate_.withExclusiveAccess([&]() -> Result<void, KeychainError> {
    TOLV_TRY(persist(MigrationState::deletePending().text(), markerRecord(key), key));
    TOLV_TRY(completeDeletion(key));
    return {};
  });
}

Result<std::optional<std::string>, KeychainStoreError> MacDataProtectionKeychainStore::readValue(
    Key key, CanonicalKeychainStorage storage) const {
  return backend_.perform(storage, [&] { return backend_.read(valueRecord(key), storage); });
}

Result<bool, KeychainStoreError> MacDataProtectionKeychainStore::migrate(Key key) const {
  TOLV_TRY_ASSIGN(markerData,
                  backend_.perform(kCanonical, [&] { return backend_.read(markerRecord(key), kCanonical); }));
  if (markerData) {
    const auto state = MigrationState::parse(*markerData);
    if (!state) return keyError("migration-marker", KeychainStatus::kDecode, key);
    switch (state->step) {
      case MigrationState::Step::kCopy:
        TOLV_TRY(completeMigration(key, state->present));
        return state->present;
      case MigrationState::Step::kComplete:
        TOLV_TRY(canonicalValue(key, state->present));
        return state->present;
      case MigrationState::Step::kWrite: {
        TOLV_TRY_ASSIGN(value, readValue(key, kCanonical));
        TOLV_TRY(validate(value, key));
        // A write cut short leaves the old value, the new one or (when there
        // was none) nothing; each of them is a complete state.
        if (value) {
          TOLV_TRY(persist(MigrationState::complete(true).text(), markerRecord(key), key));
          return true;
        }
        if (state->present) return keyError("expected-value-missing", KeychainStatus::kItemNotFound, key);
        TOLV_TRY(persist(MigrationState::complete(false).text(), markerRecord(key), key));
        return false;
      }
      case MigrationState::Step::kDeletePending:
        TOLV_TRY(completeDeletion(key));
        return false;
    }
  }

  // First use of the key by this user: move a legacy value over.
  TOLV_TRY_ASSIGN(legacyValue, readValue(key, kLegacy));
  TOLV_TRY_ASSIGN(canonical, readValue(key, kCanonical));
  TOLV_TRY(validate(legacyValue, key));
  TOLV_TRY(validate(canonical, key));
  auto expected = canonical;
  if (legacyValue) {
    if (canonical && *canonical != *legacyValue) {
      return keyError("migration-value-conflict", KeychainStatus::kDuplicateItem, key);
    }
    // An item created in between is compared by the read-back below.
    if (!canonical) TOLV_TRY(backend_.insert(*legacyValue, valueRecord(key), kCanonical));
    expected = legacyValue;
  }
  TOLV_TRY_ASSIGN(copied, readValue(key, kCanonical));
  if (copied != expected) return keyError("migration-value-readback", KeychainStatus::kDecode, key);
  const bool present = copied.has_value();
  TOLV_TRY(persist(MigrationState::copy(present).text(), markerRecord(key), key));
  TOLV_TRY(completeMigration(key, present));
  return present;
}

Result<void, KeychainStoreError> MacDataProtectionKeychainStore::completeMigration(
    Key key, bool expectedPresent) const {
  TOLV_TRY_ASSIGN(legacyValue, readValue(key, kLegacy));
  TOLV_TRY_ASSIGN(canonical, canonicalValue(key, expectedPresent));
  TOLV_TRY(validate(legacyValue, key));
  if (legacyValue) {
    if (!canonical || *canonical != *legacyValue) {
      return keyError("migration-cleanup-conflict", KeychainStatus::kDuplicateItem, key);
    }
    if (removesLegacyAfterMigration(key)) {
      TOLV_TRY(backend_.perform(kLegacy, [&] { return backend_.remove(valueRecord(key), kLegacy); }));
      TOLV_TRY_ASSIGN(remaining, readValue(key, kLegacy));
      if (remaining) return keyError("migration-cleanup-readback", KeychainStatus::kDecode, key);
    }
  }
  TOLV_TRY(canonicalValue(key, expectedPresent));
  return persist(MigrationState::complete(expectedPresent).text(), markerRecord(key), key);
}

Result<void, KeychainStoreError> MacDataProtectionKeychainStore::completeDeletion(Key key) const {
  TOLV_TRY(backend_.perform(kCanonical, [&] { return backend_.remove(valueRecord(key), kCanonical); }));
  TOLV_TRY_ASSIGN(remaining, readValue(key, kCanonical));
  if (remaining) return keyError("delete-readback", KeychainStatus::kDecode, key);
  return persist(MigrationState::complete(false).text(), markerRecord(key), key);
}

Result<std::optional<std::string>, KeychainStoreError> MacDataProtectionKeychainStore::canonicalValue(
    Key key, bool expectedPresent) const {
  TOLV_TRY_ASSIGN(value, readValue(key, kCanonical));
  TOLV_TRY(validate(value, key));
  if (value && !expectedPresent)
    return keyError("unexpected-value-present", KeychainStatus::kDuplicateItem, key);
  if (!value && expectedPresent)
    return keyError("expected-value-missing", KeychainStatus::kItemNotFound, key);
  return value;
}

Result<void, KeychainStoreError> MacDataProtectionKeychainStore::persist(
    std::string_view data, const CanonicalKeychainRecord& record, Key key) const {
  TOLV_TRY_ASSIGN(updated, backend_.update(data, record, kCanonical));
  if (!updated) {
    TOLV_TRY_ASSIGN(inserted, backend_.insert(data, record, kCanonical));
    if (!inserted) {
      // Created in between: one more update, then give up.
      TOLV_TRY_ASSIGN(updatedAgain, backend_.update(data, record, kCanonical));
      if (!updatedAgain) return keyError("write-race", KeychainStatus::kItemNotFound, key);
    }
  }
  return readBack(data, record, key);
}

Result<void, KeychainStoreError> MacDataProtectionKeychainStore::persistValue(std::string_view data, Key key,
                                                                              bool allowInsert) const {
  TOLV_TRY_ASSIGN(updated, backend_.update(data, valueRecord(key), kCanonical));
  if (!updated) {
    if (!allowInsert) return keyError("expected-value-missing", KeychainStatus::kItemNotFound, key);
    TOLV_TRY(backend_.insert(data, valueRecord(key), kCanonical));
  }
  return readBack(data, valueRecord(key), key);
}

Result<void, KeychainStoreError> MacDataProtectionKeychainStore::readBack(
    std::string_view data, const CanonicalKeychainRecord& record, Key key) const {
  TOLV_TRY_ASSIGN(stored, backend_.perform(kCanonical, [&] { return backend_.read(record, kCanonical); }));
  if (!stored || *stored != data) return keyError("write-readback", KeychainStatus::kDecode, key);
  return {};
}

}  // namespace tolv::core
