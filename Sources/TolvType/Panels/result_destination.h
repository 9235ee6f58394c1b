#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TolvType/Controller/input_delivery_request.h"

namespace tolv::app {

// A place in a client application that a tool window captured when it opened
// and can later take the tool's result text. Main thread only.
class ResultDestination {
 public:
  virtual ~ResultDestination() = default;

  // The captured client is still the current one.
  virtual bool isCurrent() const = 0;
  // Writes `text` while `request` can still deliver; `completion` runs once,
  // on the main thread, with true when the text was written.
  virtual void deliver(std::string text, std::shared_ptr<InputDeliveryRequest> request,
                       std::function<void(bool written)> completion) = 0;
};

}  // namespace tolv::app
