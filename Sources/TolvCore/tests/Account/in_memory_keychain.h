#pragma once

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "TolvCore/Account/canonical_security_calls.h"

namespace tolv::core::testing {

// Both keychains in memory, behind the same calls the real keychain answers:
// the unit tests' stand-in for the Secret Service, with a legacy keychain that
// can hold items and a hook that fails any call.
class InMemoryKeychain {
 public:
  enum class Call { kCopy, kAdd, kUpdate, kRemove, kGetInteraction, kSetInteraction };
  // A failure for the call, or nothing to let it through. Storage and record
  // are empty for the interaction calls.
  using Fault = std::function<std::optional<KeychainStatus>(Call, CanonicalKeychainStorage,
                                                            const CanonicalKeychainRecord&)>;

  CanonicalSecurityCalls calls();

  std::optional<std::string> item(CanonicalKeychainStorage storage,
                                  const CanonicalKeychainRecord& record) const;
  void put(CanonicalKeychainStorage storage, const CanonicalKeychainRecord& record, std::string data);
  void erase(CanonicalKeychainStorage storage, const CanonicalKeychainRecord& record);
  // Every call that reached the keychain, as "<call> <storage> <account>".
  std::vector<std::string> journal;
  // Items written by add or update, in order: "<storage> <account>=<data>".
  std::vector<std::string> writes;
  bool interactionAllowed = true;
  Fault fault;
  // Changes what add and update store, as a keychain that loses writes would.
  std::function<std::string(std::string)> tamper;

 private:
  using Address = std::tuple<CanonicalKeychainStorage, std::string, std::string>;
  std::optional<KeychainStatus> injected(Call call, CanonicalKeychainStorage storage,
                                         const CanonicalKeychainRecord& record);
  void note(std::string_view call, CanonicalKeychainStorage storage, const CanonicalKeychainRecord& record);

  std::map<Address, std::string> items_;
};

}  // namespace tolv::core::testing
