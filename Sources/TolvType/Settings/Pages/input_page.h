#pragma once

#include <memory>

#include <QWidget>

#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

class SettingsModel;
class WePage;

// The page of the typing options every input language shares: five cards of
// switches (learning, corrections, keys and Latin mode, Chinese
// conveniences, offline mode), the space-bar dropdown and the two buttons
// that present the Latin apps and fuzzy pinyin sheets, then a try-out card.
// Every control is bound to a setting of the model, which stores it; the
// page is the same for every language and edition.
class InputPage final : public QWidget {
 public:
  explicit InputPage(SettingsModel& model, QWidget* parent = nullptr);

  WePage* page() const { return page_; }
  // Whether each sheet is asked for; both start false with the page.
  WeState<bool>& latinAppsSheet() const { return *latinAppsSheet_; }
  WeState<bool>& zhFuzzySheet() const { return *zhFuzzySheet_; }

 private:
  WePage* page_;
  std::shared_ptr<WeState<bool>> latinAppsSheet_ = std::make_shared<WeState<bool>>(false);
  std::shared_ptr<WeState<bool>> zhFuzzySheet_ = std::make_shared<WeState<bool>>(false);
};

}  // namespace tolv::app
