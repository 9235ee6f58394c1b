/*
 * Tests the root view of the settings window: which page it shows for the selected tab, how the
 * sidebar follows that choice, and when the content is rebuilt. Sidebar clicks and backdrop
 * changes are checked straight after the call, whereas a language or theme change takes effect on
 * the next event-loop turn and needs processEvents first. Switching replaces the page, so page
 * pointers are read from the root again afterwards. The height of the sidebar band is tested
 * separately as a plain calculation.
 */
#include "TolvType/Settings/Pages/settings_root_view.h"

#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QCoreApplication>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/Kit/sidebar_item_view.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Settings/Pages/input_page.h"
#include "TolvType/Settings/Pages/settings_sidebar.h"
#include "TolvType/Settings/Pages/welcome_page.h"
#include "TolvType/Translate/translate_settings_page.h"
#include "TolvType/Translate/translate_view.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

// The callbacks do nothing, so a click in these tests cannot open anything on the desktop.
PagesEnvironment harmless() {
  return {.installFonts = [](SettingsModel&) { return std::string(); },
          .openURL = [](const std::string&) {},
          .openInputSourceSettings = [] {}};
}

TEST(SettingsSidebarBand, FillsTheRoomAboveTheTabsWithinItsLimits) {
  const BackdropManifest::Sidebar spec{.bandHeight = 200, .minBandHeight = 90};
  struct Case {
    const char* name;
    core::Backdrop backdrop;
    double height;
    double tabs;
    std::optional<double> band;
  };
  // The expected heights follow height - tabs - 12, held between 90 and 200. At 712 that is
  // exactly 200, at 700 it is 188, and at 560 it is 48, which is raised to 90. With tabs still 0,
  // 600 gives 588, which is cut to 200.
  const Case cases[] = {
      {"no backdrop, no band", core::Backdrop::none, 900, 500, std::nullopt},
      {"a tall window, the largest band", core::Backdrop::grassland, 900, 500, 200},
      {"exactly fitting", core::Backdrop::grassland, 712, 500, 200},
      {"shrinking one point per point", core::Backdrop::grassland, 700, 500, 188},
      {"never below the smallest", core::Backdrop::grassland, 560, 500, 90},
      {"before the tabs are measured", core::Backdrop::desert, 600, 0, 200},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(SettingsSidebar::bandHeight(spec, c.backdrop, c.height, c.tabs), c.band);
  }
}

class SettingsRootViewTest : public testing::SettingsModelTest {
 protected:
  // The order matters: the bundle must be in place by the first call to shared(), because later
  // calls do not read the catalog again.
  void SetUp() override {
    // The shipped catalog is read once, from the build's bundle.
    core::testing::installBuildBundle();
    (void)BackdropManifest::shared();
    SettingsModelTest::SetUp();
    model->reload();
  }
  void TearDown() override {
    // The interface language is global and one test switches it to ug, so it is put back here.
    core::L10n::apply(core::UiLanguage::zh);
    SettingsModelTest::TearDown();
  }
  SettingsModel::Operations operations() override {
    // Keeps the base fixture's operations and adds the page factory that gives the translate test
    // its TranslationSettingsTab.
    auto operations = SettingsModelTest::operations();
    operations.makeTranslationPage = TranslationSettingsTab::make;
    return operations;
  }
  static std::vector<std::string> tabNames(const SettingsRootView& root) {
    std::vector<std::string> names;
    // Object names such as "about" keep the comparison independent of localized titles.
    for (const SidebarItemView* item : root.sidebar()->items())
      names.push_back(item->objectName().toStdString());
    return names;
  }
};

TEST_F(SettingsRootViewTest, TheSidebarHidesWelcomeOnceOnboardingIsDoneAndSelectsThePage) {
  model->setSelectedTab(SettingsTab::welcome);
  SettingsRootView root(*model, harmless());
  root.resize(1000, 720);
  EXPECT_EQ(tabNames(root).size(), 13u);
  EXPECT_EQ(tabNames(root).front(), "welcome");
  ASSERT_NE(dynamic_cast<WelcomePage*>(root.page()), nullptr);

  // The click marks onboarding as done, which takes the welcome item away, 13 down to 12, and
  // moves to the input page without another event-loop turn.
  static_cast<WelcomePage*>(root.page())->startButton()->click();
  EXPECT_EQ(root.pageTab(), SettingsTab::input);
  EXPECT_NE(dynamic_cast<InputPage*>(root.page()), nullptr);
  EXPECT_EQ(tabNames(root).size(), 12u);
  EXPECT_EQ(tabNames(root).front(), "input");

  for (SidebarItemView* item : root.sidebar()->items()) {
    if (item->objectName() != "about") continue;
    item->click();
  }
  EXPECT_EQ(model->selectedTab(), SettingsTab::about);
  EXPECT_EQ(root.pageTab(), SettingsTab::about);
  // Checks the other items as well, so one left selected from before fails.
  for (const SidebarItemView* item : root.sidebar()->items())
    EXPECT_EQ(item->isSelected(), item->objectName() == "about") << item->objectName().toStdString();
}

TEST_F(SettingsRootViewTest, TheTranslateTabShowsTheSettingsOwnTranslationWithoutInsertion) {
  model->setSelectedTab(SettingsTab::translate);
  SettingsRootView root(*model, harmless());
  root.resize(1000, 720);
  auto* page = dynamic_cast<TranslationSettingsPage*>(root.page());
  ASSERT_NE(page, nullptr);
  auto* tab = dynamic_cast<TranslationSettingsTab*>(model->translationPage());
  ASSERT_NE(tab, nullptr);
  // Compares addresses: the page must work on the tab's own model, not on a copy, or its state
  // would be lost with the page.
  EXPECT_EQ(&page->model(), &tab->model());
  EXPECT_EQ(page->view()->insertButton(), nullptr);

  // Leaving the tab replaces the page while the tab object stays with the model, so the page is
  // fetched anew and the tab pointer is kept.
  model->setSelectedTab(SettingsTab::about);
  QCoreApplication::processEvents();
  model->setSelectedTab(SettingsTab::translate);
  QCoreApplication::processEvents();
  page = dynamic_cast<TranslationSettingsPage*>(root.page());
  ASSERT_NE(page, nullptr);
  EXPECT_EQ(&page->model(), &tab->model()) << "the same model on every visit";
}

TEST_F(SettingsRootViewTest, WithoutABackdropTheTabsStartLowerAndNothingDrags) {
  model->setSetting(Key::backdrop, core::Backdrop::none);
  SettingsRootView root(*model, harmless());
  root.resize(1000, 720);
  // The drag area can report itself visible only in a shown window.
  root.show();
  EXPECT_FALSE(root.sidebar()->bandHeight());
  EXPECT_EQ(root.sidebar()->tabs()->y(), SettingsSidebar::kTabsTopWithoutBand);
  EXPECT_FALSE(root.sidebar()->dragArea()->isVisible());
  model->setSetting(Key::backdrop, core::Backdrop::grassland);
  ASSERT_TRUE(root.sidebar()->bandHeight());
  // The tabs begin where the band ends; the cast drops any fraction, as widget positions are whole
  // numbers.
  EXPECT_EQ(root.sidebar()->tabs()->y(), static_cast<int>(*root.sidebar()->bandHeight()));
  EXPECT_TRUE(root.sidebar()->dragArea()->isVisible());
}

TEST_F(SettingsRootViewTest, ThemeAppearanceOrLanguageRebuildsEverythingAndRightToLeftMirrors) {
  model->setSelectedTab(SettingsTab::input);
  SettingsRootView root(*model, harmless());
  root.resize(1000, 720);
  // The identity joins theme, appearance and language, so switching to ug changes just the last
  // part.
  EXPECT_EQ(SettingsRootView::identity(*model), "minimal-system-system");
  auto* page = dynamic_cast<InputPage*>(root.page());
  ASSERT_NE(page, nullptr);
  // Marks this page instance: the flag lives in the page, so a rebuilt page must have it back at
  // false.
  page->zhFuzzySheet().set(true);
  EXPECT_EQ(root.layoutDirection(), Qt::LeftToRight);

  model->setUiLanguage(core::UiLanguage::ug);
  // Because the rebuild waits a turn, a handler inside the page can change the language without
  // its page being destroyed while it runs.
  EXPECT_EQ(root.page(), page) << "built on the next turn";
  QCoreApplication::processEvents();
  EXPECT_EQ(SettingsRootView::identity(*model), "minimal-system-ug");
  EXPECT_EQ(root.layoutDirection(), Qt::RightToLeft);
  auto* rebuilt = dynamic_cast<InputPage*>(root.page());
  ASSERT_NE(rebuilt, nullptr);
  EXPECT_NE(rebuilt, page);
  EXPECT_FALSE(rebuilt->zhFuzzySheet().value());

  model->setSetting(Key::appTheme, core::AppTheme::pine);
  QCoreApplication::processEvents();
  EXPECT_NE(root.page(), rebuilt);
}

}  // namespace
}  // namespace tolv::app
