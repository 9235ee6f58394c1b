#include "TolvType/Controller/active_client.h"

#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller.h"

namespace tolv::app {

ActiveClient& ActiveClient::shared() {
  static ActiveClient tracker(LatinMode::shared());
  return tracker;
}

ActiveClient::ActiveClient(LatinMode& latin) : latin_(latin) {
  latin_.onIndicatorClicked = [this] {
    if (controller_ != nullptr) controller_->toggleLatinMode();
  };
}

void ActiveClient::selectInputLanguage(core::Language language, core::ImeSettings& settings) {
  if (language == core::Language::latin) return;
  if (controller_ != nullptr) {
    controller_->chooseInputLanguage(language, settings);
    return;
  }
  if (latin_.isOn()) {
    latin_.setOn(false);
    if (refreshStatusBar) refreshStatusBar();
  }
  settings.setInputLanguage(language);
}

}  // namespace tolv::app
