#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TolvType/Controller/active_client.h"
#include "TolvType/Panels/result_destination.h"

namespace tolv::app {

// The client a tool (the AI writing panel, screen-region recognition) was
// opened over, as the destination of its late result: the text goes in at
// that client's selection through its controller, never into a client the
// user went to since. Main thread only.
class ImeResultDestination final : public ResultDestination {
 public:
  // None while one of this process's windows is in front, or without an
  // owner offering a target. With `restoringFocus`, a delivery first gives
  // the application the user was in the focus back.
  static std::shared_ptr<ImeResultDestination> make(ActiveClient& tracker, bool restoringFocus);

  ImeResultDestination(ActiveClient& tracker, ActiveClient::InputTarget target, bool restoringFocus)
      : tracker_(tracker), target_(std::move(target)), restoringFocus_(restoringFocus) {}

  bool isCurrent() const override { return target_.isCurrent(); }
  void deliver(std::string text, std::shared_ptr<InputDeliveryRequest> request,
               std::function<void(bool written)> completion) override;

 private:
  ActiveClient& tracker_;
  ActiveClient::InputTarget target_;
  bool restoringFocus_;
};

}  // namespace tolv::app
