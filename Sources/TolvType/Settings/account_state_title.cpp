/*
 * Turns a session state into one line of text; only a failed read leaves the switch for the
 * error's message.
 */
#include "TolvType/Settings/account_state_title.h"

#include "TolvCore/Base/l10n.h"

namespace tolv::app {

std::string accountStateTitle(const core::AccountSessionState& state) {
  using Kind = core::AccountSessionState::Kind;
  switch (state.kind()) {
    case Kind::kSignedIn:
      return core::L10n::t("account.loggedIn");
    case Kind::kSignedOut:
      return core::L10n::t("account.loggedOut");
    case Kind::kLoading:
      return core::L10n::t("account.session.loading");
    case Kind::kFailed:
      break;
  }
  // Without an error, the text is a default-made `AiError`'s message.
  return state.requestError().value_or(core::AiError{}).message;
}

}  // namespace tolv::app
