#pragma once

#include <cstdint>
#include <optional>

#include "TolvCore/Base/latin_switch_key.h"

namespace tolv::core {

// Decides from the modifier changes and key-downs an input controller sees
// when the Latin-mode gesture of its trigger key has happened; the controller
// does the switching. Main thread only.
//
// Shift: a press and release of the same Shift key within `maxTapDuration`,
// with no other modifier held and no key typed meanwhile; the other Shift
// key, held from before and released first, counts as no key. Caps Lock: every
// Caps Lock change, on and off. Off: never.
class LatinSwitchDetector {
 public:
  static constexpr double kDefaultMaxTapDuration = 0.35;

  explicit LatinSwitchDetector(LatinSwitchKey trigger) : trigger_(trigger) {}

  LatinSwitchKey trigger() const { return trigger_; }
  // A different trigger also forgets a pending press.
  void setTrigger(LatinSwitchKey trigger);

  // Seconds; a release exactly this long after the press still counts.
  double maxTapDuration() const { return maxTapDuration_; }
  void setMaxTapDuration(double seconds) { maxTapDuration_ = seconds; }

  // One modifier change: its key code, whether that modifier is down after
  // the event (the Shift flag for a Shift key, the Caps Lock flag for Caps
  // Lock), the event time in seconds, and whether Control, Option, Command or
  // Function is held. True when the controller must toggle Latin mode now.
  bool onFlagsChanged(std::uint16_t keyCode, bool pressed, double timestamp, bool hasOtherModifiers);
  // A key went down: a pending Shift press no longer counts as a tap.
  void onKeyDown() { contaminated_ = true; }
  // Forgets a pending Shift press.
  void reset();

  // The pending press, for inspection.
  std::optional<double> shiftDownAt() const { return shiftDownAt_; }
  std::optional<std::uint16_t> shiftKeyCode() const { return shiftKeyCode_; }
  bool contaminated() const { return contaminated_; }

 private:
  bool onShiftFlagsChanged(std::uint16_t keyCode, bool pressed, double timestamp, bool hasOtherModifiers);

  LatinSwitchKey trigger_;
  double maxTapDuration_ = kDefaultMaxTapDuration;
  std::optional<double> shiftDownAt_;
  std::optional<std::uint16_t> shiftKeyCode_;
  // The other Shift key, pressed while the pending one is held.
  struct OtherShift {
    std::uint16_t keyCode;
    double downAt;
  };
  std::optional<OtherShift> otherShift_;
  bool contaminated_ = false;
};

}  // namespace tolv::core
