#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <variant>

namespace tolv::core {

// A secret the keychain store keeps.
enum class KeychainKey { kAccountToken };

inline constexpr std::array<KeychainKey, 1> kAllKeychainKeys = {KeychainKey::kAccountToken};

// "account-token".
std::string_view rawValue(KeychainKey key);
std::optional<KeychainKey> keychainKey(std::string_view rawValue);

// A failed keychain call or a failed check of the keychain store.
struct KeychainStoreError {
  // The keychain's status code, or the fixed code of the store's check.
  std::int32_t status = 0;
  // What failed, such as "canonical-read" or "write-readback".
  std::string operation;
  // Absent for failures of a keychain call itself.
  std::optional<KeychainKey> key;
  // The keychain's own words, empty when it gave none. Never holds a secret.
  std::string systemMessage;

  // "TolvType Keychain <operation> [<key>] failed (OSStatus <status>)".
  std::string description() const;
  bool operator==(const KeychainStoreError&) const = default;
};

// What a keychain store operation fails with: the store's error, or the error
// of the file system around its lock file.
using KeychainError = std::variant<KeychainStoreError, std::error_code>;

// The store error's description, or the file system's message.
std::string describe(const KeychainError& error);

}  // namespace tolv::core
