/*
 * Clicks real widgets on the settings pages, then reads back the settings store, the model and the
 * list of posted keys that the shared fixture holds. Controls are found by localized title through
 * findTitled, while findAll counts them, so an unexpected control shows up as a wrong count.
 * Outside effects go through recording(), which turns link and desktop-settings requests into
 * strings. State that a page is built from, such as the edition or the OtherWindows provider, is
 * set before the page is constructed.
 */
#include <algorithm>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QLabel>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/Dropdown/we_dropdown.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Kit/we_switch.h"
#include "TolvType/Settings/Pages/about_page.h"
#include "TolvType/Settings/Pages/input_page.h"
#include "TolvType/Settings/Pages/language_switches.h"
#include "TolvType/Settings/Pages/languages_page.h"
#include "TolvType/Settings/Pages/latin_apps_sheet.h"
#include "TolvType/Settings/Pages/legal_links.h"
#include "TolvType/Settings/Pages/radio_row.h"
#include "TolvType/Settings/Pages/welcome_page.h"
#include "TolvType/Settings/Pages/zh_fuzzy_sheet.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/tests/Settings/Pages/page_widget_search.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

// Looks the string up at call time, so expected titles follow the current language instead of
// fixed wording.
QString text(std::string_view key) { return QString::fromStdString(core::L10n::t(key)); }

using testing::findAll;
using testing::findTitled;

// The lambdas hold opened by reference, so the vector must outlive the page that uses this
// environment. Both openers append to the one list: a link adds its address, the input source
// request adds the fixed marker "input sources".
PagesEnvironment recording(std::vector<std::string>& opened) {
  return {.installFonts = [](SettingsModel&) { return std::string("installed"); },
          .openURL = [&opened](const std::string& url) { opened.push_back(url); },
          .openInputSourceSettings = [&opened] { opened.push_back("input sources"); }};
}

using InputPageTest = testing::SettingsModelTest;

TEST_F(InputPageTest, EverySwitchStoresItsOwnSettingAndNothingElse) {
  // Pairs a title key with the setting its switch must flip. The size check ties the table to the
  // page, so a switch added to InputPage fails the test until it has a row here.
  const std::pair<const char*, core::BoolKey> rows[] = {
      {"input.learning", Key::learningEnabled},
      {"input.incognito", Key::incognito},
      {"details.emojiSuggest", Key::emojiSuggest},
      {"input.zhMixedEnglish", Key::zhMixedEnglish},
      {"input.typo", Key::typoCorrection},
      {"input.morph", Key::morphRecall},
      {"input.abbrev", Key::abbrevInput},
      {"input.translitFuzzy", Key::translitFuzzy},
      {"input.numAssoc", Key::numAssoc},
      {"input.phraseInComplete", Key::phraseInComplete},
      {"input.doubleSpacePeriod", Key::doubleSpacePeriod},
      {"details.symbolAutoconvert", Key::symbolAutoconvert},
      {"details.autoNumbering", Key::autoNumbering},
      {"details.pairComplete", Key::pairComplete},
      {"input.latinSwitchCommitsComposing", Key::latinSwitchCommitsComposing},
      {"input.gameMode", Key::gameMode},
      {"details.zhSlashCaesura", Key::zhSlashCaesura},
      {"details.zhSpaceLatin", Key::zhSpaceLatin},
      {"details.zhSpaceDigit", Key::zhSpaceDigit},
      {"details.zhFullwidthAscii", Key::zhFullwidthAscii},
      {"input.autoSpaceMixed", Key::autoSpaceMixed},
      {"offline.title", Key::offlineMode},
  };
  model->reload();
  InputPage page(*model);
  EXPECT_EQ(findAll<WeSwitch>(page).size(), std::size(rows));
  for (const auto& [title, key] : rows) {
    SCOPED_TRACE(title);
    WeSwitch* control = findTitled<WeSwitch>(page, text(title));
    ASSERT_NE(control, nullptr);
    // Reading the current value first makes the check work for switches that start on as well as
    // those that start off.
    const bool before = settings->get(key);
    // Emptied per row, so an extra or repeated notification from this one click fails the
    // comparison.
    posted.clear();
    control->click();
    EXPECT_EQ(settings->get(key), !before);
    EXPECT_EQ(posted, std::vector<std::string>{std::string(key.key)});
  }
}

TEST_F(InputPageTest, SmartSpaceSelectStoresAutoAndTheSheetButtonsStoreNothing) {
  // Starts from off so that choosing smart is a real change; the reload brings the value written
  // straight to the store into the model.
  settings->set(Key::spaceSelect, core::SpaceSelectMode::off);
  model->reload();
  // The window's sheet layer draws the page's sheets.
  QWidget window;
  WeSheetCenter sheets;
  setWeSheetCenter(&window, sheets);
  // The window is the parent and Qt deletes children with their parent, so there is no matching
  // delete.
  auto& page = *new InputPage(*model, &window);
  WeSheetLayer layer(sheets, &window);
  window.show();
  // The enum value smart is persisted as the string "auto", so the raw defaults entry is read; the
  // typed setting would hide the spelling.
  model->binding(Key::spaceSelect).set(core::SpaceSelectMode::smart);
  EXPECT_EQ(defaults->string("space_select"), "auto");
  // Cleared after the space-select change, so the final emptiness check covers both sheet buttons
  // and the close in between.
  posted.clear();
  findTitled<WeButton>(page, text("input.manage"))->click();
  EXPECT_TRUE(page.latinAppsSheet().value());
  ASSERT_TRUE(sheets.entry());
  // Closing the sheet (Escape, Close) clears the page's flag.
  sheets.close();
  EXPECT_FALSE(page.latinAppsSheet().value());
  findTitled<WeButton>(page, text("input.zhFuzzy.set"))->click();
  EXPECT_TRUE(page.zhFuzzySheet().value());
  // The flag alone does not prove which sheet was opened, so the cast checks the type of the
  // content.
  EXPECT_NE(dynamic_cast<ZhFuzzySheet*>(sheets.entry()->content.data()), nullptr);
  EXPECT_TRUE(posted.empty());
}

using LatinAppsSheetTest = testing::SettingsModelTest;

TEST_F(LatinAppsSheetTest, ListsTheStoredAppsWithARemoveButtonOrTheEmptyNote) {
  const QString remove = text("common.remove");
  // Searches afresh on each call, because the sheet replaces its list when the apps change and
  // buttons found earlier may already be deleted.
  const auto removeButtons = [&](const QWidget& sheet) {
    std::vector<WeButton*> found;
    for (WeButton* button : findAll<WeButton>(sheet))
      if (button->accessibleTitle() == remove) found.push_back(button);
    return found;
  };
  const auto shows = [&](const QWidget& sheet, const QString& wanted) {
    for (const QLabel* label : sheet.findChildren<QLabel*>())
      if (label->text() == wanted) return true;
    return false;
  };
  model->reload();
  LatinAppsSheet sheet(*model);
  EXPECT_TRUE(shows(sheet, text("input.latinApps.empty")));
  EXPECT_TRUE(removeButtons(sheet).empty());

  // The two identifiers differ in case alone and both are kept, hence the two remove buttons
  // expected below.
  model->addLatinApp("org.example.Term");
  model->addLatinApp("org.example.term");
  // The list built before is deleted on the next turn.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_FALSE(shows(sheet, text("input.latinApps.empty")));
  // Not installed here: the identifier is the name, on one line.
  EXPECT_TRUE(shows(sheet, "org.example.Term"));
  ASSERT_EQ(removeButtons(sheet).size(), 2u);
  // Removes "org.example.Term"; the lower-case entry must survive, so removal is case-sensitive
  // too.
  removeButtons(sheet).front()->click();
  // The clicked button sits in the list being replaced. Until the deferred deletion runs, the old
  // widgets could still be found and counted.
  QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
  EXPECT_EQ(settings->latinAutoApps(), std::vector<std::string>{"org.example.term"});
  EXPECT_EQ(removeButtons(sheet).size(), 1u);
}

using LanguagesPageTest = testing::SettingsModelTest;

TEST_F(LanguagesPageTest, ShowsOnlyTheLanguagesAndSwitchesOfTheEdition) {
  struct Case {
    const char* edition;
    std::vector<core::BoolKey> switches;
    std::size_t radioRows;  // languages and the four encodings
    bool tibetanScheme;
  };
  // In the full edition, six languages and four encodings give 10 radio rows, so the button check
  // below expects 2 + (10 - 4) * 4 = 26. The mongolian edition has 3 + 4 = 7 rows and therefore 2
  // + 3 * 4 = 14 buttons.
  const Case cases[] = {
      {"full",
       {Key::boAutoTsheg, Key::boSpaceTsheg, Key::ugAutoHamza, Key::zhTraditional, Key::zhPunctChinese},
       6 + 4,
       true},
      {"mongolian", {Key::zhTraditional, Key::zhPunctChinese}, 3 + 4, false},
  };
  std::vector<std::string> opened;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edition);
    // The edition is global state read by TolvEdition::current(), so it is installed before the
    // switch list is requested and the page is built.
    core::testing::installEdition(c.edition);
    // Comparing the key names as vectors checks the order of the switches as well as their
    // presence.
    std::vector<std::string> keys;
    for (const auto& entry : languageSwitches(core::TolvEdition::current())) keys.emplace_back(entry.key.key);
    std::vector<std::string> expected;
    for (const auto& key : c.switches) expected.emplace_back(key.key);
    EXPECT_EQ(keys, expected);
    model->reload();
    LanguagesPage page(*model, recording(opened));
    EXPECT_EQ(findAll<RadioRow>(page).size(), c.radioRows);
    EXPECT_EQ(findTitled<WeDropdownBase>(page, text("lang.bo.variant")) != nullptr, c.tibetanScheme);
    EXPECT_EQ(findAll<WeSwitch>(page).size(), c.switches.size());
    // Install, the try-out card's Clear, and a row of four
    // personal-dictionary buttons per language.
    EXPECT_EQ(findAll<WeButton>(page).size(), 2 + (c.radioRows - 4) * 4);
  }
}

TEST_F(LanguagesPageTest, TheSecondTibetanSwitchFillsTheRuleWithTheSpaceTsheg) {
  // Index 1 is the boSpaceTsheg switch, in the order the previous test checks.
  const auto switches = languageSwitches(core::TolvEdition::full);
  EXPECT_EQ(switches[1].title, core::L10n::t("lang.bo.rule", core::L10n::t("rules.bo.spaceTsheg")));
  EXPECT_EQ(switches[1].tipKey, "lang.bo.spaceTsheg.caption");
}

TEST_F(LanguagesPageTest, ChoosingRowsStoresTheLanguageAndEncodingAndInstallShowsTheResult) {
  std::vector<std::string> opened;
  model->reload();
  LanguagesPage page(*model, recording(opened));
  // Language rows are titled with displayName, not a string key. One click has to reach both the
  // stored input language and the keyboard preview.
  findTitled<RadioRow>(page, QString::fromStdString(core::displayName(core::Language::zh)))->click();
  EXPECT_EQ(settings->inputLanguage(), core::Language::zh);
  EXPECT_EQ(model->keyboardPreviewLanguage(), core::Language::zh);
  findTitled<RadioRow>(page, text("enc.menksoft"))->click();
  EXPECT_EQ(settings->get(Key::mvfEncoding), core::MongolianEncoding::menksoft);
  EXPECT_TRUE(findTitled<RadioRow>(page, text("enc.menksoft"))->isSelected());
  // The string returned by the installFonts lambda in recording() must end up as the model's font
  // status.
  findTitled<WeButton>(page, text("lang.installFont"))->click();
  EXPECT_EQ(model->fontStatus(), "installed");
}

using AboutPageTest = testing::SettingsModelTest;

TEST_F(AboutPageTest, SupportedLanguagesFollowTheEdition) {
  core::testing::installEdition("mongolian");
  const std::string slash = " / ";
  EXPECT_EQ(AboutPage::supportedLanguages(), core::displayName(core::Language::mvf) + slash +
                                                 core::displayName(core::Language::mnCyrl) + slash +
                                                 core::displayName(core::Language::zh));
  core::testing::installEdition("full");
  const std::string full = AboutPage::supportedLanguages();
  // Six languages need five separators. Counting slashes relies on no display name containing one.
  EXPECT_EQ(std::count(full.begin(), full.end(), '/'), 5);
}

TEST_F(AboutPageTest, DiagnosticsCaptionHasALineForEachThingToSay) {
  EXPECT_FALSE(AboutPage::diagnosticsStatus(*model));
  model->setDiagnosticsMessage("done");
  EXPECT_EQ(AboutPage::diagnosticsStatus(*model), "done");
}

TEST_F(AboutPageTest, ViewShowsTheLicencesAndTheLegalLinksInOrder) {
  std::vector<std::string> opened;
  AboutPage page(*model, recording(opened));
  // A child of a window that was never shown reports isVisible() as false, so without this the
  // expanded check could not pass.
  page.show();
  auto* links = findAll<LegalLinks>(page).empty() ? nullptr : findAll<LegalLinks>(page).front();
  ASSERT_NE(links, nullptr);
  EXPECT_FALSE(links->isVisible());
  findTitled<WeButton>(page, text("about.view"))->click();
  EXPECT_TRUE(links->isVisible());
  EXPECT_NE(findTitled<WeButton>(page, text("about.collapse")), nullptr);
  // The clicks follow the search order, so the recorded list proves that privacy comes before
  // terms.
  for (WeButton* button : findAll<WeButton>(*links)) button->click();
  EXPECT_EQ(opened, (std::vector<std::string>{LegalLinks::address("privacy"), LegalLinks::address("terms")}));
  EXPECT_TRUE(opened[0].ends_with("/ime/legal/privacy.html"));
  EXPECT_TRUE(opened[0].starts_with("https://"));
  findTitled<WeButton>(page, text("about.collapse"))->click();
  EXPECT_FALSE(links->isVisible());
}

using WelcomePageTest = testing::SettingsModelTest;

TEST_F(WelcomePageTest, GetStartedStoresOnboardingAndMovesToTheInputPage) {
  std::vector<std::string> opened;
  model->reload();
  model->setSelectedTab(SettingsTab::welcome);
  WelcomePage page(*model, recording(opened));
  findTitled<WeButton>(page, text("common.open"))->click();
  EXPECT_EQ(opened, std::vector<std::string>{"input sources"});
  // Emptied so the last check sees the start button alone: it posts the onboarding key once, and
  // the move to another tab posts nothing.
  posted.clear();
  page.startButton()->click();
  EXPECT_TRUE(settings->get(Key::onboardingDone));
  EXPECT_TRUE(model->setting(Key::onboardingDone));
  EXPECT_EQ(model->selectedTab(), SettingsTab::input);
  EXPECT_EQ(posted, std::vector<std::string>{"onboarding_done"});
}

// The page knows whether TolvType is an input source already; where the
// desktop cannot tell, it asks the user to add it.
TEST_F(WelcomePageTest, SaysWhetherTolvTypeIsAnInputSourceAlready) {
  struct Case {
    const char* name;
    // The answer can be yes, no or an empty optional for unknown, and the function itself may be
    // empty. Calling an empty std::function throws, so that case has to be handled without a call.
    std::function<std::optional<bool>()> enabled;
    const char* title;
  };
  const Case cases[] = {
      {"added", [] { return std::optional<bool>(true); }, "welcome.input.added"},
      {"not added", [] { return std::optional<bool>(false); }, "welcome.input"},
      {"unknown", [] { return std::optional<bool>(); }, "welcome.input"},
      {"nobody to ask", nullptr, "welcome.input"},
  };
  std::vector<std::string> opened;
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    OtherWindows::provide({.ownSourceEnabled = c.enabled});
    WelcomePage page(*model, recording(opened));
    EXPECT_EQ(page.inputRow()->title(), text(c.title));
    // The desktop's settings still add the languages' own sources.
    findTitled<WeButton>(page, text("common.open"))->click();
  }
  // The provider is shared state that outlives this test, so the last case is replaced for
  // whatever runs next.
  OtherWindows::provide({});
  // One click per page gives four entries, so the button works whatever the answer was.
  EXPECT_EQ(opened.size(), std::size(cases));
}

}  // namespace
}  // namespace tolv::app
