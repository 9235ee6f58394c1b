/*
 * Asks the tracker for its input target once, in make, and keeps it, so that deliver passes on
 * that stored target instead of looking up the client again.
 */
#include "TolvType/Panels/ime_result_destination.h"

#include <utility>

namespace tolv::app {

std::shared_ptr<ImeResultDestination> ImeResultDestination::make(ActiveClient& tracker, bool restoringFocus) {
  if (tracker.ownProcessIsFrontmost()) return nullptr;
  auto target = tracker.inputTarget();
  if (!target) return nullptr;
  return std::make_shared<ImeResultDestination>(tracker, std::move(*target), restoringFocus);
}

// Makes no isCurrent check itself; the tracker gets the target as stored.
void ImeResultDestination::deliver(std::string text, std::shared_ptr<InputDeliveryRequest> request,
                                   std::function<void(bool written)> completion) {
  tracker_.deliver(std::move(text), target_, std::move(request), restoringFocus_, std::move(completion));
}

}  // namespace tolv::app
