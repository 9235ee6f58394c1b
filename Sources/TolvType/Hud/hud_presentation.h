#pragma once

#include <functional>

#include <QRect>

class QWidget;

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

// How the small floating displays (the language hint, the voice HUD) appear
// and disappear, with the timings of the shared HUD style: they fade in
// while rising into place, and fade out. A new animation of a panel takes
// over from the running one at the panel's present opacity and place. The
// frames run on `clock` (the main queue, a manual one in tests). Main thread
// only.
class HudPresentation {
 public:
  struct Environment {
    platform::Scheduler* clock = nullptr;
    // The desktop's wish for less motion: the panel then fades without
    // moving.
    std::function<bool()> reduceMotion = [] { return false; };
  };
  // The interval between two animation frames.
  static constexpr int kFrameMs = 16;

  // Shows `panel` at `frame` without activating anything. A hidden panel
  // starts transparent, `motion.offset` points lower (unless motion is
  // reduced); a visible one glides from where it is. Opacity goes to 1 and
  // the frame to `frame` over `motion.enterMs`, easing out.
  static void show(QWidget& panel, QRect frame, const Environment& environment);
  // Fades `panel` out over `motion.exitMs`, easing in, and hides it at the
  // end when `current()` still answers true (a newer presentation owns the
  // panel otherwise).
  static void hide(QWidget& panel, std::function<bool()> current, const Environment& environment);

  HudPresentation() = delete;
};

}  // namespace tolv::app
