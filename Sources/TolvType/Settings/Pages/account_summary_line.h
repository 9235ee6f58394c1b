#pragma once

#include <string_view>

#include "TolvCore/Account/account_session_state.h"

class QWidget;

namespace tolv::app {

class SettingsModel;

// The smaller line under the account card's title that shows the settings
// model's account summary. It is always there for a signed-in user, never
// for a signed-out one, and otherwise only when it says something other
// than the title (the same text compared exactly), so a loading or failure
// message is never shown twice.
class AccountSummaryLine {
 public:
  AccountSummaryLine() = delete;

  static bool shows(bool loggedIn, const core::AccountSessionState& state, std::string_view summary);
  static bool shows(const SettingsModel& model);
  // The line as the model stands now, in 11-point secondary text set in the
  // interface font; none when it is not shown.
  static QWidget* make(const SettingsModel& model);
};

}  // namespace tolv::app
