#pragma once

#include <chrono>
#include <cstddef>
#include <deque>

namespace tolv::fcitx5addon {

// How often the add-on may start the input-method service: a service that
// dies at once is started again only a few times a minute, so that a broken
// installation costs fcitx5 nothing but a line in its log.
class ServiceStarts {
 public:
  using Clock = std::chrono::steady_clock;

  static constexpr std::size_t kMostStarts = 5;
  static constexpr Clock::duration kWindow = std::chrono::minutes(1);
  // How long a started service may take to come onto the bus before it
  // counts as failed; no second start is made meanwhile.
  static constexpr Clock::duration kStartingTime = std::chrono::seconds(15);

  enum class Verdict {
    start,     // counted
    starting,  // the last start is still on its way
    tooOften,  // the limit is reached
  };
  Verdict tryStart(Clock::time_point now);
  // The service came onto the bus.
  void arrived() { starting_ = false; }

 private:
  std::deque<Clock::time_point> starts_;  // within the window, oldest first
  bool starting_ = false;
};

}  // namespace tolv::fcitx5addon
