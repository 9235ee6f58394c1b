#include "TolvCore/Account/canonical_security_calls.h"

#include <atomic>

#include "Platform/Desktop/secret_service.h"

namespace tolv::core {
namespace {

using platform::SecretService;

KeychainStatus statusOf(const SecretService::Reply& reply) {
  switch (reply.outcome) {
    case SecretService::Outcome::kSuccess:
      return {};
    case SecretService::Outcome::kNotFound:
      return {KeychainStatus::kItemNotFound, reply.message};
    case SecretService::Outcome::kDenied:
      return {KeychainStatus::kAuthFailed, reply.message};
    case SecretService::Outcome::kUnavailable:
      return {KeychainStatus::kNotAvailable, reply.message};
    case SecretService::Outcome::kFailed:
      break;
  }
  return {KeychainStatus::kInternalComponent, reply.message};
}

bool isLegacy(CanonicalKeychainStorage storage) { return storage == CanonicalKeychainStorage::kLegacy; }

}  // namespace

std::string_view operationPrefix(CanonicalKeychainStorage storage) {
  return isLegacy(storage) ? "legacy-" : "canonical-";
}

CanonicalSecurityCalls CanonicalSecurityCalls::secretService(SecretService& service) {
  // The Secret Service has no process-wide prompt switch; this stands in for
  // it so that the backend's save-and-restore of the setting still holds.
  static std::atomic<bool> interactionAllowed = true;
  CanonicalSecurityCalls calls;
  calls.copy = [&service](const CanonicalKeychainRecord& record, CanonicalKeychainStorage storage,
                          std::optional<std::string>& data) -> KeychainStatus {
    if (isLegacy(storage)) return {KeychainStatus::kItemNotFound, {}};
    auto reply = service.read(record.service, record.account);
    if (reply.outcome == SecretService::Outcome::kSuccess) data = std::move(reply.data);
    return statusOf(reply);
  };
  // The Secret Service stores by replacing; creating and updating first look
  // whether the item is there. The store's lock keeps the program's own
  // processes from coming in between.
  calls.add = [&service](const CanonicalKeychainRecord& record, CanonicalKeychainStorage storage,
                         std::string_view data) -> KeychainStatus {
    if (isLegacy(storage)) return {KeychainStatus::kParam, {}};
    const auto existing = service.read(record.service, record.account);
    if (existing.outcome == SecretService::Outcome::kSuccess) return {KeychainStatus::kDuplicateItem, {}};
    if (existing.outcome != SecretService::Outcome::kNotFound) return statusOf(existing);
    return statusOf(service.write(record.service, record.account, data));
  };
  calls.update = [&service](const CanonicalKeychainRecord& record, CanonicalKeychainStorage storage,
                            std::string_view data) -> KeychainStatus {
    if (isLegacy(storage)) return {KeychainStatus::kParam, {}};
    const auto existing = service.read(record.service, record.account);
    if (existing.outcome != SecretService::Outcome::kSuccess) return statusOf(existing);
    return statusOf(service.write(record.service, record.account, data));
  };
  calls.remove = [&service](const CanonicalKeychainRecord& record,
                            CanonicalKeychainStorage storage) -> KeychainStatus {
    if (isLegacy(storage)) return {KeychainStatus::kItemNotFound, {}};
    return statusOf(service.remove(record.service, record.account));
  };
  calls.getInteraction = [](bool& allowed) -> KeychainStatus {
    allowed = interactionAllowed.load();
    return {};
  };
  calls.setInteraction = [](bool allowed) -> KeychainStatus {
    interactionAllowed.store(allowed);
    return {};
  };
  return calls;
}

}  // namespace tolv::core
