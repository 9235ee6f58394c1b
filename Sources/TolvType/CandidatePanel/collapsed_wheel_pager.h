#pragma once

#include <optional>

namespace tolv::app {

// Turns wheel and trackpad scrolling over a collapsed candidate list into page
// steps: a trackpad gesture pages once, after 18 points in one direction; each
// notch of a mouse wheel pages once; momentum scrolling never pages.
struct CollapsedWheelPager {
  // One scroll event, with its deltas as the system reports them (positive
  // dy: towards the top of the content; positive dx: towards its left).
  struct Event {
    double dx = 0;
    double dy = 0;
    bool precise = false;   // a trackpad's pixel deltas, not wheel notches
    bool begins = false;    // the first event of a gesture
    bool hasPhase = false;  // part of a gesture at all
    bool cancelled = false;
    bool momentum = false;
    double timestamp = 0;  // seconds
  };

  // Phase-less events further apart than this start a new sum.
  static constexpr double kPause = 0.22;
  static constexpr double kThreshold = 18;

  double accumulated = 0;
  bool paged = false;
  std::optional<double> timestamp;

  void reset() { *this = CollapsedWheelPager(); }
  // The page step `event` takes: true for the next page, false for the
  // previous one, none for no step. `rtl` lists run from the right, so a
  // rightward swipe pages forward.
  std::optional<bool> handle(const Event& event, bool rtl);
};

}  // namespace tolv::app
