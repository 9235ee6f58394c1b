#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <system_error>
#include <type_traits>

#include "TolvCore/Account/account_session_change_coordinator.h"
#include "TolvCore/Account/account_session_invalidation_observer.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"

namespace tolv::core {

// One process's view of the account session: the state in memory, filled by
// an asynchronous read of the bearer token, changed by sign-in, sign-out and
// invalidation, and kept in step with the other processes that share the
// keychain item and the account-session folder. Every change is made inside
// the exclusive gate and recorded as a new revision marker before the keychain
// is touched, so that another process sees it must read again.
//
// Locks, in this order: `mutation_` (changes within the process), the gate,
// `lock_` (the fields). `lock_` is never held across a file, keychain or
// notification call, except while an invalidation writes the revision file.
// `changed` and `broadcast` run after every lock is released, on the thread
// that finished the change (a work-queue thread after a read).
class AccountSessionStore : public AccountSessionChangeReceiver,
                            public std::enable_shared_from_this<AccountSessionStore> {
 public:
  // Reads the stored token (absent: none stored).
  using Read = std::function<Result<std::optional<std::string>, AiError>()>;
  // Stores a token; true on success.
  using Write = std::function<bool(const std::string& token)>;
  // Deletes the stored token; true on success.
  using Remove = std::function<bool()>;
  // Runs a task asynchronously; reads and external changes run there.
  using Execute = std::function<void(std::function<void()>)>;
  // Tells this process that the state changed.
  using Changed = std::function<void()>;
  // Tells the other processes that a new marker was written.
  using Broadcast = std::function<void(const std::string& marker)>;

  // Only through make(), which shares the store with its queued work.
  struct Passkey {
   private:
    Passkey() = default;
    friend class AccountSessionStore;
  };
  AccountSessionStore(Passkey, Read read, Write write, Remove remove,
                      std::shared_ptr<AccountSessionChangeCoordinator> coordinator, Execute execute,
                      Changed changed, Broadcast broadcast);

  static std::shared_ptr<AccountSessionStore> make(
      Read read, Write write, Remove remove, std::shared_ptr<AccountSessionChangeCoordinator> coordinator,
      Changed changed, Broadcast broadcast, Execute execute = globalQueue());
  // Runs tasks on the process's shared pool of worker threads.
  static Execute globalQueue();

  AccountSessionStore(const AccountSessionStore&) = delete;
  AccountSessionStore& operator=(const AccountSessionStore&) = delete;

  // The getters take `lock_` only and never wait for a file or the keychain.
  AccountSessionState state() const;
  // State, generation and cached marker taken together.
  AccountSessionSnapshot snapshot() const;

  // Starts the first, or the next due, read; returns at once.
  void startLoading();
  // When the state is failed, forgets it and reads again.
  void retryReadIfFailed();

  // Whether the snapshot is still exactly the store's state and agrees with
  // the revision file. When the file has moved on, a re-read is scheduled.
  bool matches(const AccountSessionSnapshot& snapshot);
  // Whether `identity` is the current signed-in identity and agrees with the
  // revision file.
  bool isCurrent(const AccountSessionIdentity& identity);

  // Runs `operation` (which returns a Result with an AiError) only while the
  // snapshot is current, holding `mutation_` and the exclusive gate for its
  // whole run; otherwise fails with "common.cancelled" without running it.
  // Gate and file errors and the operation's own error pass through. The
  // operation must not call back into the store's changes or take the gate.
  template <class Operation>
  std::invoke_result_t<Operation&> withCurrentSnapshot(const AccountSessionSnapshot& snapshot,
                                                       Operation&& operation) {
    using Outcome = std::invoke_result_t<Operation&>;
    std::optional<std::string> observed;
    auto outcome = [&]() -> Outcome {
      std::lock_guard mutation(mutation_);
      return coordinator_->withGate(true, [&]() -> Outcome {
        TOLV_TRY_ASSIGN(current, coordinator_->markerInsideGate());
        if (!snapshotIsCurrent(snapshot, current, observed)) return AiError::cancelled();
        return operation();
      });
    }();
    if (observed) receiveExternalChange(*observed);
    return outcome;
  }

  // Records that the service rejected the token of `identity`, when that is
  // the current identity: the token stays stored but is no longer handed out,
  // here at once and in the other processes after their next read. True when
  // the rejection is (or already was) recorded.
  bool invalidateCloudCredential(const AccountSessionIdentity& identity);

  // Stores `token`, or deletes the stored token when none is given. With an
  // `expected` identity only while that identity is still current; a view
  // made stale by another process is then read again. False when nothing was
  // stored or deleted. For the token facade and the account service.
  bool mutate(const std::optional<AccountSessionIdentity>& expected, const std::optional<std::string>& token);

  // Reacts to a marker another process announced: reads again when the
  // revision file holds it and this process has neither written nor is
  // already reading towards it. Runs on the work queue.
  void receiveExternalChange(const std::string& marker) override;
  void execute(std::function<void()> task) override;

  // The session error of any failure: an AiError unchanged; anything else
  // "account.session.failed" with ": " and its description.
  static AiError readError(const AiError& error);
  static AiError readError(const std::error_code& error);

 private:
  // A read in flight; compared by identity, never by value.
  struct ReadRequest {
    std::uint64_t generation;
  };

  void resolve(const std::shared_ptr<ReadRequest>& request);
  void applyExternalChange(const std::string& marker);
  // Under `lock_`: the state a stored token gives at the current generation.
  AccountSessionState stateForTokenLocked(const std::optional<std::string>& token, bool invalidated) const;
  // Under `lock_`: the next generation, with a re-read towards `marker`.
  void expectReadLocked(const std::string& marker);
  // Whether the snapshot is current against the file's `current` marker;
  // notes `current` as observed when this process has not cached it.
  bool snapshotIsCurrent(const AccountSessionSnapshot& snapshot, const std::string& current,
                         std::optional<std::string>& observed);
  bool isCurrentLocked(const AccountSessionSnapshot& snapshot, const std::string& current) const;

  const Read read_;
  const Write write_;
  const Remove remove_;
  const std::shared_ptr<AccountSessionChangeCoordinator> coordinator_;
  const Execute execute_;
  const Changed changed_;
  const Broadcast broadcast_;

  std::mutex mutation_;
  mutable std::mutex lock_;  // guards the fields below
  std::uint64_t generation_ = 0;
  AccountSessionState value_ = AccountSessionState::loading();
  std::optional<std::string> cachedMarker_;
  std::optional<std::string> desiredMarker_;
  bool started_ = false;
  bool needsRead_ = true;
  std::shared_ptr<ReadRequest> pending_;
};

}  // namespace tolv::core
