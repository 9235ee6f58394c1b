#include "TolvType/Controller/settings_window_operations.h"

#include <functional>
#include <iostream>
#include <utility>
#include <vector>

#include "TolvType/Controller/doctor.h"
#include "TolvType/Controller/input_service.h"
#include "TolvType/Ocr/batch_ocr_window.h"
#include "TolvType/Ocr/screenshot_ocr.h"
#include "TolvType/Panels/ai_panel.h"
#include "TolvType/Panels/login_window_controller.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/Settings/settings_window_controller.h"
#include "TolvType/Updater/updater_controller.h"
#include "TolvType/Voice/audio_input_devices.h"
#include "TolvType/Voice/voice_input_controller.h"

namespace tolv::app {

void provideSettingsWindowOperations() {
  SettingsModel::Operations operations;
  operations.checkUpdaterNow = [] { UpdaterController::shared().checkForUpdatesNow(); };
  operations.runSelfCheck = [] { InputSourceInstaller::runDoctor(desktopInputSources(), {}, std::cout); };
  operations.microphones = [] {
    std::vector<SettingsModel::MicDevice> devices;
    for (const auto& device : AudioInputDevices::list()) devices.push_back({device.uid, device.name});
    return devices;
  };
  SettingsWindowController::provideOperations(std::move(operations));
  OtherWindows::provide({
      .signIn = [](std::function<void()> onDone) { LoginWindowController::shared().show(std::move(onDone)); },
      .toggleAiPanel =
          [] {
            auto& panel = AiPanel::shared();
            if (panel.window() != nullptr && panel.window()->isVisible()) {
              panel.window()->performClose();
            } else {
              panel.show();
            }
          },
      .toggleVoice = [] { VoiceInputController::shared().toggleFromButton(); },
      .captureScreenText = [] { ScreenshotOcr::shared().captureAndRecognize(); },
      .openBatchRecognition = [] { BatchOcrWindow::shared().show(); },
  });
}

}  // namespace tolv::app
