#pragma once

#include <string>

#include "TolvCore/Account/account_session_state.h"

namespace tolv::app {

// The text that names a sign-in state wherever the settings window shows
// one: "account.loggedIn", "account.loggedOut", "account.session.loading"
// while the store is read, and the error's own message when reading failed.
std::string accountStateTitle(const core::AccountSessionState& state);

}  // namespace tolv::app
