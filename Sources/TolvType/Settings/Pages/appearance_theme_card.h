#pragma once

#include <functional>

#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Settings/Pages/appearance_choice_parts.h"

namespace tolv::app {

// The card of an app theme: a miniature settings window (page, two rows,
// an accent pill) in the theme's own colours, outlined in the current
// theme's button border, over the theme's name. Its selection frame takes
// the theme's own accent; only the window's outline and the name follow the
// current theme. It takes the full width it is offered.
class AppThemeCard final : public ChoiceCard {
 public:
  static constexpr int kPictureHeight = 66;

  AppThemeCard(core::AppTheme theme, bool selected, std::function<void()> action, QWidget* parent = nullptr);

  core::AppTheme theme() const { return theme_; }

 private:
  core::AppTheme theme_;
};

}  // namespace tolv::app
