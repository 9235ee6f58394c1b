#include "base/query_token.h"

#include <vector>

namespace ime {

ImeQueryToken::CancelSubscription::~CancelSubscription() {
  if (!id_) return;
  std::lock_guard lock(token_->registry_mutex_);
  // The removed action is released while the lock is still held.
  token_->actions_.erase(*id_);
}

void ImeQueryToken::cancel() {
  if (cancelled_.exchange(true, std::memory_order_acq_rel)) return;
  std::vector<CancelAction> to_run;
  {
    std::lock_guard lock(registry_mutex_);
    to_run.reserve(actions_.size());
    for (const auto& [id, action] : actions_) to_run.push_back(action);
  }
  // Actions run without the lock, so they may cancel again or unsubscribe.
  for (auto& action : to_run) {
    (*action)();
    action.reset();
  }
}

ImeQueryToken::CancelSubscription ImeQueryToken::on_cancel(std::function<void()> action) {
  std::lock_guard lock(registry_mutex_);
  const std::uint64_t id = next_subscription_id_++;
  actions_.emplace(id, std::make_shared<const std::function<void()>>(std::move(action)));
  return CancelSubscription(*this, id);
}

}  // namespace ime
