#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Account/account_session_invalidation_observer.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Account/account_session_store.h"
#include "TolvCore/Account/mac_data_protection_keychain_store.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

// The process's one account session store and what the rest of the program
// calls: views read the state, the program starts loading at start-up, the
// device management clears a revoked session. The store reads and writes the
// token in the keychain (never asked before the first sign-in), keeps its gate in "account-session" of the
// application-support folder, posts `didChangeNotification` on the local
// centre after every change, and tells the other processes over the session
// bus. The calls that install the observer make this process listen for the
// other processes' changes.
class AccountTokenStore {
 public:
  static constexpr std::string_view service = MacDataProtectionKeychainStore::kAccountTokenService;
  static constexpr std::string_view account = MacDataProtectionKeychainStore::kAccountTokenAccount;
  static constexpr std::string_view didChangeNotification =
      "cn.sarvelun.inputmethod.TolvType.accountDidChange";

  // Made on first use.
  static const std::shared_ptr<AccountSessionStore>& storage();

  // The state as it is, without starting a read.
  static AccountSessionState snapshot();
  // The state after starting the first read when it is due; may be loading.
  static AccountSessionState state();
  static void startLoading();
  static void retryReadIfFailed();
  // The state's request token (starts loading first).
  static Result<std::optional<std::string>, AiError> requestToken();
  // The signed-in token, even when expired or invalidated.
  static std::optional<std::string> load();
  static std::optional<AccountSessionIdentity> sessionIdentity();
  static bool isLoggedIn();

  // Stores the token of a new sign-in; false at once for an empty token.
  static bool save(std::string_view token);
  // Signs out.
  static bool clear();
  // Signs out only while `identity` is the current session.
  static bool clear(const AccountSessionIdentity& identity);
  static bool invalidateCloudCredential(const AccountSessionIdentity& identity);

  // The stored token through the keychain store; a token that is empty or
  // not UTF-8 fails with "ai.err.parse", a keychain failure with
  // "account.session.failed" and the keychain's reason.
  static Result<std::optional<std::string>, AiError> readKeychain();
  static bool writeKeychain(std::string_view token);

  AccountTokenStore() = delete;

 private:
  static constexpr std::string_view distributedName = AccountSessionInvalidationObserver::kNotificationName;

  static void installObserver();
};

}  // namespace tolv::core
