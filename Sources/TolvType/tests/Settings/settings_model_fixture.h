/*
 * Sets up a settings model on its own preferences file for each test and records what the model
 * asks of its surroundings. Settings changes travel through `center` into `posted`, while calls to
 * the operations raise counters or are stored. Work for the main queue waits until a test runs it.
 * Derived fixtures change the surroundings by overriding operations().
 */
#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app::testing {

using core::AccountSessionState;

// A model over a defaults file of the test's own, with a manual main queue,
// no environment and a session state the test sets.
class SettingsModelTest : public ::testing::Test {
 protected:
  void SetUp() override {
    core::testing::installEdition("full");
    const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
    // The name joins suite and test, so tests do not share a file. Removing it first clears what
    // an earlier run left behind.
    file = platform::Folders::preferences() /
           (std::string(test->test_suite_name()) + "." + test->name() + ".ini");
    std::filesystem::remove(file);
    defaults = platform::UserDefaults::atFile(file);
    settings = std::make_shared<core::ImeSettings>(defaults, true, &center);
    observer = center.addObserver(std::string(core::ImeSettings::didChangeNotification), nullptr,
                                  [this](const platform::Notification& n) {
                                    const auto key = n.userInfo.find("key");
                                    posted.push_back(key == n.userInfo.end() ? "<none>" : key->second);
                                  });
    // Made last, since it needs the settings, and after the observer, so that changes made while
    // building are recorded too.
    model = std::make_unique<SettingsModel>(settings, operations(), &queue);
  }
  void TearDown() override {
    // The model goes first, while the settings and centre it works with still exist.
    model.reset();
    center.removeObserver(observer);
  }

  // Called from SetUp, not from a constructor, so an override in a derived fixture takes effect.
  virtual SettingsModel::Operations operations() {
    // A profile request is kept, not answered: the test calls the stored completion when it wants
    // the reply to arrive.
    return {
        .refreshEnvironment = [this](SettingsModel&) { ++environmentRefreshes; },
        .sessionState = [this] { return session; },
        .fetchProfile =
            [this](SettingsModel::ProfileCompletion c) { profileRequests.push_back(std::move(c)); },
        .retrySessionRead = [this] { ++retries; },
        .refreshAccountState = [](SettingsModel& m) { m.refreshAccount(false); },
    };
  }

  // Builds a token whose payload for user 7 is {"user_id":7}. The identity is dereferenced
  // unchecked, so make() must accept the token.
  static AccountSessionState signedIn(std::int64_t user, std::uint64_t generation) {
    const auto token = core::testing::jwt(R"({"user_id":)" + std::to_string(user) + "}");
    return AccountSessionState::signedIn(*core::AccountSessionIdentity::make(token, generation, false));
  }

  std::filesystem::path file;
  std::shared_ptr<platform::UserDefaults> defaults;
  platform::NotificationCenter center;
  platform::ManualScheduler queue;
  std::shared_ptr<core::ImeSettings> settings;
  platform::NotificationCenter::ObserverId observer = 0;
  std::vector<std::string> posted;
  int environmentRefreshes = 0;
  int retries = 0;
  AccountSessionState session = AccountSessionState::signedOut();
  std::vector<SettingsModel::ProfileCompletion> profileRequests;
  std::unique_ptr<SettingsModel> model;
};

}  // namespace tolv::app::testing
