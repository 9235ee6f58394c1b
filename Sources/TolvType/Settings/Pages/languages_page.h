#pragma once

#include <QWidget>

#include "TolvType/Settings/Pages/pages_environment.h"

namespace tolv::app {

class SettingsModel;
class WePage;

// The page of what differs between the input languages, for the languages
// of the product edition only: the current input language, the output
// encoding of traditional Mongolian, the per-language switches, the Tibetan
// keyboard scheme with a preview of any language's key layout, the
// installation of the shipped fonts, and each language's personal
// dictionary (export, import and merge, readable export, clearing after a
// question), then a try-out card. Every value is the model's.
class LanguagesPage final : public QWidget {
 public:
  LanguagesPage(SettingsModel& model, PagesEnvironment environment, QWidget* parent = nullptr);

  WePage* page() const { return page_; }

 private:
  WePage* page_;
};

}  // namespace tolv::app
