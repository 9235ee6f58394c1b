#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Account/canonical_keychain_process_gate.h"
#include "TolvCore/Account/canonical_security_backend.h"
#include "TolvCore/Account/keychain_store_error.h"
#include "TolvCore/Base/result.h"

namespace tolv::core {

// Small secrets of the program (the account's bearer token) in the keychain,
// shared by the input-method server and the settings application. Each key
// has a value item and a marker item whose text records the last step taken
// on the key ("copy-…", "write-…", "delete-pending-v1", "complete-…"), so a
// run cut short anywhere is finished by the next access. The first use of a
// key moves a value found in the legacy keychain over. Every write, insert and
// delete is read back before it counts. Nothing is kept in memory; every call
// goes to the keychain and blocks its caller. The store writes no log.
class MacDataProtectionKeychainStore {
 public:
  using Key = KeychainKey;
  using StoreError = KeychainStoreError;

  // The attributes of the account token's item.
  static constexpr std::string_view kAccountTokenService = "cn.sarvelun.inputmethod.TolvType.accountToken";
  static constexpr std::string_view kAccountTokenAccount = "jwt";

  // The process's store: the Secret Service, never prompting for the legacy
  // keychain, with its lock file in "keychain-canonical-v1" of the
  // application-support folder.
  static MacDataProtectionKeychainStore& shared();

  // The item that holds the key's value, and the one that holds its marker.
  static CanonicalKeychainRecord valueRecord(Key key);
  static CanonicalKeychainRecord markerRecord(Key key);
  static bool removesLegacyAfterMigration(Key key);

  MacDataProtectionKeychainStore(CanonicalSecurityBackend backend, CanonicalKeychainProcessGate gate);

  // The key's value; nothing when none is stored.
  Result<std::optional<std::string>, KeychainError> read(Key key) const;
  // Stores `value` (non-empty UTF-8 for the account token), replacing any
  // earlier one.
  Result<void, KeychainError> write(std::string_view value, Key key) const;
  // Deletes the value; succeeds when none is stored.
  Result<void, KeychainError> remove(Key key) const;

 private:
  Result<bool, StoreError> migrate(Key key) const;
  Result<void, StoreError> completeMigration(Key key, bool expectedPresent) const;
  Result<void, StoreError> completeDeletion(Key key) const;
  Result<std::optional<std::string>, StoreError> canonicalValue(Key key, bool expectedPresent) const;
  Result<std::optional<std::string>, StoreError> readValue(Key key, CanonicalKeychainStorage storage) const;
  Result<void, StoreError> persist(std::string_view data, const CanonicalKeychainRecord& record,
                                   Key key) const;
  Result<void, StoreError> persistValue(std::string_view data, Key key, bool allowInsert) const;
  Result<void, StoreError> readBack(std::string_view data, const CanonicalKeychainRecord& record,
                                    Key key) const;

  CanonicalSecurityBackend backend_;
  CanonicalKeychainProcessGate gate_;
};

}  // namespace tolv::core
