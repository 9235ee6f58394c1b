#include "TolvCore/Account/account_session_store.h"

#include <utility>

#include <QThreadPool>
#include <QUuid>

#include "TolvCore/Foundation/crypto_thread_state.h"
#include "TolvCore/Foundation/log.h"

namespace tolv::core {
namespace {

std::string newMarker() { return QUuid::createUuid().toString(QUuid::WithoutBraces).toUpper().toStdString(); }

}  // namespace

std::shared_ptr<AccountSessionStore> AccountSessionStore::make(
    Read read, Write write, Remove remove, std::shared_ptr<AccountSessionChangeCoordinator> coordinator,
    Changed changed, Broadcast broadcast, Execute execute) {
  return std::make_shared<AccountSessionStore>(Passkey{}, std::move(read), std::move(write),
                                               std::move(remove), std::move(coordinator), std::move(execute),
                                               std::move(changed), std::move(broadcast));
}

AccountSessionStore::Execute AccountSessionStore::globalQueue() {
  return [](std::function<void()> task) {
    QThreadPool::globalInstance()->start([task = std::move(task)] {
      task();
      // A session read checks the rejected token's digest there.
      endCryptoThreadState();
    });
  };
}

AccountSessionStore::AccountSessionStore(Passkey, Read read, Write write, Remove remove,
                                         std::shared_ptr<AccountSessionChangeCoordinator> coordinator,
                                         Execute execute, Changed changed, Broadcast broadcast)
    : read_(std::move(read)),
      write_(std::move(write)),
      remove_(std::move(remove)),
      coordinator_(std::move(coordinator)),
      execute_(std::move(execute)),
      changed_(std::move(changed)),
      broadcast_(std::move(broadcast)) {}

AccountSessionState AccountSessionStore::state() const {
  std::lock_guard lock(lock_);
  return value_;
}

AccountSessionSnapshot AccountSessionStore::snapshot() const {
  std::lock_guard lock(lock_);
  return {value_, generation_, cachedMarker_};
}

void AccountSessionStore::execute(std::function<void()> task) { execute_(std::move(task)); }

void AccountSessionStore::startLoading() {
  std::shared_ptr<ReadRequest> request;
  {
    std::lock_guard lock(lock_);
    started_ = true;
    if (!needsRead_ || pending_) return;
    request = std::make_shared<ReadRequest>(ReadRequest{generation_});
    pending_ = request;
    needsRead_ = false;
  }
  execute_([self = shared_from_this(), request] { self->resolve(request); });
}

void AccountSessionStore::retryReadIfFailed() {
  {
    std::lock_guard lock(lock_);
    if (value_.kind() != AccountSessionState::Kind::kFailed) return;
    ++generation_;
    value_ = AccountSessionState::loading();
    needsRead_ = true;
  }
  changed_();
  startLoading();
}

AccountSessionState AccountSessionStore::stateForTokenLocked(const std::optional<std::string>& token,
                                                             bool invalidated) const {
  if (!token) return AccountSessionState::signedOut();
  auto identity = AccountSessionIdentity::make(*token, generation_, invalidated);
  if (!identity) return AccountSessionState::failed(AiError::parse());
  return AccountSessionState::signedIn(std::move(*identity));
}

void AccountSessionStore::expectReadLocked(const std::string& marker) {
  ++generation_;
  desiredMarker_ = marker;
  value_ = AccountSessionState::loading();
  needsRead_ = true;
}

void AccountSessionStore::resolve(const std::shared_ptr<ReadRequest>& request) {
  struct Stored {
    std::optional<std::string> token;
    std::string marker;  // the marker before the keychain was read
  };
  // The keychain is read outside the gate (its store serialises itself), so a
  // change made meanwhile shows as a moved marker.
  auto stored = [this]() -> Result<Stored, AiError> {
    TOLV_TRY_ASSIGN(first, coordinator_->marker());
    TOLV_TRY_ASSIGN(token, read_());
    return Stored{std::move(token), std::move(first)};
  }();

  bool changed = false;
  bool failed = false;
  bool restart = false;
  const auto settled = coordinator_->withGate(false, [&]() -> Result<void, AiError> {
    TOLV_TRY_ASSIGN(second, coordinator_->markerInsideGate());
    bool invalidated = false;
    if (stored && stored->token) {
      TOLV_TRY_ASSIGN(recorded, coordinator_->cloudCredentialInvalidatedInsideGate(*stored->token));
      invalidated = recorded;
    }
    std::lock_guard lock(lock_);
    if (pending_ != request) return {};
    pending_.reset();
    if (request->generation == generation_) {
      if (!stored) {
        value_ = AccountSessionState::failed(readError(stored.error()));
      } else if (stored->marker == second) {
        cachedMarker_ = second;
        desiredMarker_.reset();
        value_ = stateForTokenLocked(stored->token, invalidated);
      } else {
        expectReadLocked(second);
      }
      changed = true;
      failed = value_.kind() == AccountSessionState::Kind::kFailed;
    }
    restart = started_ && needsRead_;
    return {};
  });
  if (!settled) {
    std::lock_guard lock(lock_);
    if (pending_ == request) {
      pending_.reset();
      if (request->generation == generation_) {
        value_ = AccountSessionState::failed(readError(settled.error()));
        changed = failed = true;
      }
      restart = started_ && needsRead_;
    }
  }
  if (failed) Log::warn(Log::Category::net, "账号会话读取失败");
  if (changed) changed_();
  if (restart) startLoading();
}

void AccountSessionStore::receiveExternalChange(const std::string& marker) {
  execute_([self = shared_from_this(), marker] { self->applyExternalChange(marker); });
}

void AccountSessionStore::applyExternalChange(const std::string& marker) {
  bool changed = false;
  bool restart = false;
  // A gate or file error drops the notice; the next comparison catches up.
  (void)coordinator_->withGate(false, [&]() -> Result<void, AiError> {
    TOLV_TRY_ASSIGN(current, coordinator_->markerInsideGate());
    // An outdated notice: a later one, or a later read, brings the newer state.
    if (current != marker) return {};
    std::lock_guard lock(lock_);
    if (cachedMarker_ == marker || desiredMarker_ == marker) return {};
    expectReadLocked(marker);
    changed = true;
    restart = started_;
    return {};
  });
  if (changed) {
    Log::debug(Log::Category::ipc, "账号会话已在另一进程中变更，重新读取");
    changed_();
  }
  if (restart) startLoading();
}

bool AccountSessionStore::mutate(const std::optional<AccountSessionIdentity>& expected,
                                 const std::optional<std::string>& token) {
  bool changed = false;
  bool restart = false;
  std::optional<std::string> written;
  bool result = false;
  {
    std::lock_guard mutation(mutation_);
    const auto outcome = coordinator_->withGate(true, [&]() -> Result<bool, AiError> {
      TOLV_TRY_ASSIGN(current, coordinator_->markerInsideGate());
      if (expected) {
        std::lock_guard lock(lock_);
        const auto* identity = value_.identity();
        if (identity == nullptr || *identity != *expected || cachedMarker_ != current) {
          // Up to date here: the expected identity simply is no longer current.
          if (cachedMarker_ == current) return false;
          // Another process changed the session since this one last looked.
          expectReadLocked(current);
          changed = restart = true;
          return false;
        }
      }
      // Recorded before the keychain is touched: whatever happens next, every
      // process sees that it must read again.
      const auto marker = newMarker();
      TOLV_TRY(coordinator_->writeMarkerInsideGate(marker, std::nullopt));
      written = marker;
      const bool stored = token ? write_(*token) : remove_();
      std::lock_guard lock(lock_);
      ++generation_;
      cachedMarker_ = marker;
      desiredMarker_.reset();
      needsRead_ = false;
      if (stored) {
        // A stored token that does not decode still counts as stored.
        value_ = stateForTokenLocked(token, false);
      } else {
        value_ = AccountSessionState::failed(accountSessionFailure());
        changed = true;
      }
      return stored;
    });
    if (outcome) {
      result = *outcome;
    } else {
      Log::warn(Log::Category::ipc, "账号会话变更未能记录");
    }
  }
  if (result || changed) changed_();
  if (written) broadcast_(*written);
  if (restart) startLoading();
  return result;
}

bool AccountSessionStore::invalidateCloudCredential(const AccountSessionIdentity& identity) {
  std::optional<std::string> written;
  bool result = false;
  {
    std::lock_guard mutation(mutation_);
    const auto outcome = coordinator_->withGate(true, [&]() -> Result<bool, AiError> {
      TOLV_TRY_ASSIGN(current, coordinator_->markerInsideGate());
      std::lock_guard lock(lock_);
      const auto* session = value_.identity();
      if (session == nullptr || *session != identity || cachedMarker_ != current) return false;
      if (session->cloudCredentialInvalidated()) return true;
      const auto marker = newMarker();
      // Written while `lock_` is held, so no read can apply in between.
      TOLV_TRY(coordinator_->writeMarkerInsideGate(marker, session->token()));
      const auto token = session->token();
      ++generation_;
      cachedMarker_ = marker;
      desiredMarker_.reset();
      needsRead_ = false;
      value_ = stateForTokenLocked(token, true);
      written = marker;
      return true;
    });
    result = outcome && *outcome;
  }
  if (written) {
    Log::info(Log::Category::net, "服务拒绝了账号凭据，已记录：" + identity.description());
    changed_();
    broadcast_(*written);
  }
  return result;
}

bool AccountSessionStore::isCurrentLocked(const AccountSessionSnapshot& snapshot,
                                          const std::string& current) const {
  return snapshot.state == value_ && snapshot.generation == generation_ && snapshot.marker && cachedMarker_ &&
         *snapshot.marker == *cachedMarker_ && *cachedMarker_ == current;
}

bool AccountSessionStore::snapshotIsCurrent(const AccountSessionSnapshot& snapshot,
                                            const std::string& current,
                                            std::optional<std::string>& observed) {
  std::lock_guard lock(lock_);
  if (cachedMarker_ != current) observed = current;
  return isCurrentLocked(snapshot, current);
}

bool AccountSessionStore::matches(const AccountSessionSnapshot& snapshot) {
  std::optional<std::string> observed;
  const auto current = coordinator_->withGate(false, [&]() -> Result<bool, AiError> {
    TOLV_TRY_ASSIGN(marker, coordinator_->markerInsideGate());
    observed = marker;
    std::lock_guard lock(lock_);
    return isCurrentLocked(snapshot, marker);
  });
  if (!current) return false;
  if (!*current && observed && observed != snapshot.marker) receiveExternalChange(*observed);
  return *current;
}

bool AccountSessionStore::isCurrent(const AccountSessionIdentity& identity) {
  const auto taken = snapshot();
  const auto* session = taken.state.identity();
  if (session == nullptr || *session != identity) return false;
  return matches(taken);
}

AiError AccountSessionStore::readError(const AiError& error) { return error; }

AiError AccountSessionStore::readError(const std::error_code& error) {
  return accountSessionFailure(error.message());
}

}  // namespace tolv::core
