/*
 * Builds the voice, account and word pack pages over a settings model, finds their controls by
 * translated title, and checks what they show and what a click does. Tests that write settings
 * directly do so before the page is built, mostly with a model reload between, while changes made
 * through the model must reach a page that is already open. Expected texts come from the same
 * string table as the pages, so they are tied to keys and not to wording. The rules for button,
 * title and caption texts are also checked as plain functions, without a page.
 */
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Packs/word_pack_manifest.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/key_chip.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Settings/Pages/account_page.h"
#include "TolvType/Settings/Pages/account_summary_line.h"
#include "TolvType/Settings/Pages/voice_page.h"
#include "TolvType/Settings/Pages/word_pack_page.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/tests/Settings/Pages/page_widget_search.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;
using core::AccountSessionState;

using testing::findAll;
using testing::findTitled;

// Compares the whole text, so a longer line that merely contains the wanted words does not count.
bool showsText(const QWidget& root, const QString& wanted) {
  for (WeText* text : findAll<WeText>(root))
    if (text->text() == wanted) return true;
  return false;
}

// Translates when called, so expected values must be built after the language is applied.
QString text(std::string_view key) { return QString::fromStdString(core::L10n::t(key)); }

// Stores English as well as applying it, because a model reload applies the stored interface
// language. The edition is process-wide and is put back in TearDown, which runs even when a test
// stops at a failed assertion.
class EnglishPagesTest : public testing::SettingsModelTest {
 protected:
  void SetUp() override {
    SettingsModelTest::SetUp();
    settings->setUiLanguage(core::UiLanguage::en);
    core::L10n::apply(core::UiLanguage::en);
  }
  void TearDown() override {
    core::testing::installEdition("full");
    SettingsModelTest::TearDown();
  }
};

using VoicePageTest = EnglishPagesTest;

// The first label is the "follow" entry, so 7 labels stand for 6 languages and 4 for 3. Without
// the dialect, its dropdown is missing altogether, not just disabled.
TEST_F(VoicePageTest, TheDropdownsOfferWhatTheEditionAndTheMachineHave) {
  struct Case {
    const char* edition;
    int languages;
    bool dialect;
  };
  for (const Case& c : {Case{"full", 7, true}, Case{"mongolian", 4, false}}) {
    SCOPED_TRACE(c.edition);
    // Installed before the reload and the page, so that both are built for this edition.
    core::testing::installEdition(c.edition);
    model->reload();
    VoicePage page(*model);
    auto* languages = findTitled<WeDropdownBase>(page, text("voice.language"));
    ASSERT_NE(languages, nullptr);
    EXPECT_EQ(languages->labels().size(), c.languages);
    EXPECT_EQ(languages->labels().front(), text("voice.language.follow"));
    EXPECT_EQ(findTitled<WeDropdownBase>(page, text("voice.tibetanDialect")) != nullptr, c.dialect);
    // No input devices here: only the system's default.
    auto* mic = findTitled<WeDropdownBase>(page, text("voice.mic"));
    ASSERT_NE(mic, nullptr);
    EXPECT_EQ(mic->labels(), QStringList{text("voice.mic.systemDefault")});
  }
}

TEST_F(VoicePageTest, ControlsWriteTheirSettingsAndTheKeyCardFollowsTheShortcut) {
  model->reload();
  {
    VoicePage page(*model);
    ASSERT_EQ(findAll<KeyChip>(page).size(), 1u);
    EXPECT_EQ(findAll<KeyChip>(page).front()->text().toStdString(),
              combo(DesktopShortcut::voice, *settings).label());
    // Both switches start off, so one click each must leave true in the settings, with no reload
    // between.
    findTitled<WeSwitch>(page, text("voice.trimPunct"))->click();
    EXPECT_TRUE(settings->get(Key::voiceTrimTrailingPunct));
    findTitled<WeSwitch>(page, text("voice.aiPolish"))->click();
    EXPECT_TRUE(settings->get(Key::voiceAiPolish));
    // Changed through the model while the page is open: the value must reach the store, and the
    // open page's dropdown must follow.
    model->setVoiceLanguage("bo");
    EXPECT_EQ(defaults->string("voice.language"), "bo");
    EXPECT_EQ(findTitled<WeDropdownBase>(page, text("voice.language"))->selectedLabel(),
              QString::fromStdString(core::displayName(core::Language::bo)));
  }
  setEnabled(DesktopShortcut::voice, false, *settings);
  // The page is a temporary that lives to the end of the statement, so the chips found in it are
  // still there to be counted. It is built after the shortcut changed and must show no chip.
  EXPECT_TRUE(findAll<KeyChip>(VoicePage(*model)).empty());
  setEnabled(DesktopShortcut::voice, true, *settings);
  EXPECT_EQ(findAll<KeyChip>(VoicePage(*model)).size(), 1u);
}

using AccountPageTest = EnglishPagesTest;

TEST_F(AccountPageTest, TheHeaderFollowsTheSessionState) {
  struct Case {
    const char* name;
    AccountSessionState state;
    bool offline;
    QString title;
    bool summary;
    QString button;
    bool enabled;
  };
  const auto failure = core::AiError::keyed("account.session.failed");
  // An empty button text means that none of the three buttons may appear. In the loading case the
  // enabled flag is therefore not looked at.
  const Case cases[] = {
      {"signed out offline", AccountSessionState::signedOut(), true, text("account.loggedOut"), false,
       text("account.loginPhone"), false},
      {"signed out", AccountSessionState::signedOut(), false, text("account.loggedOut"), false,
       text("account.loginPhone"), true},
      {"loading", AccountSessionState::loading(), false, text("account.session.loading"), false, {}, false},
      {"failed", AccountSessionState::failed(failure), false, QString::fromStdString(failure.message), false,
       text("common.retry"), true},
      {"signed in", signedIn(7, 1), false, text("account.loggedIn"), true, text("account.logout"), true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    settings->set(Key::offlineMode, c.offline);
    // The state must be in place before the model is asked to refresh the account.
    session = c.state;
    model->reload();
    model->refreshAccount(false);
    int signIns = 0;
    AccountPage page(*model, {.signIn = [&] { ++signIns; }});
    EXPECT_TRUE(showsText(page, c.title));
    EXPECT_EQ(AccountSummaryLine::shows(*model), c.summary);
    // Where the summary repeats the title, the title is there only once.
    int summaries = 0;
    for (WeText* text : findAll<WeText>(page))
      if (text->text() == QString::fromStdString(model->accountSummary())) ++summaries;
    // One match is expected when the summary line is shown, or when the summary has the same words
    // as the title, which is then the match itself. Otherwise the summary may not appear.
    EXPECT_EQ(summaries, c.summary || model->accountSummary() == c.title.toStdString() ? 1 : 0);
    for (const char* key : {"account.loginPhone", "common.retry", "account.logout"}) {
      auto* button = findTitled<WeButton>(page, text(key));
      // Holds for present and absent buttons alike: the expected one must exist and the other two
      // must not.
      EXPECT_EQ(button != nullptr, text(key) == c.button) << key;
      if (button) {
        EXPECT_EQ(button->isEnabled(), c.enabled) << key;
      }
    }
    if (c.button == text("account.loginPhone")) {
      findTitled<WeButton>(page, c.button)->click();
      // Offline, the button is there but disabled, and its click must not reach the callback.
      EXPECT_EQ(signIns, c.enabled ? 1 : 0);
    }
    if (c.button == text("common.retry")) {
      findTitled<WeButton>(page, c.button)->click();
      // The counter is not reset between cases; one case has a retry button, so the total is 1.
      EXPECT_EQ(retries, 1);
    }
  }
}

TEST_F(AccountPageTest, TheToolboxHandsEachButtonOn) {
  using Phase = AccountPage::VoicePhase;
  // Finishing has a text of its own. Ready shows "start" or "stop" depending on the click flag,
  // while recording shows "stop" even with the flag off.
  const std::tuple<Phase, bool, const char*> titles[] = {
      {Phase::ready, false, "account.voice.start"},  {Phase::ready, true, "voice.click.stop"},
      {Phase::recording, false, "voice.click.stop"}, {Phase::finishing, true, "voice.click.finishing"},
      {Phase::failed, false, "account.voice.start"}, {Phase::completed, true, "voice.click.stop"},
  };
  for (const auto& [phase, clickActive, key] : titles)
    EXPECT_EQ(AccountPage::voiceButtonKey({phase, clickActive}), key);

  model->reload();
  // Shared with the page, so the test can change the voice state after the page is built.
  auto voice = std::make_shared<WeState<AccountPage::VoiceState>>();
  std::vector<std::string> started;
  AccountPage page(*model, {.voice = voice,
                            .toggleAiPanel = [&] { started.push_back("ai"); },
                            .toggleVoice = [&] { started.push_back("voice"); },
                            .captureScreenText = [&] { started.push_back("ocr"); },
                            .openBatchRecognition = [&] { started.push_back("batch"); }});
  findTitled<WeButton>(page, text("account.voice.start"))->click();
  findTitled<WeButton>(page, text("account.ocr.capture"))->click();
  // The open buttons share one text, so they are clicked in the order they are found.
  for (WeButton* open : findAll<WeButton>(page))
    if (open->text() == text("common.open")) open->click();
  // Voice and screen text were clicked by name first; the AI panel and batch recognition follow in
  // page order.
  EXPECT_EQ(started, (std::vector<std::string>{"voice", "ocr", "ai", "batch"}));
  // No callback stands for the offline AI tab, so that click shows in the model's selected tab
  // instead.
  EXPECT_EQ(model->selectedTab(), SettingsTab::offlineAi);

  voice->set({AccountPage::VoicePhase::finishing, true});
  // The page takes up the new state through a posted event, which has to be delivered before the
  // button is looked for.
  QCoreApplication::sendPostedEvents();
  auto* finishing = findTitled<WeButton>(page, text("voice.click.finishing"));
  ASSERT_NE(finishing, nullptr);
  EXPECT_FALSE(finishing->isEnabled());
}

// The program's page gets its buttons' windows from what the program handed in.
TEST_F(AccountPageTest, TheProgramsPageOpensTheWindowsHandedIn) {
  std::vector<std::string> started;
  // These actions outlive the page and refer to the local vector, so they are taken back before
  // the test ends.
  OtherWindows::provide({.toggleAiPanel = [&] { started.push_back("ai"); },
                         .toggleVoice = [&] { started.push_back("voice"); },
                         .captureScreenText = [&] { started.push_back("ocr"); },
                         .openBatchRecognition = [&] { started.push_back("batch"); }});
  model->reload();
  {
    // Built without actions of its own, so its buttons use the provided ones.
    AccountPage page(*model);
    findTitled<WeButton>(page, text("account.voice.start"))->click();
    findTitled<WeButton>(page, text("account.ocr.capture"))->click();
    for (WeButton* open : findAll<WeButton>(page))
      if (open->text() == text("common.open")) open->click();
  }
  OtherWindows::provide({});
  EXPECT_EQ(started, (std::vector<std::string>{"voice", "ocr", "ai", "batch"}));
}

TEST(WordPackPageText, RowsNameTheirStateAndCount) {
  core::L10n::apply(core::UiLanguage::en);
  WordPackPageModel::Row row;
  row.name = "Medicine";
  row.category = "Science";
  row.entryCount = 1200;
  // Retired wins: a pack that is both retired and updatable shows only the retired mark.
  const std::tuple<bool, bool, std::string> titles[] = {
      {false, false, "Medicine"},
      {true, true, "Medicine  \u00b7  " + core::L10n::t("wordpack.retired")},
      {false, true, "Medicine  \u00b7  " + core::L10n::t("wordpack.hasUpdate")},
  };
  for (const auto& [retired, updatable, title] : titles)
    EXPECT_EQ(WordPackPage::rowTitle(row, retired, updatable), title);
  EXPECT_EQ(WordPackPage::rowCaption(row), "Science \u00b7 " + core::L10n::t("wordpack.entryCount", "1200"));
  // Without a category the separator goes too, and the caption is the count alone.
  row.category.clear();
  EXPECT_EQ(WordPackPage::rowCaption(row), core::L10n::t("wordpack.entryCount", "1200"));
}

using WordPackPageTest = EnglishPagesTest;

TEST_F(WordPackPageTest, OfflineWithoutPacksTheListSaysSoAndOffersNoRefresh) {
  settings->set(Key::offlineMode, true);
  model->reload();
  // No manager is given, so the list stays without packs and the page shows its empty states.
  WordPackPageModel packs({.manager = nullptr, .settings = settings, .mainQueue = &queue});
  packs.refreshLocal();
  WordPackPage page(packs, *model);
  EXPECT_TRUE(showsText(page, text("sync.offline.on")));
  EXPECT_TRUE(showsText(page, text("wordpack.offlineHint")));
  EXPECT_EQ(findTitled<WeButton>(page, text("wordpack.refresh")), nullptr);
  EXPECT_NE(findTitled<WeDropdownBase>(page, text("wordpack.language")), nullptr);

  // Goes through the model, so the open page hears of it and offers the refresh button again.
  model->setSetting(Key::offlineMode, false);
  // Delivers the pending deletions of all objects, so widgets the page has replaced with
  // deleteLater are no longer found.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_NE(findTitled<WeButton>(page, text("wordpack.refresh")), nullptr);
  EXPECT_TRUE(showsText(page, text("wordpack.empty")));
}

}  // namespace
}  // namespace tolv::app
