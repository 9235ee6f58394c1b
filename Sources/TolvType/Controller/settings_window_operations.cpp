#include "TolvType/Controller/settings_window_operations.h"

#include <iostream>
#include <utility>

#include "TolvType/Controller/doctor.h"
#include "TolvType/Controller/input_service.h"
#include "TolvType/Settings/settings_window_controller.h"
#include "TolvType/Updater/updater_controller.h"

namespace tolv::app {

void provideSettingsWindowOperations() {
  SettingsModel::Operations operations;
  operations.checkUpdaterNow = [] { UpdaterController::shared().checkForUpdatesNow(); };
  operations.runSelfCheck = [] { InputSourceInstaller::runDoctor(desktopInputSources(), {}, std::cout); };
  SettingsWindowController::provideOperations(std::move(operations));
}

}  // namespace tolv::app
