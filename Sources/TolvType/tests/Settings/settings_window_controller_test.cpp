// The settings window opened, reopened and closed as the program and the
// settings application do, offscreen, over a store of the test's own.
#include "TolvType/Settings/settings_window_controller.h"

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <QApplication>
#include <QTest>

#include "Platform/Files/folders.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Settings/Window/titled_window.h"
#include "TolvType/Settings/settings_model.h"
#include "TolvType/Settings/settings_tab_presentation.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {
namespace {

using core::SettingsKey;

// Drives a settings window controller through showing, reopening and closing, and checks the tab
// names, titles and symbols apart from it. The fixture gives the controller a real settings model
// over a file of the test's own, while its environment callbacks record root views, activation
// policies and terminations instead of acting on the process. Tests go through show and the real
// close button, then compare those records with the state of the window and the model. A
// controller starts without a window, so one has to be shown before window() is used.
class SettingsWindowControllerTest : public ::testing::Test {
 protected:
  void SetUp() override {
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    const auto file = platform::Folders::preferences() / (std::string(test->name()) + ".settings-window.ini");
    // Drops what an earlier run left under the same test name, so the store starts from its
    // defaults.
    std::filesystem::remove(file);
    settings = std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(file), false);
    settings->setUiLanguage(core::UiLanguage::en);
    SettingsModel::Operations quiet{
        .refreshEnvironment = [](SettingsModel&) {},
        .sessionState = [] { return core::AccountSessionState::loading(); },
        .fetchProfile = [](SettingsModel::ProfileCompletion) {},
        .retrySessionRead = [] {},
        .refreshAccountState = [](SettingsModel&) {},
    };
    controller = std::make_unique<SettingsWindowController>(
        std::make_unique<SettingsModel>(settings, quiet, &queue),
        SettingsWindowController::Environment{
            .makeRootView =
                [this](SettingsModel& model) {
                  // Keeps the model's address, so a test can tell both how often a root view was
                  // made and for which model.
                  rootModels.push_back(&model);
                  return new QWidget;
                },
            .setActivationPolicy = [this](ActivationPolicy policy) { policies.push_back(policy); },
            .terminate = [this] { ++terminations; },
        });
  }
  void TearDown() override { core::L10n::apply(core::UiLanguage::zh); }

  // The ASSERT returns from this helper alone; the calling test goes on after a failure here.
  void shown(SettingsTab tab) {
    controller->show(tab);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
  }
  // Clicks the middle of the title bar button, so closing takes the path a user's click takes
  // rather than a direct call to close().
  void closeWithTheButton() {
    WindowButton* close = controller->window()->standardWindowButton(WindowButtonType::close);
    QTest::mouseClick(close, Qt::LeftButton, {}, close->rect().center());
  }

  // Members are destroyed in reverse order: the controller, declared last, goes first, while the
  // queue and the vectors its callbacks write to still exist.
  platform::ManualScheduler queue;
  std::shared_ptr<core::ImeSettings> settings;
  std::vector<SettingsModel*> rootModels;
  std::vector<ActivationPolicy> policies;
  int terminations = 0;
  std::unique_ptr<SettingsWindowController> controller;
};

TEST_F(SettingsWindowControllerTest, CreatingTheControllerMakesNoWindow) {
  EXPECT_EQ(controller->window(), nullptr);
  EXPECT_TRUE(policies.empty());
}

TEST_F(SettingsWindowControllerTest, TypingOpensOnTheWelcomePageUntilOnboardingIsDone) {
  struct Case {
    const char* name;
    bool onboardingDone;
    SettingsTab asked;
    SettingsTab shown;
  };
  // Before onboarding, just the typing tab is redirected: input gives welcome, while phrasesClip
  // stays phrasesClip. Once the flag is set, input opens as asked.
  const Case cases[] = {
      {"typing before onboarding", false, SettingsTab::input, SettingsTab::welcome},
      {"another tab before onboarding", false, SettingsTab::phrasesClip, SettingsTab::phrasesClip},
      {"welcome itself", false, SettingsTab::welcome, SettingsTab::welcome},
      {"typing after onboarding", true, SettingsTab::input, SettingsTab::input},
      {"another tab after onboarding", true, SettingsTab::offlineAi, SettingsTab::offlineAi},
  };
  // One controller serves all the rows, so the redirect has to be decided anew at show() from the
  // stored flag, not once at creation.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    settings->set(SettingsKey::onboardingDone, c.onboardingDone);
    controller->show(c.asked);
    EXPECT_EQ(controller->model().selectedTab(), c.shown);
  }
}

TEST_F(SettingsWindowControllerTest, TheFirstShowingMakesTheTitledWindowAroundTheRootView) {
  shown(SettingsTab::about);
  TitledWindow* window = controller->window();
  EXPECT_EQ(window->windowTitle().toStdString(), "TolvType Settings");
  EXPECT_EQ(window->objectName().toStdString(), "tolv-settings");
  EXPECT_EQ(window->size(), QSize(1000, 720));
  EXPECT_EQ(window->minimumSize(), QSize(880, 600));
  EXPECT_TRUE(window->isVisible());
  // One entry, the controller's own model: the root view was built once and not around a copy.
  EXPECT_EQ(rootModels, std::vector{&controller->model()});
  // The content covers the window from its top left corner, so no strip is set aside for the title
  // bar.
  EXPECT_EQ(window->content()->geometry(), window->rect());
  for (const auto type : {WindowButtonType::close, WindowButtonType::miniaturize, WindowButtonType::zoom}) {
    EXPECT_TRUE(window->standardWindowButton(type)->isEnabled());
  }
  // Showing makes the process an accessory exactly once.
  EXPECT_EQ(policies, std::vector{ActivationPolicy::accessory});
}

TEST_F(SettingsWindowControllerTest,
       ShowingAnOpenWindowReloadsSwitchesTabAndAppearanceButMakesNoSecondWindow) {
  // Without this the typing tab would open as welcome.
  settings->set(SettingsKey::onboardingDone, true);
  shown(SettingsTab::input);
  TitledWindow* first = controller->window();
  // Lies between the minimum of 880 by 600 and the initial 1000 by 720, so a second showing that
  // applied the initial size again would be noticed.
  first->resize(900, 640);
  // Another process changes the store meanwhile.
  settings->set(SettingsKey::keySound, !controller->model().setting(SettingsKey::keySound));
  // Written to the store alone; the window takes on the dark palette through the next showing.
  settings->set(SettingsKey::appearance, core::AppearanceMode::dark);
  shown(SettingsTab::appearance);
  EXPECT_EQ(controller->window(), first);
  EXPECT_EQ(rootModels.size(), 1u);
  EXPECT_EQ(first->size(), QSize(900, 640));
  EXPECT_EQ(controller->model().selectedTab(), SettingsTab::appearance);
  // The stored value was set to the opposite of what the model held, so they agree only if showing
  // made the model read the store again.
  EXPECT_EQ(controller->model().setting(SettingsKey::keySound), settings->get(SettingsKey::keySound));
  const QPalette dark = ZaRI::appearancePalette(core::AppearanceMode::dark);
  EXPECT_EQ(first->palette().color(QPalette::Window), dark.color(QPalette::Window));
}

// The window made under English is kept after closing, so its title has to be set at each showing
// and not just when it is created.
TEST_F(SettingsWindowControllerTest, ReopeningAfterAChangeOfInterfaceLanguageRetitlesTheWindow) {
  shown(SettingsTab::about);
  closeWithTheButton();
  settings->setUiLanguage(core::UiLanguage::zh);
  shown(SettingsTab::about);
  EXPECT_EQ(controller->window()->windowTitle().toStdString(), "TolvType 设置");
}

// Closing hides the window without destroying it: the pointer and the selected tab survive, and
// the next showing uses the same object. The policy goes from accessory to prohibited, and
// terminate is not called.
TEST_F(SettingsWindowControllerTest, ClosingInTheServerReturnsItToTheBackgroundAndKeepsTheWindow) {
  shown(SettingsTab::voice);
  TitledWindow* window = controller->window();
  closeWithTheButton();
  EXPECT_FALSE(window->isVisible());
  EXPECT_EQ(controller->window(), window);
  EXPECT_EQ(terminations, 0);
  EXPECT_EQ(policies, (std::vector{ActivationPolicy::accessory, ActivationPolicy::prohibited}));
  EXPECT_EQ(controller->model().selectedTab(), SettingsTab::voice);
  shown(SettingsTab::voice);
  EXPECT_EQ(controller->window(), window);
}

TEST_F(SettingsWindowControllerTest, ClosingTheSettingsApplicationEndsIt) {
  // Turns closing from going into the background into ending the program.
  controller->standaloneQuitOnClose = true;
  shown(SettingsTab::input);
  closeWithTheButton();
  EXPECT_EQ(terminations, 1);
  // No prohibited entry follows, since the program ends instead of staying on in the background.
  EXPECT_EQ(policies, std::vector{ActivationPolicy::accessory});
}

TEST(SettingsTab, TabsComeFromTheirExactRawValuesAndAreTitledInSidebarOrder) {
  // Matching is exact: a capital first letter or a trailing space gives no tab, not the nearest
  // one.
  EXPECT_EQ(core::fromRawValue<SettingsTab>("phrasesClip"), SettingsTab::phrasesClip);
  EXPECT_EQ(core::fromRawValue<SettingsTab>("PhrasesClip"), std::nullopt);
  EXPECT_EQ(core::fromRawValue<SettingsTab>("input "), std::nullopt);
  core::L10n::apply(core::UiLanguage::en);
  std::vector<std::string> titles;
  // The rows of the raw value table set the order, so moving a row there moves its title and
  // symbol here.
  for (const auto& [tab, raw] : core::RawValues<SettingsTab>::rows) {
    titles.push_back(core::L10n::t(std::string(settingsTabTitleKey(tab))));
  }
  // The titles are already gathered as strings, so the language can be put back before they are
  // compared.
  core::L10n::apply(core::UiLanguage::zh);
  EXPECT_EQ(titles, (std::vector<std::string>{"Welcome", "Typing", "Languages & Layouts", "Voice Input",
                                              "Translate", "Phrases & Clipboard", "Cloud lexicons",
                                              "Appearance", "Shortcuts", "Backup & Cross-Device", "Account",
                                              "Offline OCR", "Updates & Feedback"}));
  // Every tab's sidebar symbol, in order; each is one the kit draws, or this
  // would not have compiled.
  std::vector<std::string_view> icons;
  for (const auto& [tab, raw] : core::RawValues<SettingsTab>::rows)
    icons.push_back(settingsTabIcon(tab).name());
  EXPECT_EQ(icons,
            (std::vector<std::string_view>{"sparkles", "keyboard", "globe", "mic", "arrow.left.arrow.right",
                                           "clipboard", "icloud.and.arrow.down", "sun.max", "bolt", "icloud",
                                           "person", "cpu", "info.circle"}));
}

}  // namespace
}  // namespace tolv::app
