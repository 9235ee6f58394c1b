#pragma once

#include <chrono>
#include <cstdint>
#include <functional>

#include "base/result.h"

namespace ime::choice_projection {

// The step and time budget of one prepared piece of owner work. Everything
// charged to the same budget shares its steps.
class Budget {
 public:
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  // Time limit as whole seconds plus nanoseconds, measured from now.
  struct Limit {
    std::uint64_t seconds = 0;
    std::uint32_t nanos = 0;
  };

  Budget(Limit limit, std::uint64_t max_steps, Clock clock = std::chrono::steady_clock::now);

  void reset_clock() { start_ = clock_(); }
  // Charges one step when time and steps remain.
  Status check();
  // Tests the time alone.
  Status poll() const;
  // Tests time and steps without charging.
  Status precheck() const;

  std::uint64_t steps() const { return steps_; }
  std::uint64_t max_steps() const { return max_steps_; }

 private:
  bool time_left() const;

  std::uint64_t steps_ = 0;
  std::uint64_t max_steps_;
  Limit limit_;
  Clock clock_;
  std::chrono::steady_clock::time_point start_;
};

}  // namespace ime::choice_projection
