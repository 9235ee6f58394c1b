/*
 * Checks the cancel token: a flag that stays set, actions that run on cancel, and the C functions
 * that create, cancel and free a token. An action stays registered as long as its
 * CancelSubscription lives, so the tests hold on to subscriptions or drop them on purpose. Tokens
 * are shared between threads, and an action may call back into its own token.
 */
#include "base/query_token.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "capi/query_token_handle.h"

namespace ime {
namespace {

TEST(QueryToken, CancelIsSeenFromEveryThreadAndSticks) {
  ImeQueryToken token;
  EXPECT_FALSE(token.is_cancelled());
  EXPECT_FALSE(cancelled(&token));
  EXPECT_FALSE(cancelled(nullptr));
  std::thread([&] { token.cancel(); }).join();
  EXPECT_TRUE(token.is_cancelled());
  std::atomic<bool> seen{false};
  std::thread([&] { seen = token.is_cancelled(); }).join();
  EXPECT_TRUE(seen);
  token.cancel();
  EXPECT_TRUE(token.is_cancelled());
  EXPECT_FALSE(cancelled(nullptr)) << "an absent token can never be cancelled";
}

TEST(QueryToken, ConcurrentCancelsRunEachActionOnceInIdOrder) {
  ImeQueryToken token;
  std::vector<int> order;
  std::mutex order_mutex;
  // Keeps the subscriptions alive until the cancels are done; dropping one would unregister its
  // action.
  std::vector<ImeQueryToken::CancelSubscription> subs;
  for (int i = 0; i < 5; ++i) {
    subs.push_back(token.on_cancel([&, i] {
      std::lock_guard lock(order_mutex);
      order.push_back(i);
    }));
  }
  std::vector<std::thread> threads;
  for (int i = 0; i < 8; ++i) threads.emplace_back([&] { token.cancel(); });
  for (auto& t : threads) t.join();
  // Eight cancels race, yet the five actions run once each, in the order they were registered.
  EXPECT_EQ(order, (std::vector<int>{0, 1, 2, 3, 4}));
}

TEST(QueryToken, ActionsMayCancelAgainAndUnsubscribeWithoutDeadlock) {
  ImeQueryToken token;
  int calls = 0;
  // Declared before the first action so that the action can capture it, and filled only
  // afterwards.
  std::optional<ImeQueryToken::CancelSubscription> later;
  auto first = token.on_cancel([&] {
    ++calls;
    token.cancel();  // nested: returns at once
    later.reset();   // takes the registry lock
  });
  later.emplace(token.on_cancel([&] { ++calls; }));
  token.cancel();
  // The second action was copied before the first released its subscription.
  EXPECT_EQ(calls, 2);
}

TEST(QueryToken, ReleasedSubscriptionDoesNotRun) {
  ImeQueryToken token;
  bool ran = false;
  {
    auto sub = token.on_cancel([&] { ran = true; });
  }
  token.cancel();
  EXPECT_FALSE(ran);
}

TEST(QueryToken, ATokenOverACallersByteReadsCancelledOnceTheByteIsSet) {
  std::uint8_t flag = 0;
  // The token reads the caller's byte in place, so `flag` must outlive it and no call to `cancel`
  // is needed.
  const ImeQueryToken token(&flag);
  EXPECT_FALSE(token.is_cancelled());
  std::thread([&flag] { __atomic_store_n(&flag, 1, __ATOMIC_RELEASE); }).join();
  EXPECT_TRUE(token.is_cancelled());
  EXPECT_TRUE(cancelled(&token));
}

TEST(QueryTokenCApi, NullIsANoOpAndFreeDoesNotRunActions) {
  ime_query_token_cancel(nullptr);
  ime_query_token_free(nullptr);

  ::ImeQueryToken* handle = ime_query_token_new();
  ASSERT_NE(handle, nullptr);
  ime::ImeQueryToken& token = *handle;
  EXPECT_FALSE(token.is_cancelled());
  auto called = std::make_shared<bool>(false);
  std::weak_ptr<bool> alive = called;
  // A subscription that is never released keeps its action registered;
  // freeing the token must release the action uncalled. The subscription
  // lives in raw storage so that no destructor touches the freed token.
  alignas(ImeQueryToken::CancelSubscription) unsigned char storage[sizeof(ImeQueryToken::CancelSubscription)];
  new (storage) ImeQueryToken::CancelSubscription(token.on_cancel([called] { *called = true; }));
  // From here the registered action owns the only reference to the bool, so `alive` expires
  // exactly when that action is destroyed.
  called.reset();
  EXPECT_FALSE(alive.expired());
  ime_query_token_free(handle);
  EXPECT_TRUE(alive.expired());

  ::ImeQueryToken* other = ime_query_token_new();
  ime_query_token_cancel(other);
  EXPECT_TRUE(static_cast<ime::ImeQueryToken&>(*other).is_cancelled());
  ime_query_token_free(other);
}

}  // namespace
}  // namespace ime
