/*
 * Connects the settings window to the rest of the program by filling three sets of callbacks: the
 * model's operations, the candidate previews and the other windows its pages open. The lambdas
 * look up their shared controllers and windows when they run, not when they are registered; the
 * offline models are fetched at once and handed over by address.
 */
#include "TolvType/Controller/settings_window_operations.h"

#include <filesystem>
#include <functional>
#include <iostream>
#include <utility>
#include <vector>

#include "TolvType/CandidatePanel/settings_candidate_previews.h"
#include "TolvType/Controller/doctor.h"
#include "TolvType/Controller/input_service.h"
#include "TolvType/Ocr/batch_ocr_model.h"
#include "TolvType/Ocr/batch_ocr_window.h"
#include "TolvType/Ocr/screenshot_ocr.h"
#include "TolvType/Offline/ai_router.h"
#include "TolvType/Offline/process_offline_models.h"
#include "TolvType/Panels/ai_panel.h"
#include "TolvType/Panels/login_window_controller.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Settings/other_windows.h"
#include "TolvType/Settings/settings_window_controller.h"
#include "TolvType/Sync/sync_center.h"
#include "TolvType/Translate/translate_settings_page.h"
#include "TolvType/Updater/updater_controller.h"
#include "TolvType/Voice/audio_input_devices.h"
#include "TolvType/Voice/voice_input_controller.h"

namespace tolv::app {

void provideSettingsWindowOperations() {
  SettingsModel::Operations operations;
  operations.checkUpdaterNow = [] { UpdaterController::shared().checkForUpdatesNow(); };
  // The report goes to this process's standard output and the result is dropped, so the window
  // learns nothing from the call.
  operations.runSelfCheck = [] { InputSourceInstaller::runDoctor(desktopInputSources(), {}, std::cout); };
  operations.microphones = [] {
    std::vector<SettingsModel::MicDevice> devices;
    // Just the id and the name are carried over, which keeps the audio device type out of the
    // settings model.
    for (const auto& device : AudioInputDevices::list()) devices.push_back({device.uid, device.name});
    return devices;
  };
  operations.sync = [] { return std::shared_ptr<core::SyncDriver>(SyncCenter::shared()); };
  operations.makeTranslationPage = TranslationSettingsTab::make;
  // The operations are moved away here, so every one of them must be filled in above this line.
  SettingsWindowController::provideOperations(std::move(operations));
  CandidatePreviews::provide(settingsCandidatePreviews());
  OtherWindows::provide({
      .signIn = [](std::function<void()> onDone) { LoginWindowController::shared().show(std::move(onDone)); },
      .toggleAiPanel =
          [] {
            auto& panel = AiPanel::shared();
            // A panel without a window and one whose window is hidden both count as closed, so the
            // toggle shows them.
            if (panel.window() != nullptr && panel.window()->isVisible()) {
              panel.window()->performClose();
            } else {
              panel.show();
            }
          },
      .toggleVoice = [] { VoiceInputController::shared().toggleFromButton(); },
      .captureScreenText = [] { ScreenshotOcr::shared().captureAndRecognize(); },
      .openBatchRecognition = [] { BatchOcrWindow::shared().show(); },
      .addToBatchRecognition =
          [](std::vector<std::filesystem::path> files) {
            auto& window = BatchOcrWindow::shared();
            // The window is shown first, so the files join the model of a window that is already
            // open.
            window.show();
            window.model().add(files);
          },
      .textRecognition = []() -> core::OcrProvider& { return AiRouter::provider(); },
      .offlineModels = &processOfflineModels(),
      .ownSourceEnabled = ownSourceEnabled,
  });
}

}  // namespace tolv::app
