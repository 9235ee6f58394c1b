// The page models the settings model owns follow its account refreshes.
#include <gtest/gtest.h>
#include <QUuid>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "Platform/Settings/user_defaults.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/tests/Account/account_test_support.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/Settings/Devices/cross_device_model.h"
#include "TolvType/Settings/WordPacks/word_pack_page_model.h"
#include "TolvType/Settings/settings_model.h"

namespace tolv::app {
namespace {

// Builds a settings model over a throwaway defaults file with a session that failed to read, then
// posts the account token change and checks that the failure reaches the account summary and the
// backup and cross-device models. The refresh passes through the manual queue, so nothing is
// expected of it until the queue is run.
TEST(SettingsPageModels, AnAccountChangeRefreshesTheBackupAndDevicesModelsWithTheAccount) {
  core::testing::installBuildBundle();
  core::L10n::apply(core::UiLanguage::en);
  // A fresh UUID in the name keeps one run's defaults file apart from another's.
  const auto folder =
      core::testing::testFolder("page-models-" + QUuid::createUuid().toString(QUuid::Id128).toStdString());
  auto settings =
      std::make_shared<core::ImeSettings>(platform::UserDefaults::atFile(folder / "defaults.ini"), false);
  platform::ManualScheduler queue;
  // A failed read: neither model asks the service anything.
  auto state = core::AccountSessionState::failed(core::AiError{"keychain locked", 0, std::nullopt});
  SettingsModel::Operations operations;
  operations.refreshEnvironment = [](SettingsModel&) {};
  // Captures by reference, so state has to be declared before the model and outlive it.
  operations.sessionState = [&state] { return state; };
  operations.fetchProfile = [](SettingsModel::ProfileCompletion) {};
  operations.retrySessionRead = [] {};
  SettingsModel model(settings, std::move(operations), &queue);
  // Still loading, although sessionState would already answer with the failure: construction alone
  // does not hand it to the backup model.
  EXPECT_EQ(model.backupModel().accountState(), core::AccountSessionState::loading());
  EXPECT_EQ(model.wordPackModel().language(), core::ImeSettings::shared()->inputLanguage());

  platform::NotificationCenter::local().post(std::string(core::AccountTokenStore::didChangeNotification),
                                             nullptr);
  queue.runPending();
  EXPECT_EQ(model.accountSummary(), "keychain locked");
  EXPECT_EQ(model.backupModel().accountState(), state);
  EXPECT_EQ(model.backupModel().statusLine(), "keychain locked");
  EXPECT_EQ(model.crossDeviceModel().accountState(), state);
  EXPECT_EQ(model.crossDeviceModel().statusLine(), "keychain locked");
  // The interface language is shared by the whole process, so it is put back to Chinese.
  core::L10n::apply(core::UiLanguage::zh);
}

}  // namespace
}  // namespace tolv::app
