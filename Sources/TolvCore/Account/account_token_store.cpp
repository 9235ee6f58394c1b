#include "TolvCore/Account/account_token_store.h"

#include "Platform/Files/folders.h"
#include "Platform/Notifications/distributed_notification_center.h"
#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Base/utf8_validation.h"
#include "TolvCore/Foundation/log.h"

namespace tolv::core {
namespace {

using Key = MacDataProtectionKeychainStore::Key;

// The keychain's reason, never the token: an error's operation and status,
// or the file system's message.
void logKeychainFailure(std::string_view what, const KeychainError& error) {
  Log::warn(Log::Category::net, std::string(what) + "：" + describe(error));
}

bool removeKeychain() {
  const auto removed = MacDataProtectionKeychainStore::shared().remove(Key::kAccountToken);
  if (!removed) logKeychainFailure("删除密钥环中的账号令牌失败", removed.error());
  return removed.ok();
}

const std::shared_ptr<AccountSessionChangeCoordinator>& coordinator() {
  static const auto shared = std::make_shared<AccountSessionChangeCoordinator>(
      platform::Folders::applicationSupport() / "account-session");
  return shared;
}

// Every sign-in records a revision before the token reaches the Secret
// Service, so without one no token of this user was ever stored there. Not
// asking it then matters: the keychain store's first access records its
// migration step, and a desktop without a keyring would ask a user who never
// signed in to create one. A revision that cannot be read counts as one.
bool mayHoldToken() {
  const auto marker = coordinator()->marker();
  return !marker || *marker != AccountSessionChangeCoordinator::kInitialMarker;
}

}  // namespace

const std::shared_ptr<AccountSessionStore>& AccountTokenStore::storage() {
  static const auto store = AccountSessionStore::make(
      []() -> Result<std::optional<std::string>, AiError> {
        if (!mayHoldToken()) return std::optional<std::string>();
        return readKeychain();
      },
      [](const std::string& token) { return writeKeychain(token); }, [] { return removeKeychain(); },
      coordinator(),
      [] { platform::NotificationCenter::local().post(std::string(didChangeNotification), nullptr); },
      [](const std::string& marker) {
        if (!AccountSessionInvalidationObserver::post(platform::DistributedNotificationCenter::shared(),
                                                      marker)) {
          Log::warn(Log::Category::ipc, "账号会话变更通知未能发出");
        }
      });
  return store;
}

void AccountTokenStore::installObserver() {
  static const AccountSessionInvalidationObserver observer(storage(),
                                                           platform::DistributedNotificationCenter::shared());
}

AccountSessionState AccountTokenStore::snapshot() { return storage()->state(); }

AccountSessionState AccountTokenStore::state() {
  startLoading();
  return storage()->state();
}

void AccountTokenStore::startLoading() {
  installObserver();
  storage()->startLoading();
}

void AccountTokenStore::retryReadIfFailed() {
  installObserver();
  storage()->retryReadIfFailed();
}

Result<std::optional<std::string>, AiError> AccountTokenStore::requestToken() {
  return state().requestToken();
}

std::optional<std::string> AccountTokenStore::load() {
  if (const auto session = sessionIdentity()) return session->token();
  return std::nullopt;
}

std::optional<AccountSessionIdentity> AccountTokenStore::sessionIdentity() {
  const auto current = snapshot();
  if (const auto* session = current.identity()) return *session;
  return std::nullopt;
}

bool AccountTokenStore::isLoggedIn() { return snapshot().kind() == AccountSessionState::Kind::kSignedIn; }

bool AccountTokenStore::save(std::string_view token) {
  installObserver();
  if (token.empty()) return false;
  return storage()->mutate(std::nullopt, std::string(token));
}

bool AccountTokenStore::clear() {
  installObserver();
  // Nothing to sign out of, and nothing to ask the Secret Service.
  if (!mayHoldToken()) return true;
  return storage()->mutate(std::nullopt, std::nullopt);
}

bool AccountTokenStore::clear(const AccountSessionIdentity& identity) {
  installObserver();
  return storage()->mutate(identity, std::nullopt);
}

bool AccountTokenStore::invalidateCloudCredential(const AccountSessionIdentity& identity) {
  installObserver();
  return storage()->invalidateCloudCredential(identity);
}

Result<std::optional<std::string>, AiError> AccountTokenStore::readKeychain() {
  auto stored = MacDataProtectionKeychainStore::shared().read(Key::kAccountToken);
  if (!stored) {
    const auto& error = stored.error();
    logKeychainFailure("读取密钥环中的账号令牌失败", error);
    if (const auto* storeError = std::get_if<KeychainStoreError>(&error)) {
      // The keychain store's own check of the stored bytes: no readable token.
      if (storeError->operation == "invalid-value") return AiError::parse();
      return accountSessionFailure(storeError->systemMessage.empty()
                                       ? "OSStatus " + std::to_string(storeError->status)
                                       : storeError->systemMessage);
    }
    return accountSessionFailure(std::get<std::error_code>(error).message());
  }
  auto token = std::move(stored).value();
  if (token && (token->empty() || !isValidUtf8(*token))) return AiError::parse();
  return token;
}

bool AccountTokenStore::writeKeychain(std::string_view token) {
  const auto written = MacDataProtectionKeychainStore::shared().write(token, Key::kAccountToken);
  if (!written) logKeychainFailure("账号令牌写入密钥环失败", written.error());
  return written.ok();
}

}  // namespace tolv::core
