#include "TolvCore/Catalogs/latin_switch_detector.h"

#include "TolvCore/Session/physical_key.h"

namespace tolv::core {

void LatinSwitchDetector::setTrigger(LatinSwitchKey trigger) {
  if (trigger == trigger_) return;
  trigger_ = trigger;
  reset();
}

void LatinSwitchDetector::reset() {
  shiftDownAt_.reset();
  shiftKeyCode_.reset();
  contaminated_ = false;
}

bool LatinSwitchDetector::onFlagsChanged(std::uint16_t keyCode, bool pressed, double timestamp,
                                         bool hasOtherModifiers) {
  switch (trigger_) {
    case LatinSwitchKey::capsLock:
      return keyCode == PhysicalKey::capsLock;
    case LatinSwitchKey::off:
      return false;
    case LatinSwitchKey::shift:
      return onShiftFlagsChanged(keyCode, pressed, timestamp, hasOtherModifiers);
  }
  return false;
}

bool LatinSwitchDetector::onShiftFlagsChanged(std::uint16_t keyCode, bool pressed, double timestamp,
                                              bool hasOtherModifiers) {
  const bool isShift = PhysicalKey::shiftKeys().contains(keyCode);
  // A chord, another modifier, or the other Shift key ends the gesture.
  if (hasOtherModifiers || !isShift || (shiftKeyCode_ && *shiftKeyCode_ != keyCode)) {
    reset();
    return false;
  }
  if (pressed) {
    // A repeated press event keeps the first press time.
    if (!shiftDownAt_) {
      shiftDownAt_ = timestamp;
      shiftKeyCode_ = keyCode;
      contaminated_ = false;
    }
    return false;
  }
  const bool isTap = shiftDownAt_ && !contaminated_ && timestamp >= *shiftDownAt_ &&
                     timestamp - *shiftDownAt_ <= maxTapDuration_;
  reset();
  return isTap;
}

}  // namespace tolv::core
