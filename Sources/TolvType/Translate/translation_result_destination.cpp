/*
 * Puts a finished translation in the place where the user was typing when it was captured.
 * Capturing binds the application, the input target and the selection together. Delivery checks
 * them, activates the application, waits for the focus to return and checks again before it
 * replaces the selection, since all of them can change during the wait. A refused step logs its
 * stage and reports false.
 */
#include "TolvType/Translate/translation_result_destination.h"

#include <unistd.h>

#include <utility>

#include "Platform/Desktop/application_focus.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Foundation/log.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Controller/input_delivery_request.h"
#include "TolvType/Controller/tolv_input_controller.h"

namespace tolv::app {
namespace {

using core::Log;

bool reject(std::string_view stage) {
  Log::debug(Log::Category::panel, "translation delivery rejected: " + std::string(stage));
  return false;
}

}  // namespace

std::shared_ptr<TranslationResultDestination> TranslationResultDestination::capture(ActiveClient& tracker) {
  const auto application = tracker.focus().frontmost();
  // The process's own windows are no destination, so a capture while one of them is in front gives
  // none.
  if (!application || *application == getpid()) return nullptr;
  auto target = tracker.inputTarget();
  if (!target) return nullptr;
  auto selection = TranslationSelection::read(target->adapter());
  if (!selection) return nullptr;
  return std::make_shared<TranslationResultDestination>(tracker, std::move(*target), *application,
                                                        std::move(*selection));
}

bool TranslationResultDestination::isCurrent() const {
  const auto adapter = target_.adapter();
  TolvInputController* controller = target_.controller();
  if (adapter == nullptr || controller == nullptr) return false;
  if (tracker_.focus().isTerminated(application_)) return false;
  if (controller->refreshSecureInputState()) return false;
  // The controller may have gone over to another adapter since the capture, so the one it has now
  // must be the one that was bound.
  return controller->hasNormalEditingTarget() && controller->adapter() == adapter && adapter->isUsable();
}

// A refusal before the wait calls completion before this function returns; otherwise it is called
// later from the main queue. Callers must cope with both.
void TranslationResultDestination::deliver(std::string text, std::shared_ptr<InputDeliveryRequest> request,
                                           std::function<void(bool written)> completion) {
  if (request == nullptr || request->isCancelled() || !request->targetIsCurrent() || !isCurrent()) {
    completion(reject("request or bound target before restoration"));
    return;
  }
  if (!tracker_.focus().activate(application_)) {
    completion(reject("application activation"));
    return;
  }
  // The task holds a shared pointer to this object, and the text and request as well, so they last
  // through the delay even if the window lets go of them.
  tracker_.mainQueue().postAfter(
      ActiveClient::kFocusRestoreDelay,
      [self = shared_from_this(), text = std::move(text), request = std::move(request),
       completion = std::move(completion)] { completion(self->writeAfterRestoration(text, *request)); });
}

bool TranslationResultDestination::writeAfterRestoration(const std::string& text,
                                                         const InputDeliveryRequest& request) const {
  if (request.isCancelled() || !request.targetIsCurrent()) return reject("request after restoration");
  const auto adapter = target_.adapter();
  TolvInputController* controller = target_.controller();
  // The null tests come first because the later conditions dereference both pointers.
  if (adapter == nullptr || controller == nullptr || controller->panelTarget() != adapter || !isCurrent()) {
    return reject("current target after restoration");
  }
  // A successful activate() does not prove that the application is still in front after the delay,
  // so this is asked separately.
  if (tracker_.focus().frontmost() != application_) return reject("foreground after restoration");
  // The bound controller must be active and also the one the tracker now names; otherwise the user
  // has moved to another input field.
  if (!controller->isActive() || tracker_.controller() != controller ||
      controller->refreshSecureInputState() || !controller->hasNormalEditingTarget() ||
      controller->adapter() != adapter || !adapter->isUsable()) {
    return reject("active target after restoration");
  }
  // The only step that writes, reached after every check has passed. Its result is what completion
  // receives.
  const bool written = selection_.replace(text);
  Log::debug(Log::Category::panel, std::string("translation delivery final native selection result=") +
                                       (written ? "true" : "false"));
  return written;
}

}  // namespace tolv::app
