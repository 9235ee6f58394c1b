#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Sync/sync_contracts.h"

namespace tolv::core {

// What the settings window asks of the program's sync driver: its health,
// a fresh evaluation, and the account's devices. The driver posts
// `healthDidChangeNotification` to its notification centre whenever its
// health changes.
class SyncDriver {
 public:
  using Health = SyncContracts::Health;
  using Device = SyncContracts::Device;
  using Identity = AccountSessionIdentity;
  template <class T>
  using Result = core::Result<T, AiError>;

  struct PairingCode {
    std::string code;
    std::int64_t expiresIn = 0;  // seconds
    bool operator==(const PairingCode&) const = default;
  };

  static constexpr std::string_view healthDidChangeNotification =
      "cn.sarvelun.inputmethod.TolvType.syncHealthDidChange";

  virtual ~SyncDriver() = default;

  // The last accepted health reply; none while unknown or unavailable.
  virtual const std::optional<Health>& health() const = 0;
  // Stops when offline or signed out, else asks the service's health again
  // and starts what it offers.
  virtual void reevaluate() = 0;

  // Each takes the account the caller believes signed in and calls its
  // completion on the main queue; a refusal (that account is not the
  // signed-in one) comes at once, before the call returns.
  // Empty on any failure.
  virtual void refreshDevices(const Identity& account,
                              std::function<void(std::vector<Device>)> completion) = 0;
  virtual void renameDevice(std::string_view id, std::string_view name, const Identity& account,
                            std::function<void(Result<void>)> completion) = 0;
  virtual void revokeDevice(std::string_view id, const Identity& account,
                            std::function<void(Result<void>)> completion) = 0;
  virtual void pairingCode(const Identity& account, std::function<void(Result<PairingCode>)> completion) = 0;
};

}  // namespace tolv::core
