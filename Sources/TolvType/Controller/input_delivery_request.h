#pragma once

#include <functional>
#include <utility>

namespace tolv::app {

// One pending delivery into a client (a caret move, a panel's result): it
// goes ahead only while it was not cancelled and its target is still the
// one it was made for. Cancelling is for good. Owners that keep more state
// about a delivery extend cancel. Main thread only.
class InputDeliveryRequest {
 public:
  explicit InputDeliveryRequest(std::function<bool()> targetIsCurrent)
      : targetIsCurrent_(std::move(targetIsCurrent)) {}
  virtual ~InputDeliveryRequest() = default;
  InputDeliveryRequest(const InputDeliveryRequest&) = delete;
  InputDeliveryRequest& operator=(const InputDeliveryRequest&) = delete;

  bool isCancelled() const { return cancelled_; }
  virtual void cancel() { cancelled_ = true; }
  bool targetIsCurrent() const { return targetIsCurrent_ && targetIsCurrent_(); }
  // Not cancelled, and the target is still current.
  bool isCurrent() const { return !cancelled_ && targetIsCurrent(); }

 private:
  std::function<bool()> targetIsCurrent_;
  bool cancelled_ = false;
};

}  // namespace tolv::app
