/*
 * Prepares the process-wide bundle and a private settings file for tests. The bundle helpers open
 * a bundle directory and install it as the main one, and SetUp does this before it builds anything
 * else. The settings object writes to defaults and posts to center, whose observer fills posted
 * for postedKeys to read.
 */
#include "TolvCore/tests/settings_fixture.h"

#include <fstream>
#include <iterator>

#include "Platform/Bundle/bundle.h"
#include "Platform/Files/folders.h"

namespace tolv::core::testing {

void installBundleInfo(std::string_view infoJson) {
  const auto contents = platform::Folders::applicationSupport() / "TestBundle.app" / "Contents";
  std::filesystem::create_directories(contents);
  // The temporary stream closes at the end of this statement, so the text is on disk before
  // Bundle::open reads it.
  std::ofstream(contents / "Info.json") << infoJson;
  std::string error;
  auto bundle = platform::Bundle::open(contents, &error);
  ASSERT_TRUE(bundle) << error;
  platform::Bundle::installMain(*bundle);
}

void installEdition(std::string_view edition) {
  // The edition is pasted in as it stands, so it must not contain characters that JSON would need
  // escaped.
  installBundleInfo(R"({"CFBundleIdentifier": "cn.sarvelun.inputmethod.TolvType", "TolvEdition": ")" +
                    std::string(edition) + "\"}");
}

void installBuildBundle() {
  std::string error;
  auto bundle = platform::Bundle::open(std::filesystem::path(TOLV_TEST_BUILD_BUNDLE) / "Contents", &error);
  ASSERT_TRUE(bundle) << error;
  platform::Bundle::installMain(*bundle);
}

std::string buildBundleResource(std::string_view name) {
  const auto file = std::filesystem::path(TOLV_TEST_BUILD_BUNDLE) / "Contents/Resources" / name;
  std::ifstream in(file, std::ios::binary);
  EXPECT_TRUE(in) << file;
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void SettingsTest::SetUp() {
  installEdition("full");
  const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
  file =
      platform::Folders::preferences() / (std::string(test->test_suite_name()) + "." + test->name() + ".ini");
  // The file name is the same on each run of a test, so leftovers must go before the defaults open
  // it.
  std::filesystem::remove(file);
  defaults = platform::UserDefaults::atFile(file);
  observer = center.addObserver(std::string(ImeSettings::didChangeNotification), nullptr,
                                [this](const platform::Notification& n) { posted.push_back(n); });
  recreate();
}

void SettingsTest::TearDown() { center.removeObserver(observer); }

void SettingsTest::recreate(bool broadcasts) {
  // Destroys the old object first, so that two never work on the same defaults at once.
  settings.reset();
  settings = std::make_unique<ImeSettings>(defaults, broadcasts, &center);
  // Drops whatever was posted while the objects were swapped, so tests see their own changes
  // alone.
  posted.clear();
}

void SettingsTest::store(std::string_view key, const nlohmann::json& value) {
  ASSERT_TRUE(defaults->set(key, value));
}

std::vector<std::string> SettingsTest::postedKeys() const {
  std::vector<std::string> keys;
  for (const auto& notification : posted) {
    const auto it = notification.userInfo.find("key");
    // A notification without a key still gets an entry, which keeps the result in step with
    // posted.
    keys.push_back(it == notification.userInfo.end() ? "<none>" : it->second);
  }
  return keys;
}

}  // namespace tolv::core::testing
