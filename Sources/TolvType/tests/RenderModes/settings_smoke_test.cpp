/*
 * Runs the settings round-trip check inside a bundle installed for a chosen edition, then reads
 * its result and printed report. One test puts a user's settings and a leftover check store around
 * the run and expects neither to leak into the other. The other installs an edition in which one
 * round trip cannot succeed and expects the report to go on past it. The installed main bundle
 * outlives a test, so the second one puts the full edition back at its end.
 */
#include "TolvType/RenderModes/settings_smoke.h"

#include <filesystem>
#include <fstream>
#include <sstream>

#include <gtest/gtest.h>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/folders.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

// The built bundle's resources under the information of `edition`.
void installEditionWithResources(std::string_view edition) {
  // The path carries the edition's name, so editions do not share an Info.json and installing one
  // again rewrites its own.
  const auto contents =
      platform::Folders::applicationSupport() / (std::string(edition) + ".app") / "Contents";
  std::filesystem::create_directories(contents);
  std::ofstream(contents / "Info.json") << R"({"CFBundleIdentifier": "cn.sarvelun.inputmethod.TolvType", )"
                                        << R"("TolvEdition": ")" << edition << "\"}";
  const auto resources = contents / "Resources";
  // Creating a link that exists throws, and both tests install the full edition, so the link is
  // made once and then kept.
  if (!std::filesystem::exists(resources))
    std::filesystem::create_directory_symlink(
        std::filesystem::path(TOLV_TEST_BUILD_BUNDLE) / "Contents/Resources", resources);
  platform::Bundle::installMain(*platform::Bundle::open(contents));
}

TEST(SettingsSmoke, PassesOverALeftoverStoreAndLeavesTheUsersSettingsAlone) {
  installEditionWithResources("full");
  const auto user = platform::UserDefaults::standard();
  core::ImeSettings userSettings(user, false);
  userSettings.set(Key::skin, core::CandidateSkin::pine);
  userSettings.set(Key::typoCorrection, false);
  const auto userFile = user->file();
  // Taken after both writes above, so the comparison at the end covers the two changed keys and
  // would also show a key the run had added.
  const auto before = user->dictionaryRepresentation();
  // What a run that died half-way would have left in the check's store.
  const auto suite = platform::UserDefaults::suite(SettingsSmoke::kSuiteName);
  // The leftover skin differs from the user's pine, so a mix-up of the two stores shows.
  ASSERT_TRUE(suite->set("ui.skin", "starry"));
  ASSERT_TRUE(suite->set("recall.morph", false));

  std::ostringstream out;
  EXPECT_TRUE(SettingsSmoke::run(out)) << out.str();
  EXPECT_TRUE(out.str().ends_with("\n\n设置往返自检通过。\n")) << out.str();
  // The run has to take its store's file away, not just reset the keys in it.
  EXPECT_FALSE(std::filesystem::exists(suite->file()));
  EXPECT_EQ(user->dictionaryRepresentation(), before);
  EXPECT_EQ(userSettings.get(Key::skin), core::CandidateSkin::pine);
}

TEST(SettingsSmoke, ReportsTheChecksThatFailAndGoesOn) {
  // This edition offers no Uyghur interface, so that round trip reads back
  // the system's language.
  installEditionWithResources("mongolian");
  std::ostringstream out;
  EXPECT_FALSE(SettingsSmoke::run(out));
  const auto text = out.str();
  // The passed line right after the failed one shows that a failure does not stop the run.
  EXPECT_NE(text.find("  ✗ 界面语言维文\n  ✓ 拉丁切换键改 Shift\n"), std::string::npos) << text;
  EXPECT_TRUE(text.ends_with("  ✓ 拉丁切换键回 Shift\n\n✗ 1 项失败:界面语言维文\n")) << text;
  installEditionWithResources("full");
}

}  // namespace
}  // namespace tolv::app
