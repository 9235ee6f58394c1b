/*
 * Answers the keychain calls from a map. An item call first adds its journal line, then asks the
 * fault hook, and only then looks at the map, so an injected failure changes no item yet still
 * shows in the journal. item(), put() and erase() go straight to the map, past journal and hook,
 * for a test to prepare or inspect items. The functions returned by calls() point back to this
 * object, which must outlive them.
 */
#include "TolvCore/tests/Account/in_memory_keychain.h"

namespace tolv::core::testing {
namespace {

std::string storageName(CanonicalKeychainStorage storage) {
  return storage == CanonicalKeychainStorage::kCanonical ? "canonical" : "legacy";
}

}  // namespace

std::optional<std::string> InMemoryKeychain::item(CanonicalKeychainStorage storage,
                                                  const CanonicalKeychainRecord& record) const {
  const auto it = items_.find({storage, record.service, record.account});
  if (it == items_.end()) return std::nullopt;
  return it->second;
}

void InMemoryKeychain::put(CanonicalKeychainStorage storage, const CanonicalKeychainRecord& record,
                           std::string data) {
  // Overwrites without asking; refusing a duplicate or a missing item is left to the add and
  // update calls.
  items_[{storage, record.service, record.account}] = std::move(data);
}

void InMemoryKeychain::erase(CanonicalKeychainStorage storage, const CanonicalKeychainRecord& record) {
  items_.erase({storage, record.service, record.account});
}

std::optional<KeychainStatus> InMemoryKeychain::injected(Call call, CanonicalKeychainStorage storage,
                                                         const CanonicalKeychainRecord& record) {
  if (!fault) return std::nullopt;
  return fault(call, storage, record);
}

void InMemoryKeychain::note(std::string_view call, CanonicalKeychainStorage storage,
                            const CanonicalKeychainRecord& record) {
  // The service is left out, so records that share an account and a storage look alike in the
  // journal, although the map keeps them apart.
  journal.push_back(std::string(call) + " " + storageName(storage) + " " + record.account);
}

CanonicalSecurityCalls InMemoryKeychain::calls() {
  CanonicalSecurityCalls calls;
  calls.copy = [this](const CanonicalKeychainRecord& record, CanonicalKeychainStorage storage,
                      std::optional<std::string>& data) -> KeychainStatus {
    note("copy", storage, record);
    if (auto status = injected(Call::kCopy, storage, record)) return *status;
    // Assigned even when nothing is found, which clears an earlier value of the caller's. An
    // injected failure returns before this and leaves `data` as it was.
    data = item(storage, record);
    if (!data) return {KeychainStatus::kItemNotFound, {}};
    return {};
  };
  calls.add = [this](const CanonicalKeychainRecord& record, CanonicalKeychainStorage storage,
                     std::string_view data) -> KeychainStatus {
    note("add", storage, record);
    if (auto status = injected(Call::kAdd, storage, record)) return *status;
    if (item(storage, record)) return {KeychainStatus::kDuplicateItem, {}};
    // Only the stored value passes through `tamper`; `writes` records what the caller handed in.
    // With a hook that returns "x", adding "abc" stores "x" and logs "abc", and a read-back shows
    // the difference.
    put(storage, record, tamper ? tamper(std::string(data)) : std::string(data));
    writes.push_back(storageName(storage) + " " + record.account + "=" + std::string(data));
    return {};
  };
  calls.update = [this](const CanonicalKeychainRecord& record, CanonicalKeychainStorage storage,
                        std::string_view data) -> KeychainStatus {
    note("update", storage, record);
    if (auto status = injected(Call::kUpdate, storage, record)) return *status;
    if (!item(storage, record)) return {KeychainStatus::kItemNotFound, {}};
    put(storage, record, tamper ? tamper(std::string(data)) : std::string(data));
    writes.push_back(storageName(storage) + " " + record.account + "=" + std::string(data));
    return {};
  };
  calls.remove = [this](const CanonicalKeychainRecord& record,
                        CanonicalKeychainStorage storage) -> KeychainStatus {
    note("delete", storage, record);
    if (auto status = injected(Call::kRemove, storage, record)) return *status;
    if (!item(storage, record)) return {KeychainStatus::kItemNotFound, {}};
    erase(storage, record);
    return {};
  };
  calls.getInteraction = [this](bool& allowed) -> KeychainStatus {
    // Asking for the setting leaves no journal line, unlike changing it. The storage and the empty
    // record only fill the hook's parameters.
    if (auto status = injected(Call::kGetInteraction, CanonicalKeychainStorage::kLegacy, {})) return *status;
    allowed = interactionAllowed;
    return {};
  };
  calls.setInteraction = [this](bool allowed) -> KeychainStatus {
    // Noted before the hook is asked, so an attempt that fails is in the journal while
    // `interactionAllowed` keeps its value.
    journal.push_back(std::string("interaction ") + (allowed ? "on" : "off"));
    if (auto status = injected(Call::kSetInteraction, CanonicalKeychainStorage::kLegacy, {})) return *status;
    interactionAllowed = allowed;
    return {};
  };
  return calls;
}

}  // namespace tolv::core::testing
