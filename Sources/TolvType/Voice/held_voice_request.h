#pragma once

#include <functional>
#include <utility>

#include "TolvType/Controller/input_delivery_request.h"

namespace tolv::app {

// The request of one push-to-talk session: held while the press lasts, and
// cancelled once its results no longer count. Main thread only.
class HeldVoiceRequest final : public InputDeliveryRequest {
 public:
  explicit HeldVoiceRequest(std::function<bool()> targetIsCurrent)
      : InputDeliveryRequest(std::move(targetIsCurrent)) {}

  bool isHeld() const { return held_; }
  void release() { held_ = false; }
  // A cancelled request is no longer held either.
  void cancel() override {
    held_ = false;
    InputDeliveryRequest::cancel();
  }

 private:
  bool held_ = true;
};

}  // namespace tolv::app
