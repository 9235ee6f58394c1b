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
  otherShift_.reset();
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
  // A chord or another modifier ends the gesture.
  if (hasOtherModifiers || !isShift) {
    reset();
    return false;
  }
  if (shiftKeyCode_ && *shiftKeyCode_ != keyCode) {
    // The other Shift key. Pressed while the pending one is held, both keys
    // are pressed together, unless the one held first goes up first, as
    // senders that hold Left Shift as the modifier of the Right Shift they
    // send do (xdotool); released with no press seen, it was held from
    // before (fcitx5 keeps the press of its own Left Shift hot key). Either
    // way the gesture is a tap of the key released last.
    if (!pressed && !otherShift_) return false;
    if (pressed && !contaminated_ && (!otherShift_ || otherShift_->keyCode == keyCode)) {
      if (!otherShift_) otherShift_ = OtherShift{keyCode, timestamp};
      return false;
    }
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
  if (otherShift_) {
    shiftKeyCode_ = otherShift_->keyCode;
    shiftDownAt_ = otherShift_->downAt;
    otherShift_.reset();
    return false;
  }
  const bool isTap = shiftDownAt_ && !contaminated_ && timestamp >= *shiftDownAt_ &&
                     timestamp - *shiftDownAt_ <= maxTapDuration_;
  reset();
  return isTap;
}

}  // namespace tolv::core
