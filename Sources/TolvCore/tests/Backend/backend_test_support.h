#pragma once

#include <atomic>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Account/account_session_store.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/tests/loopback_server.h"

namespace tolv::core::testing {

// A bearer token of `accountId`, expiring at `expiresAt` when given; `salt`
// tells apart two tokens of the same account.
std::string accountToken(std::int64_t accountId, std::optional<double> expiresAt = std::nullopt,
                         std::string_view salt = "");

// One process's account session over a token held in memory. The store's
// reads are queued and run only when a test asks, so a fresh session stays
// loading until it signs in, out or loads.
class MemorySession {
 public:
  MemorySession();

  // Runs the queued reads.
  void load();
  AccountSessionIdentity signIn(const std::string& token);
  void signOut();
  // The token as stored, for the writes the store made itself.
  std::optional<std::string> storedToken() const;

  std::shared_ptr<AccountSessionStore> store;
  // The keychain refuses to store a token.
  std::atomic<bool> failWrites = false;

 private:
  mutable std::mutex lock_;  // guards the fields below
  std::optional<std::string> stored_;
  std::vector<std::function<void()>> queue_;
};

// Calls reported to the runtime-issue reporter.
struct Reported {
  std::string path;
  int status = 0;
  bool cancelled = false;
  bool operator==(const Reported&) const = default;
};

// A backend client of the tests: the server's base address, the given
// session store (or a token provider that yields none), an offline switch of
// its own and a recorder of the reported calls.
struct LoopbackClient {
  explicit LoopbackClient(LoopbackServer& server, std::shared_ptr<AccountSessionStore> store = nullptr,
                          std::shared_ptr<BackendHttpSession> session = nullptr);

  std::vector<Reported> reported() const;
  // The base URL of the following requests.
  void setBase(std::string base);

  std::atomic<bool> offline = false;
  std::shared_ptr<BackendClient> client;

 private:
  mutable std::mutex lock_;  // guards base_ and reported_
  std::string base_;
  std::vector<Reported> reported_;
};

}  // namespace tolv::core::testing
