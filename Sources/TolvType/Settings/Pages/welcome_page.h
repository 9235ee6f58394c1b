#pragma once

#include <QWidget>

#include "TolvType/Settings/Pages/pages_environment.h"

namespace tolv::app {

class SettingsModel;
class WeButton;
class WePage;

// The first-run page: a button that opens the desktop's input-source
// settings, the privacy and terms links, and "Get started", which records
// that onboarding is done (at once, in the store) and moves the window to
// the Input page.
class WelcomePage final : public QWidget {
 public:
  WelcomePage(SettingsModel& model, const PagesEnvironment& environment, QWidget* parent = nullptr);

  WePage* page() const { return page_; }
  WeButton* startButton() const { return start_; }

 private:
  WePage* page_;
  WeButton* start_;
};

}  // namespace tolv::app
