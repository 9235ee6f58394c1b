#include "TolvCore/Account/account_token_store.h"

#include "Platform/distributed_notification_center.h"
#include "Platform/folders.h"
#include "Platform/notification_center.h"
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
  if (!removed) logKeychainFailure("删除钥匙串中的账号令牌失败", removed.error());
  return removed.ok();
}

}  // namespace

const std::shared_ptr<AccountSessionStore>& AccountTokenStore::storage() {
  static const auto store = AccountSessionStore::make(
      [] { return readKeychain(); }, [](const std::string& token) { return writeKeychain(token); },
      [] { return removeKeychain(); },
      std::make_shared<AccountSessionChangeCoordinator>(platform::Folders::applicationSupport() /
                                                        "account-session"),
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
    logKeychainFailure("读取钥匙串中的账号令牌失败", error);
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
  if (!written) logKeychainFailure("账号令牌写入钥匙串失败", written.error());
  return written.ok();
}

}  // namespace tolv::core
