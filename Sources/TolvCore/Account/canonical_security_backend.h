#pragma once

#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "TolvCore/Account/canonical_security_calls.h"
#include "TolvCore/Account/keychain_store_error.h"
#include "TolvCore/Base/result.h"

namespace tolv::core {

// The keychain calls of the keychain store, with their statuses turned into
// results and errors. Errors made here name the keychain and the call
// ("canonical-read", "legacy-delete") and carry no key. Only the canonical
// keychain is ever written.
class CanonicalSecurityBackend {
 public:
  CanonicalSecurityBackend(CanonicalSecurityCalls calls, bool allowLegacyAuthorizationUI);

  // The item's data; nothing when there is no such item.
  Result<std::optional<std::string>, KeychainStoreError> read(const CanonicalKeychainRecord& record,
                                                              CanonicalKeychainStorage storage) const;
  // False when the item exists already.
  Result<bool, KeychainStoreError> insert(std::string_view data, const CanonicalKeychainRecord& record,
                                          CanonicalKeychainStorage storage) const;
  // False when there is no such item.
  Result<bool, KeychainStoreError> update(std::string_view data, const CanonicalKeychainRecord& record,
                                          CanonicalKeychainStorage storage) const;
  // Succeeds, too, when there was no such item. Callers hold nativeLock().
  Result<void, KeychainStoreError> remove(const CanonicalKeychainRecord& record,
                                          CanonicalKeychainStorage storage) const;

  // Runs `body` (which returns a Result with a KeychainStoreError) as one
  // keychain call sequence: under nativeLock(), and for the legacy keychain
  // with user interaction set to allowLegacyAuthorizationUI and restored
  // afterwards whatever `body` gave. A failure to restore replaces the
  // outcome of `body`.
  template <class Body>
  std::invoke_result_t<Body&> perform(CanonicalKeychainStorage storage, Body&& body) const {
    std::lock_guard lock(nativeLock());
    if (storage != CanonicalKeychainStorage::kLegacy) return body();
    TOLV_TRY_ASSIGN(saved, beginLegacyInteraction());
    auto outcome = body();
    TOLV_TRY(endLegacyInteraction(saved));
    return outcome;
  }

  // One lock for the whole process, held around every keychain call sequence.
  // Recursive, so that a sequence may be made of other sequences.
  static std::recursive_mutex& nativeLock();

 private:
  // The interaction setting before the change.
  Result<bool, KeychainStoreError> beginLegacyInteraction() const;
  Result<void, KeychainStoreError> endLegacyInteraction(bool saved) const;

  CanonicalSecurityCalls calls_;
  bool allowLegacyAuthorizationUI_;
};

}  // namespace tolv::core
