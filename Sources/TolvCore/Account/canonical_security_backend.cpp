#include "TolvCore/Account/canonical_security_backend.h"

namespace tolv::core {
namespace {

KeychainStoreError statusError(std::string operation, const KeychainStatus& status) {
  return {status.code, std::move(operation), std::nullopt, status.message};
}

KeychainStoreError callError(CanonicalKeychainStorage storage, std::string_view call,
                             const KeychainStatus& status) {
  return statusError(std::string(operationPrefix(storage)) + std::string(call), status);
}

}  // namespace

CanonicalSecurityBackend::CanonicalSecurityBackend(CanonicalSecurityCalls calls,
                                                   bool allowLegacyAuthorizationUI)
    : calls_(std::move(calls)), allowLegacyAuthorizationUI_(allowLegacyAuthorizationUI) {}

std::recursive_mutex& CanonicalSecurityBackend::nativeLock() {
  static std::recursive_mutex lock;
  return lock;
}

Result<std::optional<std::string>, KeychainStoreError> CanonicalSecurityBackend::read(
    const CanonicalKeychainRecord& record, CanonicalKeychainStorage storage) const {
  std::optional<std::string> data;
  const auto status = calls_.copy(record, storage, data);
  if (status.code == KeychainStatus::kItemNotFound) return std::optional<std::string>();
  if (!status.succeeded()) return callError(storage, "read", status);
  if (!data) return callError(storage, "read-result", {KeychainStatus::kDecode, {}});
  return data;
}

Result<bool, KeychainStoreError> CanonicalSecurityBackend::insert(std::string_view data,
                                                                  const CanonicalKeychainRecord& record,
                                                                  CanonicalKeychainStorage storage) const {
  if (storage == CanonicalKeychainStorage::kLegacy)
    return statusError("legacy-insert-forbidden", {KeychainStatus::kParam, {}});
  std::lock_guard lock(nativeLock());
  const auto status = calls_.add(record, storage, data);
  if (status.succeeded()) return true;
  if (status.code == KeychainStatus::kDuplicateItem) return false;
  return callError(storage, "insert", status);
}

Result<bool, KeychainStoreError> CanonicalSecurityBackend::update(std::string_view data,
                                                                  const CanonicalKeychainRecord& record,
                                                                  CanonicalKeychainStorage storage) const {
  if (storage == CanonicalKeychainStorage::kLegacy)
    return statusError("legacy-update-forbidden", {KeychainStatus::kParam, {}});
  std::lock_guard lock(nativeLock());
  const auto status = calls_.update(record, storage, data);
  if (status.succeeded()) return true;
  if (status.code == KeychainStatus::kItemNotFound) return false;
  return callError(storage, "update", status);
}

Result<void, KeychainStoreError> CanonicalSecurityBackend::remove(const CanonicalKeychainRecord& record,
                                                                  CanonicalKeychainStorage storage) const {
  const auto status = calls_.remove(record, storage);
  if (status.succeeded() || status.code == KeychainStatus::kItemNotFound) return {};
  return callError(storage, "delete", status);
}

Result<bool, KeychainStoreError> CanonicalSecurityBackend::beginLegacyInteraction() const {
  bool saved = true;
  if (const auto status = calls_.getInteraction(saved); !status.succeeded()) {
    return statusError("legacy-interaction-state", status);
  }
  if (const auto status = calls_.setInteraction(allowLegacyAuthorizationUI_); !status.succeeded()) {
    return statusError("legacy-interaction-policy", status);
  }
  return saved;
}

Result<void, KeychainStoreError> CanonicalSecurityBackend::endLegacyInteraction(bool saved) const {
  if (const auto status = calls_.setInteraction(saved); !status.succeeded()) {
    return statusError("legacy-interaction-restore", status);
  }
  return {};
}

}  // namespace tolv::core
