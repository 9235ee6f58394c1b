/*
 * Supplies the account session and the service client that the backend tests run on, with memory
 * in place of a keychain. MemorySession gives a real session store callbacks over one locked
 * string and a task queue, which load() drains on the caller's thread. LoopbackClient gives a real
 * client callbacks that read its base address and offline switch at each call. These callbacks
 * capture `this`, so both objects must outlive any use of them.
 */
#include "TolvCore/tests/Backend/backend_test_support.h"

#include <gtest/gtest.h>
#include <QUuid>
#include <nlohmann/json.hpp>

#include "TolvCore/Account/account_session_change_coordinator.h"
#include "TolvCore/tests/Account/account_test_support.h"

namespace tolv::core::testing {

std::string accountToken(std::int64_t accountId, std::optional<double> expiresAt, std::string_view salt) {
  nlohmann::json payload{{"user_id", accountId}, {"salt", salt}};
  // Without an expiry the "exp" member is left out altogether, not written as null.
  if (expiresAt) payload["exp"] = *expiresAt;
  return jwt(payload.dump());
}

MemorySession::MemorySession() {
  // A new random folder name for each object keeps the coordinators of separate sessions apart.
  const auto folder =
      testFolder("account-session-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
  store = AccountSessionStore::make(
      [this]() -> Result<std::optional<std::string>, AiError> {
        std::lock_guard guard(lock_);
        return stored_;
      },
      [this](const std::string& token) {
        // Returns before touching `stored_`, so a refused write leaves the earlier token in place.
        if (failWrites) return false;
        std::lock_guard guard(lock_);
        stored_ = token;
        return true;
      },
      [this] {
        std::lock_guard guard(lock_);
        stored_.reset();
        return true;
      },
      std::make_shared<AccountSessionChangeCoordinator>(folder), [] {}, [](const std::string&) {},
      [this](std::function<void()> task) {
        std::lock_guard guard(lock_);
        queue_.push_back(std::move(task));
      });
}

void MemorySession::load() {
  store->startLoading();
  for (;;) {
    std::vector<std::function<void()>> tasks;
    {
      std::lock_guard guard(lock_);
      // The tasks are taken out under the lock but run without it, because the store's read
      // callback takes the same non-recursive mutex. The loop goes round again for tasks that
      // those tasks queued.
      tasks.swap(queue_);
    }
    if (tasks.empty()) return;
    for (auto& task : tasks) task();
  }
}

AccountSessionIdentity MemorySession::signIn(const std::string& token) {
  EXPECT_TRUE(store->mutate(std::nullopt, token));
  // Kept in a local because identity() gives a pointer, which is read after the call.
  const auto state = store->state();
  EXPECT_NE(state.identity(), nullptr);
  return *state.identity();
}

void MemorySession::signOut() { EXPECT_TRUE(store->mutate(std::nullopt, std::nullopt)); }

std::optional<std::string> MemorySession::storedToken() const {
  std::lock_guard guard(lock_);
  return stored_;
}

LoopbackClient::LoopbackClient(LoopbackServer& server, std::shared_ptr<AccountSessionStore> store,
                               std::shared_ptr<BackendHttpSession> session)
    : base_(server.baseAddress()) {
  BackendClient::Configuration configuration;
  configuration.session = std::move(session);
  configuration.baseURL = [this] {
    std::lock_guard guard(lock_);
    return base_;
  };
  if (store) {
    configuration.accountSessions = std::move(store);
  } else {
    configuration.token = []() -> Result<std::optional<std::string>, AiError> {
      // A success holding no token, which is different from a failed read.
      return std::optional<std::string>();
    };
  }
  configuration.report = [this](std::optional<std::string_view> path, int status, bool cancelled) {
    std::lock_guard guard(lock_);
    reported_.push_back({std::string(path.value_or("")), status, cancelled});
  };
  client = BackendClient::make(std::move(configuration));
  client->setOfflineGate([this] { return offline.load(); });
}

std::vector<Reported> LoopbackClient::reported() const {
  std::lock_guard guard(lock_);
  return reported_;
}

void LoopbackClient::setBase(std::string base) {
  std::lock_guard guard(lock_);
  base_ = std::move(base);
}

}  // namespace tolv::core::testing
