#pragma once

#include <memory>

namespace ime::engine {
class Engine;
}

namespace ime::realtime_product {

struct ZhKeyStages;

// What one Chinese composition keeps from key to key, so that a key costs
// what it changed and not the whole input again. A page analysed in a
// session is always the page a stateless analysis of the same request
// gives. A session serves one engine object, which must outlive what the
// session keeps and whose words and personal state do not change: a
// request on another engine, or with another layout or fuzzy mask, starts
// it afresh; the caller clears it before the engine changes or goes.
class ZhSession {
 public:
  ZhSession();
  ~ZhSession();
  ZhSession(ZhSession&&) noexcept;
  ZhSession& operator=(ZhSession&&) noexcept;
  ZhSession(const ZhSession&) = delete;
  ZhSession& operator=(const ZhSession&) = delete;

  // The composition ended: nothing is kept.
  void clear();
  // Whether both hold the same state: a session fed keys one by one holds
  // what a fresh one fed the final keys at once holds.
  bool holds_same_state(const ZhSession& other) const;
  // Each later key's analysis records the CPU time of its stages into
  // `stages` (which must outlive those keys); null records nothing.
  void time_stages(ZhKeyStages* stages) { stages_ = stages; }

 private:
  friend class ime::engine::Engine;
  struct State;
  std::unique_ptr<State> state_;
  ZhKeyStages* stages_ = nullptr;
};

}  // namespace ime::realtime_product
