#include "TolvType/Controller/settings_application.h"

#include <QApplication>

#include "Platform/Desktop/secret_service.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/client_config_syncer.h"
#include "TolvType/Controller/crash_reporting.h"
#include "TolvType/Controller/input_service.h"
#include "TolvType/Controller/settings_window_operations.h"
#include "TolvType/Settings/settings_window_controller.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {

int runSettingsApplication() {
  identifyWindowsAsTolvType();
  startCrashReporting(platform::QtScheduler::main());
  prepareLayoutsFontsAndLanguage();
  core::AccountTokenStore::startLoading();
  core::ClientConfigSyncer::shared()->start();
  // Only the service checks for updates in the background; this process
  // tells it when the user changes the update settings.
  UpdaterController::shared().start(false);
  provideSettingsWindowOperations();
  auto& window = SettingsWindowController::shared();
  window.standaloneQuitOnClose = true;
  window.show(SettingsTab::input);
  // The quit waits for the pool, where an account read may wait on the keyring.
  QObject::connect(qApp, &QCoreApplication::aboutToQuit, [] {
    platform::SecretService::endShared();
  });
  QApplication::exec();
  return 0;
}

}  // namespace tolv::app
