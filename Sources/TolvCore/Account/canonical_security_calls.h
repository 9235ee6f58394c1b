#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Account/keychain_status.h"

namespace tolv::platform {
class SecretService;
}

namespace tolv::core {

// Where an item lives: the keychain the store keeps its secrets in, or the
// older keychain it only reads from and cleans up after moving a secret over.
enum class CanonicalKeychainStorage { kCanonical, kLegacy };

// "canonical-" or "legacy-": how the store's errors name the keychain.
std::string_view operationPrefix(CanonicalKeychainStorage storage);

// The two attributes that identify one secret item.
struct CanonicalKeychainRecord {
  std::string service;
  std::string account;
  bool operator==(const CanonicalKeychainRecord&) const = default;
};

// The keychain calls the store's backend makes, each answering with a status.
// The backend never calls `add` or `update` for the legacy keychain.
struct CanonicalSecurityCalls {
  // Reads an item's data; success with no data means the item held none.
  std::function<KeychainStatus(const CanonicalKeychainRecord&, CanonicalKeychainStorage,
                               std::optional<std::string>& data)>
      copy;
  // Creates an item; kDuplicateItem when it exists.
  std::function<KeychainStatus(const CanonicalKeychainRecord&, CanonicalKeychainStorage,
                               std::string_view data)>
      add;
  // Replaces an item's data; kItemNotFound when there is no such item.
  std::function<KeychainStatus(const CanonicalKeychainRecord&, CanonicalKeychainStorage,
                               std::string_view data)>
      update;
  // Deletes an item; kItemNotFound when there was none.
  std::function<KeychainStatus(const CanonicalKeychainRecord&, CanonicalKeychainStorage)> remove;
  // The process-wide setting whether the legacy keychain may ask the user.
  std::function<KeychainStatus(bool& allowed)> getInteraction;
  std::function<KeychainStatus(bool allowed)> setInteraction;

  // The calls of this system. The canonical keychain is the Secret Service.
  // No older keychain ever held the program's secrets here, so the legacy
  // keychain holds no item and never asks the user anything.
  static CanonicalSecurityCalls secretService(platform::SecretService& service);
};

}  // namespace tolv::core
