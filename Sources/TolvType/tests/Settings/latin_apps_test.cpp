/*
 * Checks how the settings model offers, adds and describes the applications that switch to Latin
 * input. The fixture replaces three of the model's operations with lists the tests fill, so no
 * real process or file dialog is involved. Added identifiers go through the model into the
 * settings store, and the tests compare both sides. Desktop files picked from disk are real files
 * written under the home folder the platform reports.
 */
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "TolvType/Settings/settings_model.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app {
namespace {

namespace fs = std::filesystem;
using Candidate = SettingsModel::LatinAppCandidate;
using Info = SettingsModel::LatinAppDisplayInfo;

// The Latin-application actions over running and installed applications the
// test sets, and the applications it chooses.
class LatinAppsTest : public testing::SettingsModelTest {
 protected:
  // Extends the base set instead of replacing it, so the session and profile operations stay in
  // place. The lambdas read the members when called, which is why a test can fill the lists after
  // SetUp has built the model.
  SettingsModel::Operations operations() override {
    auto operations = SettingsModelTest::operations();
    operations.runningApplications = [this] { return running; };
    operations.findApplication =
        [this](std::string_view identifier) -> std::optional<platform::InstalledApplication> {
      for (const auto& application : installed) {
        // stem() drops only the last extension, so "org.example.term.desktop" gives
        // "org.example.term" with its dots kept.
        if (application.desktopFile.stem() == identifier) return application;
      }
      return std::nullopt;
    };
    operations.chooseApplications = [this] { return chosen; };
    return operations;
  }

  // Gives each test its own folder by its name. The stream is a temporary that closes at the end
  // of its statement, so the text is on disk before the path is returned.
  fs::path desktopFile(const std::string& name, const std::string& text) {
    const auto folder = platform::Folders::home() / "applications" /
                        ::testing::UnitTest::GetInstance()->current_test_info()->name();
    fs::create_directories(folder);
    std::ofstream(folder / name) << text;
    return folder / name;
  }

  std::vector<platform::RunningApplication> running;
  std::vector<platform::InstalledApplication> installed;
  std::vector<fs::path> chosen;
};

TEST_F(LatinAppsTest, RunningAppsOfferUnlistedRegularApplicationsByName) {
  // Entries without an identifier or with a false last field are left out, and one without a name
  // shows its identifier. Names sort without regard to case, and equal ones keep their running
  // order: Alpha, alpha, Alpha. Two instances of one application stay two rows.
  running = {
      {"org.example.beta", "beta", true},     {std::nullopt, "No identifier", true},
      {"org.example.agent", "Agent", false},  {"org.example.Alpha", "Alpha", true},
      {"org.example.term", "Terminal", true}, {"org.example.alpha2", "alpha", true},
      {"org.example.Alpha", "Alpha", true},   {"org.example.unnamed", std::nullopt, true},
  };
  model->addLatinApp("org.example.term");
  EXPECT_EQ(model->runningApps(), (std::vector<Candidate>{
                                      {"org.example.Alpha", "Alpha"},
                                      {"org.example.alpha2", "alpha"},
                                      {"org.example.Alpha", "Alpha"},
                                      {"org.example.beta", "beta"},
                                      {"org.example.unnamed", "org.example.unnamed"},
                                  }));

  // Listed: gone from the offer at once, both instances.
  model->addLatinApp("org.example.Alpha");
  EXPECT_EQ(model->runningApps(), (std::vector<Candidate>{
                                      {"org.example.alpha2", "alpha"},
                                      {"org.example.beta", "beta"},
                                      {"org.example.unnamed", "org.example.unnamed"},
                                  }));
}

TEST_F(LatinAppsTest, ChosenApplicationsAreAddedInOrderSkippingWhatIsNoApplication) {
  const std::string application = "[Desktop Entry]\nType=Application\nName=App\nExec=app\n";
  model->addLatinApp("org.example.listed");
  // Three entries must be skipped: one without the desktop group, one with valid text but the
  // wrong extension, and one that does not exist. The one already listed must not appear twice.
  chosen = {
      desktopFile("org.example.b.desktop", application),
      desktopFile("broken.desktop", "Name=No group\n"),
      desktopFile("org.example.listed.desktop", application),
      desktopFile("notes.txt", application),
      platform::Folders::home() / "absent.desktop",
      desktopFile("org.example.a.desktop", application),
  };
  model->chooseLatinAppFromDisk();
  // The store keeps its list sorted.
  const std::vector<std::string> expected{"org.example.a", "org.example.b", "org.example.listed"};
  EXPECT_EQ(model->latinAutoApps(), expected);
  EXPECT_EQ(settings->latinAutoApps(), expected);

  chosen.clear();  // cancelled
  // Drops the notifications from the first choice, so the last check covers only the cancelled
  // one.
  posted.clear();
  model->chooseLatinAppFromDisk();
  EXPECT_TRUE(posted.empty());
}

TEST_F(LatinAppsTest, ListedIdentifiersShowTheInstalledApplicationOrThemselves) {
  const auto app = [](const char* identifier, const char* name, const char* icon) {
    platform::InstalledApplication application;
    application.desktopFile = fs::path("/usr/share/applications") / (std::string(identifier) + ".desktop");
    application.entry.name = name;
    application.entry.icon = icon;
    return application;
  };
  // Each entry tries one display rule. "Terminal.app" loses its suffix, but "Editor.application"
  // keeps its own. ".app" would leave nothing, so the identifier is shown, as for an empty name.
  // An empty icon gives the generic one.
  installed = {app("org.example.term", "Terminal.app", "utilities-terminal"),
               app("org.example.editor", "Editor.application", "/opt/editor/icon.png"),
               app("org.example.blank", "", ""), app("org.example.dotapp", ".app", "x")};
  struct Case {
    const char* identifier;
    Info expected;
  };
  const Case cases[] = {
      {"org.example.term", {"org.example.term", "Terminal", "utilities-terminal", true}},
      {"org.example.editor", {"org.example.editor", "Editor.application", "/opt/editor/icon.png", true}},
      {"org.example.blank", {"org.example.blank", "org.example.blank", "application-x-executable", true}},
      {"org.example.dotapp", {"org.example.dotapp", "org.example.dotapp", "x", true}},
      {"org.example.gone", {"org.example.gone", "org.example.gone", std::nullopt, false}},
  };
  for (const auto& c : cases) EXPECT_EQ(model->resolveLatinAppInfo(c.identifier), c.expected) << c.identifier;
}

}  // namespace
}  // namespace tolv::app
