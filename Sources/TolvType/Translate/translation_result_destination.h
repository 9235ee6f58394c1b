#pragma once

#include <sys/types.h>

#include <functional>
#include <memory>
#include <string>

#include "TolvType/Controller/active_client.h"
#include "TolvType/Panels/result_destination.h"
#include "TolvType/Translate/translation_selection.h"

namespace tolv::app {

// Where the translation window was opened from: the application in front,
// the client that served its text field, and the selection there. A
// translation is written back over exactly that selection, after the
// application had the focus back, and only while nothing changed: same
// application in front, same controller and client, no composition, the
// same selection over the same text. Every refusal is logged and reported
// as false. Main thread only.
class TranslationResultDestination final : public ResultDestination,
                                           public std::enable_shared_from_this<TranslationResultDestination> {
 public:
  // None while this process is in front, without an owner offering a
  // target, or without a selection that can be read safely.
  static std::shared_ptr<TranslationResultDestination> capture(ActiveClient& tracker);

  TranslationResultDestination(ActiveClient& tracker, ActiveClient::InputTarget target, pid_t application,
                               TranslationSelection selection)
      : tracker_(tracker),
        target_(std::move(target)),
        application_(application),
        selection_(std::move(selection)) {}

  // The captured controller can still take text into the captured client;
  // the selection is checked when writing.
  bool isCurrent() const override;
  // Gives the application the focus back and writes 0.15 s later.
  void deliver(std::string text, std::shared_ptr<InputDeliveryRequest> request,
               std::function<void(bool written)> completion) override;

  const TranslationSelection& selection() const { return selection_; }

 private:
  // The checks after the focus came back; the log names the first that
  // fails.
  bool writeAfterRestoration(const std::string& text, const InputDeliveryRequest& request) const;

  ActiveClient& tracker_;
  ActiveClient::InputTarget target_;
  pid_t application_;
  TranslationSelection selection_;
};

}  // namespace tolv::app
