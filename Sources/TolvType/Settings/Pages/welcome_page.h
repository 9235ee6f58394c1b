#pragma once

#include <QWidget>

#include "TolvType/Settings/Pages/pages_environment.h"

namespace tolv::app {

class SettingsModel;
class WeButton;
class WePage;
class WeRow;

// The first-run page: a button that opens the desktop's input-source
// settings, whose row says whether TolvType is already an input source,
// the privacy and terms links, and "Get started", which records that
// onboarding is done (at once, in the store) and moves the window to the
// Input page.
class WelcomePage final : public QWidget {
 public:
  WelcomePage(SettingsModel& model, const PagesEnvironment& environment, QWidget* parent = nullptr);

  WePage* page() const { return page_; }
  WeButton* startButton() const { return start_; }
  WeRow* inputRow() const { return inputRow_; }

 private:
  WePage* page_;
  WeRow* inputRow_;
  WeButton* start_;
};

}  // namespace tolv::app
