/*
 * Decides whether the account card gets a second text line, and builds it. The overload for a
 * model only collects the three values for the one that decides, and make returns null when the
 * answer is no.
 */
#include "TolvType/Settings/Pages/account_summary_line.h"

#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Settings/account_state_title.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {

bool AccountSummaryLine::shows(bool loggedIn, const core::AccountSessionState& state,
                               std::string_view summary) {
  // Tested first, so a signed-in user has the line even when the summary equals the title.
  if (loggedIn) return true;
  if (state.kind() == core::AccountSessionState::Kind::kSignedOut) return false;
  return summary != accountStateTitle(state);
}

bool AccountSummaryLine::shows(const SettingsModel& model) {
  return shows(model.loggedIn(), model.accountState(), model.accountSummary());
}

QWidget* AccountSummaryLine::make(const SettingsModel& model) {
  if (!shows(model)) return nullptr;
  return new WeText(QString::fromStdString(model.accountSummary()), ZaRI::uiFont(11, QFont::Normal),
                    &ZaRI::ShellPalette::textSecondary);
}

}  // namespace tolv::app
