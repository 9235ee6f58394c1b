// Renders what the program's settings render mode does not draw of the
// settings window into PNG files for review:
//
//   tolv_render_settings_pages OUTPUT_FOLDER
//
// writes the Appearance page scrolled to its candidate preview and skins
// (settings-appearance-skins-<look>.png, light and dark) and the Input
// page's two sheets (settings-sheet-latinApps.png,
// settings-sheet-zhFuzzy.png); then, without the shell, the sync page signed
// in (settings-sync-<look>.png) and a card of device rows
// (settings-syncDevices-<look>.png) in the looks light, dark and rtl (light,
// with the Uyghur interface, right to left); and prints the size of each
// image. The model works over the settings of the current user with no
// account, no packs and no network. Runs on any Qt platform, the offscreen
// one included; the bundle comes from TOLV_BUNDLE, from around the program
// or, run from the build tree, from that build (status 1 without one).
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <string>
#include <variant>

#include <QApplication>
#include <QScrollBar>

#include "Platform/Bundle/bundle.h"
#include "Platform/Bundle/tool_output_folder.h"
#include "Platform/Scheduling/main_loop_wait.h"
#include "Platform/Scheduling/manual_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/CandidatePanel/settings_candidate_previews.h"
#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_layer.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/we_card.h"
#include "TolvType/Kit/we_page.h"
#include "TolvType/RenderModes/view_capture.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/Settings/Devices/cross_device_model.h"
#include "TolvType/Settings/Devices/device_row_new.h"
#include "TolvType/Settings/Pages/appearance_page.h"
#include "TolvType/Settings/Pages/input_page.h"
#include "TolvType/Settings/Pages/page_support.h"
#include "TolvType/Settings/Pages/settings_root_view.h"
#include "TolvType/Settings/Pages/sync_page.h"
#include "TolvType/Settings/settings_model.h"

namespace {

using namespace tolv::app;
namespace core = tolv::core;

constexpr int kWidth = 1000;
constexpr int kHeight = 720;

// Lets animations (sheets come in over 0.14 s) and queued work finish.
void settle() { tolv::platform::runMainLoopFor(std::chrono::milliseconds(300)); }

bool write(const std::filesystem::path& file, QWidget& view) {
  std::printf("%s\t%dx%d\n", file.filename().c_str(), view.width(), view.height());
  return captureView(view, file, std::cerr);
}

PagesEnvironment offline() {
  return {.installFonts = [](SettingsModel&) { return std::string(); },
          .openURL = [](const std::string&) {},
          .openInputSourceSettings = [] {}};
}

bool render(const std::filesystem::path& file, SettingsModel& model, core::AppearanceMode look,
            const std::function<void(SettingsRootView&)>& arrange = {}) {
  SettingsRootView root(model, offline());
  root.setPalette(ZaRI::appearancePalette(look));
  root.resize(kWidth, kHeight);
  root.show();
  if (arrange) arrange(root);
  settle();
  return write(file, root);
}

// A page drawn on its own, never shown: showing the sync page would reload
// its models, which ask the service.
bool renderAlone(const std::filesystem::path& file, QWidget& page, core::AppearanceMode look) {
  page.setPalette(ZaRI::appearancePalette(look));
  page.setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  page.resize(kWidth, kHeight);
  settle();
  return write(file, page);
}

// A signed-in account of the pictures (user 7); no service ever sees it.
core::AccountSessionState pictureAccount() {
  return core::AccountSessionState::signedIn(
      *core::AccountSessionIdentity::make("eyJhbGciOiJub25lIn0.eyJ1c2VyX2lkIjo3fQ.c2ln", 1, false));
}

// The sync page signed in, with a backup in the cloud and the service
// offering every feature but the device list, which needs the service.
bool renderSync(const std::filesystem::path& file, SettingsModel& model, core::AppearanceMode look) {
  tolv::platform::ManualScheduler queue;
  CrossDeviceModel::Environment devices;
  devices.accountState = pictureAccount;
  devices.mainQueue = &queue;
  CrossDeviceModel cross(std::move(devices));
  cross.refreshAccountState();
  cross.updateHealth(CrossDeviceModel::Health{false, true, true, true, false});
  BackupTabModel::Environment backups;
  backups.accountState = pictureAccount;
  backups.backup.list = [](const auto&, auto completion) {
    completion(
        std::vector<core::BackupSyncer::CloudBackup>{{"mvf", 2'400'000, "", "", "2024-05-01T09:30:12Z"}});
  };
  backups.mainQueue = &queue;
  BackupTabModel backup(std::move(backups));
  backup.refreshList();
  queue.runPending();
  SyncPage page(model, backup, cross);
  return renderAlone(file, page, look);
}

bool renderDevices(const std::filesystem::path& file, core::AppearanceMode look) {
  tolv::platform::ManualScheduler queue;
  CrossDeviceModel::Environment devices;
  devices.accountState = pictureAccount;
  devices.mainQueue = &queue;
  CrossDeviceModel cross(std::move(devices));
  WePage page(localized("sync.myDevices"));
  page.add(cardOf(
      {new DeviceRowNew(cross, {"d-1", "macos", "Studio", "Mac14,13", "2024-05-01T09:30:12Z", true, false}),
       new DeviceRowNew(cross, {"d-2", "windows", "", "ThinkPad X1", "", false, false}),
       new DeviceRowNew(cross, {"d-3", "android", "Phone", "Pixel 8", "2024-04-30T21:05", false, false})}));
  return renderAlone(file, page, look);
}

}  // namespace

int main(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto start = tolv::platform::startOutputFolderTool(argc, argv);
  if (const int* status = std::get_if<int>(&start)) return *status;
  const auto& folder = std::get<std::filesystem::path>(start);
  FontProvider::shared().registerBundledFonts();
  CandidatePreviews::provide(settingsCandidatePreviews());
  core::KeyLayoutStore::shared().layoutsDirectory = tolv::platform::Bundle::main()->resource("layouts");

  SettingsModel model(core::ImeSettings::shared(),
                      {.refreshEnvironment = [](SettingsModel&) {},
                       .sessionState = [] { return core::AccountSessionState::signedOut(); },
                       .fetchProfile = [](SettingsModel::ProfileCompletion) {},
                       .retrySessionRead = [] {},
                       .refreshAccountState = [](SettingsModel&) {}});
  model.reload();
  core::L10n::apply(core::UiLanguage::zh);
  bool written = true;
  const std::pair<const char*, core::AppearanceMode> looks[] = {{"light", core::AppearanceMode::light},
                                                                {"dark", core::AppearanceMode::dark},
                                                                {"rtl", core::AppearanceMode::light}};
  for (const auto& [look, mode] : looks) {
    const std::string suffix = "-" + std::string(look) + ".png";
    core::L10n::apply(std::string(look) == "rtl" ? core::UiLanguage::ug : core::UiLanguage::zh);
    written = written && renderSync(folder / ("settings-sync" + suffix), model, mode) &&
              renderDevices(folder / ("settings-syncDevices" + suffix), mode);
  }
  core::L10n::apply(core::UiLanguage::zh);
  model.setSelectedTab(SettingsTab::appearance);
  const auto toSkins = [](SettingsRootView& root) {
    QApplication::processEvents();
    auto& page = static_cast<AppearancePage&>(*root.page());
    const int top = page.livePreview()->mapTo(page.page()->column(), QPoint()).y();
    page.page()->verticalScrollBar()->setValue(top - 80);
  };
  for (const auto& [look, mode] : {looks[0], looks[1]}) {
    const std::string name = "settings-appearance-skins-" + std::string(look) + ".png";
    written = written && render(folder / name, model, mode, toSkins);
  }
  model.setSelectedTab(SettingsTab::input);
  const auto present = [](bool latinApps) {
    return [latinApps](SettingsRootView& root) {
      auto& page = static_cast<InputPage&>(*root.page());
      (latinApps ? page.latinAppsSheet() : page.zhFuzzySheet()).set(true);
      // A loaded machine may draw the first frames late: the picture waits
      // for the scrim to be fully in rather than for a fixed time.
      tolv::platform::waitOnMainLoop(
          [&root] {
            for (auto* widget : root.findChildren<QWidget*>()) {
              const auto* layer = dynamic_cast<const WeSheetLayer*>(widget);
              if (layer != nullptr && layer->card() != nullptr) return layer->scrimPresence() >= 1.0;
            }
            return false;
          },
          std::chrono::seconds(10));
    };
  };
  written =
      written &&
      render(folder / "settings-sheet-latinApps.png", model, core::AppearanceMode::light, present(true)) &&
      render(folder / "settings-sheet-zhFuzzy.png", model, core::AppearanceMode::light, present(false));
  if (!written) {
    std::fprintf(stderr, "cannot write the images into %s\n", folder.c_str());
    return 1;
  }
  return 0;
}
