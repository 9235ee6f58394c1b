#pragma once

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core::testing {

// Makes the process's bundle one whose information holds `infoJson`.
void installBundleInfo(std::string_view infoJson);
// Makes the process's bundle one of the given edition ("full", "mongolian").
void installEdition(std::string_view edition);
// Makes the process's bundle the one the build lays out, with the shipped
// resources.
void installBuildBundle();
// The bytes of a resource of the build's bundle.
std::string buildBundleResource(std::string_view name);

// A settings object over a fresh defaults file of its own, in the full
// edition, with its notifications recorded.
class SettingsTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A new settings object over the same defaults (registration and
  // migration run again).
  void recreate(bool broadcasts = true);
  // Stores a value directly, as another program would.
  void store(std::string_view key, const nlohmann::json& value);
  std::vector<std::string> postedKeys() const;

  std::filesystem::path file;
  std::shared_ptr<platform::UserDefaults> defaults;
  platform::NotificationCenter center;
  std::unique_ptr<ImeSettings> settings;
  std::vector<platform::Notification> posted;
  platform::NotificationCenter::ObserverId observer = 0;
};

}  // namespace tolv::core::testing
