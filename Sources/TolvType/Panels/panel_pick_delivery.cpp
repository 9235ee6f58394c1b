/*
 * Ties each pick action to the request that was current when the action was made. Every step that
 * runs outside code is followed by another isBound check, because that code may have cancelled the
 * request or prepared a new one.
 */
#include "TolvType/Panels/panel_pick_delivery.h"

#include <utility>

namespace tolv::app {

void PanelPickDelivery::prepare(std::function<bool()> targetIsCurrent, Delivery delivery) {
  cancel();
  delivery_ = std::move(delivery);
  request_ = std::make_shared<InputDeliveryRequest>(std::move(targetIsCurrent));
  picked_ = false;
}

void PanelPickDelivery::cancel() {
  if (request_ != nullptr) request_->cancel();
  request_ = nullptr;
  delivery_ = nullptr;
}

PanelPickDelivery::PickAction PanelPickDelivery::makeAction(
    std::function<bool()> prepareForDelivery, std::function<void()> beforeDelivery,
    std::function<void(const std::string& text)> onAccepted) {
  // An action made before prepare holds a null request and does nothing.
  return [weak = weak_from_this(), bound = request_, prepareForDelivery = std::move(prepareForDelivery),
          beforeDelivery = std::move(beforeDelivery),
          onAccepted = std::move(onAccepted)](const std::string& text) {
    auto self = weak.lock();
    if (self == nullptr || bound == nullptr || !self->isBound(bound) || self->picked_) return;
    // Set before any callback runs, so a second pick arriving during prepareForDelivery is
    // dropped.
    self->picked_ = true;
    if (!prepareForDelivery()) {
      // After a new prepare the flag belongs to the newer showing and must stay untouched.
      if (self->isBound(bound)) self->picked_ = false;
      return;
    }
    // Ending the panel's editing may have hidden or shown it again.
    if (!self->isBound(bound)) return;
    beforeDelivery();
    if (!self->isBound(bound) || !self->delivery_) return;
    self->delivery_(text, bound, [weak, bound, text, onAccepted](core::HostWriteResult result) {
      auto self = weak.lock();
      if (self == nullptr || !self->isBound(bound)) return;
      // The target is asked only after an accepted write.
      const bool accepted = result == core::HostWriteResult::accepted && bound->targetIsCurrent();
      // Asking the target may have run anything.
      if (!self->isBound(bound)) return;
      self->request_ = nullptr;
      self->delivery_ = nullptr;
      if (accepted) onAccepted(text);
    });
  };
}

}  // namespace tolv::app
