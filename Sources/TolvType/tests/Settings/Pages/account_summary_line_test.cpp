// Whether the account card shows the summary under its title.
#include "TolvType/Settings/Pages/account_summary_line.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/Backend/backend_test_support.h"
#include "TolvType/Settings/account_state_title.h"

namespace tolv::app {
namespace {

using core::AccountSessionState;
using core::L10n;

AccountSessionState signedIn() {
  // The result of make is dereferenced unchecked, so the arguments must be ones it accepts.
  return AccountSessionState::signedIn(
      *core::AccountSessionIdentity::make(core::testing::accountToken(7), 1, false));
}

TEST(AccountSummaryLine, IsShownOnlyWhenItAddsToTheTitle) {
  // The rule compares translated texts, so it is tried in both languages. The table is built
  // inside the loop, after apply, so that its summaries and the titles come from the same
  // language.
  for (const auto language : {core::UiLanguage::en, core::UiLanguage::zh}) {
    L10n::apply(language);
    // In the failed state this message is itself the title, so a summary with the same words adds
    // nothing, while "offline" does.
    const core::AiError error{"keychain locked", 0, std::nullopt};
    struct Case {
      const char* name;
      bool loggedIn;
      AccountSessionState state;
      std::string summary;
      bool shows;
    };
    // Three rules show in the rows. Being logged in shows the summary even when it equals the
    // title. Signed out hides it whatever it says. In the other states it shows exactly when it
    // differs from the title: while loading, the text of account.session.loading is the title and
    // is hidden, but that of account.summary.loading is shown.
    const Case cases[] = {
        {"logged in before the state says so", true, AccountSessionState::signedOut(), "138****0000", true},
        {"signed out", false, AccountSessionState::signedOut(), L10n::t("account.summary.anonymous"), false},
        {"signed out, any summary", false, AccountSessionState::signedOut(), "138****0000", false},
        {"failed, same message", false, AccountSessionState::failed(error), "keychain locked", false},
        {"failed, other message", false, AccountSessionState::failed(error), "offline", true},
        {"loading, same text", false, AccountSessionState::loading(), L10n::t("account.session.loading"),
         false},
        {"loading, profile text", false, AccountSessionState::loading(), L10n::t("account.summary.loading"),
         true},
        {"signed in, not yet logged in, same title", false, signedIn(), L10n::t("account.loggedIn"), false},
        {"signed in, not yet logged in, profile", false, signedIn(), "138****0000", true},
        {"signed in and logged in, same title", true, signedIn(), L10n::t("account.loggedIn"), true},
    };
    for (const auto& c : cases) {
      SCOPED_TRACE(c.name);
      EXPECT_EQ(AccountSummaryLine::shows(c.loggedIn, c.state, c.summary), c.shows);
    }
  }
  // Puts back the language that the other tests here also leave behind.
  L10n::apply(core::UiLanguage::zh);
}

TEST(AccountStateTitle, NamesEveryState) {
  L10n::apply(core::UiLanguage::en);
  const core::AiError error{"keychain locked", 0, std::nullopt};
  EXPECT_EQ(accountStateTitle(signedIn()), "Signed In");
  EXPECT_EQ(accountStateTitle(AccountSessionState::signedOut()), "Not Signed In");
  EXPECT_EQ(accountStateTitle(AccountSessionState::loading()), "Reading sign-in status…");
  // A failure has no title of its own: the error's message is used as it is, untranslated.
  EXPECT_EQ(accountStateTitle(AccountSessionState::failed(error)), "keychain locked");
  L10n::apply(core::UiLanguage::zh);
}

}  // namespace
}  // namespace tolv::app
