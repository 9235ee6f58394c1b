#include "TolvCore/Account/keychain_store_error.h"

namespace tolv::core {

std::string_view rawValue(KeychainKey key) {
  switch (key) {
    case KeychainKey::kAccountToken:
      return "account-token";
  }
  return "account-token";
}

std::optional<KeychainKey> keychainKey(std::string_view raw) {
  for (const auto key : kAllKeychainKeys) {
    if (rawValue(key) == raw) return key;
  }
  return std::nullopt;
}

std::string KeychainStoreError::description() const {
  std::string text = "TolvType Keychain " + operation;
  if (key) text += " [" + std::string(rawValue(*key)) + "]";
  return text + " failed (OSStatus " + std::to_string(status) + ")";
}

std::string describe(const KeychainError& error) {
  if (const auto* storeError = std::get_if<KeychainStoreError>(&error)) return storeError->description();
  return std::get<std::error_code>(error).message();
}

}  // namespace tolv::core
