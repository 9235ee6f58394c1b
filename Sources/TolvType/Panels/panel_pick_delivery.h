#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TolvCore/Session/text_client.h"
#include "TolvType/Controller/input_delivery_request.h"

namespace tolv::app {

// What a pick in one tool panel may still do: each showing of the panel
// prepares a new request, and only the first pick of that showing is
// delivered, once, while the request lives. Hiding or showing the panel
// again cancels the request, and a late result of a cancelled request
// changes nothing. Main thread only; made shared so that pick actions and
// results can tell whether it is gone.
class PanelPickDelivery final : public std::enable_shared_from_this<PanelPickDelivery> {
 public:
  using ResultCallback = std::function<void(core::HostWriteResult)>;
  // Writes the text for the request, later, and reports how it went.
  using Delivery =
      std::function<void(std::string text, std::shared_ptr<InputDeliveryRequest> request, ResultCallback)>;
  using PickAction = std::function<void(const std::string& text)>;

  static std::shared_ptr<PanelPickDelivery> make() { return std::make_shared<PanelPickDelivery>(); }

  // A new showing: cancels the previous request.
  void prepare(std::function<bool()> targetIsCurrent, Delivery delivery);
  void cancel();
  // The action for picks of the showing prepared now. `prepareForDelivery`
  // false gives the pick back (the user may pick again); `beforeDelivery`
  // takes the panel off screen; `onAccepted` runs after a confirmed write
  // into a target that is still current.
  PickAction makeAction(std::function<bool()> prepareForDelivery, std::function<void()> beforeDelivery,
                        std::function<void(const std::string& text)> onAccepted);

  const std::shared_ptr<InputDeliveryRequest>& request() const { return request_; }
  bool picked() const { return picked_; }

 private:
  bool isBound(const std::shared_ptr<InputDeliveryRequest>& bound) const {
    return request_ == bound && !bound->isCancelled();
  }

  Delivery delivery_;
  std::shared_ptr<InputDeliveryRequest> request_;
  bool picked_ = false;
};

}  // namespace tolv::app
