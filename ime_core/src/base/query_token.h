#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>

namespace ime {

// The outcome of a controlled operation whose token was cancelled.
struct QueryCancelled {};

// Lets one thread stop engine work that another runs. Cancellation is
// cooperative: controlled operations read the flag at their own points.
class ImeQueryToken {
 public:
  using CancelAction = std::shared_ptr<const std::function<void()>>;

  // Releases its action on destruction; an id-less subscription does nothing.
  class CancelSubscription {
   public:
    CancelSubscription(ImeQueryToken& token, std::optional<std::uint64_t> id)
        : token_(&token), id_(id) {}
    CancelSubscription(CancelSubscription&& other) noexcept
        : token_(other.token_), id_(std::exchange(other.id_, std::nullopt)) {}
    CancelSubscription(const CancelSubscription&) = delete;
    CancelSubscription& operator=(const CancelSubscription&) = delete;
    CancelSubscription& operator=(CancelSubscription&&) = delete;
    ~CancelSubscription();

   private:
    ImeQueryToken* token_;
    std::optional<std::uint64_t> id_;
  };

  ImeQueryToken() = default;
  // A token that also reads as cancelled once the byte is non-zero: a flag
  // that a C caller sets from another thread. Setting the byte runs no
  // cancel action. The byte must outlive the token.
  explicit ImeQueryToken(const volatile std::uint8_t* cancel_flag) : cancel_flag_(cancel_flag) {}
  ImeQueryToken(const ImeQueryToken&) = delete;
  ImeQueryToken& operator=(const ImeQueryToken&) = delete;

  // Only the first call runs the registered actions, in ascending id order,
  // on this thread and outside the registry lock.
  void cancel();
  bool is_cancelled() const {
    return cancelled_.load(std::memory_order_acquire) ||
           (cancel_flag_ != nullptr && __atomic_load_n(cancel_flag_, __ATOMIC_ACQUIRE) != 0);
  }

  // Registers an action to run on the first cancel. Ids ascend per token.
  [[nodiscard]] CancelSubscription on_cancel(std::function<void()> action);

 private:
  std::atomic<bool> cancelled_{false};
  const volatile std::uint8_t* cancel_flag_ = nullptr;
  std::mutex registry_mutex_;
  std::uint64_t next_subscription_id_ = 0;
  std::map<std::uint64_t, CancelAction> actions_;
};

// The cancellation point of every controlled operation: an absent token
// never reads as cancelled.
inline bool cancelled(const ImeQueryToken* token) { return token != nullptr && token->is_cancelled(); }

}  // namespace ime
