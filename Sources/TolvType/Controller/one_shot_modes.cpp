#include "TolvType/Controller/one_shot_modes.h"

#include <algorithm>
#include <array>
#include <functional>
#include <iostream>
#include <memory>

#include <QCoreApplication>
#include <QTimer>

#include "Platform/Bundle/bundle.h"
#include "TolvCore/Catalogs/update_checker.h"
#include "TolvCore/Engine/engine_handle.h"
#include "TolvType/Controller/background_work_end.h"
#include "TolvType/Controller/doctor.h"
#include "TolvType/Controller/engine_tools.h"
#include "TolvType/Controller/input_service.h"
#include "TolvType/Controller/input_service_control.h"
#include "TolvType/Controller/input_service_readiness.h"
#include "TolvType/Controller/input_source_installer.h"
#include "TolvType/RenderModes/batch_ocr_renderer.h"
#include "TolvType/RenderModes/hud_renderer.h"
#include "TolvType/RenderModes/panel_chrome_renderer.h"
#include "TolvType/RenderModes/panel_renderer.h"
#include "TolvType/RenderModes/settings_renderer.h"
#include "TolvType/RenderModes/settings_smoke.h"
#include "TolvType/RenderModes/status_bar_renderer.h"
#include "TolvType/RenderModes/translate_renderer.h"
#include "TolvType/RenderModes/update_renderer.h"

namespace tolv::app {
namespace {

// The processes that help the installer or are the settings application: a
// service start must never wait for them.
constexpr std::array<std::string_view, 4> kHelperOptions = {"--settings", "--activate-installed", "--install",
                                                            "--stop-for-update"};

int status(bool succeeded) { return succeeded ? 0 : 1; }

std::filesystem::path mainBundleURL() { return platform::Bundle::main()->contents().parent_path(); }

// Runs `mode` as a task of the application's main loop, for a mode that
// waits on work the loop delivers; its status, or 1 when the loop ends
// without it.
int runOnMainLoop(const std::function<bool()>& mode) {
  std::optional<int> result;
  QTimer::singleShot(0, QCoreApplication::instance(), [&] {
    result = status(mode());
    QCoreApplication::exit(*result);
  });
  QCoreApplication::exec();
  return result.value_or(1);
}

}  // namespace

std::string versionLine() {
  const auto bundle = platform::Bundle::main();
  return "TolvType " + core::UpdateChecker::localVersionName(*bundle) + "(构建 " +
         std::to_string(core::UpdateChecker::localVersionCode(*bundle)) + ") / 引擎 " +
         core::EngineHandle::engineVersion() + " / 更新只校验不安装";
}

bool drawsWindows(std::string_view option) {
  return option.starts_with("--render-") || option == "--preview-hud" || option == "--verify-voice-hud";
}

bool isHelperMode(std::string_view option) { return std::ranges::find(kHelperOptions, option) != kHelperOptions.end(); }

ModeApplication applicationFor(std::string_view option) {
  // The installer's modes wait on a main loop and keep a port open, and
  // they, the self-check and the uninstall ask fcitx5 over Qt's D-Bus; the
  // settings application and the render modes show widgets.
  if (option == "--settings" || drawsWindows(option)) return ModeApplication::widgets;
  if (isHelperMode(option) || option == "--doctor" || option == "--uninstall") return ModeApplication::core;
  return ModeApplication::none;
}

void markHelperProcess() {
  if (const auto bundleID = platform::Bundle::main()->identifier())
    InputServiceReadiness::publishHelper(*bundleID);
}

int runOneShotMode(std::string_view option, std::span<const std::string> remaining) {
  using namespace InputSourceInstaller;
  // A mode that loads a language leaves work behind it (its hotwords refresh).
  const BackgroundWorkEnd backgroundWorkEnd;
  if (option == "--query") return status(runQuery(remaining, std::cout));
  if (option == "--install-packs") return status(runInstallPacks(std::cout));
  if (option == "--probe-verify") return status(runProbeVerify(remaining, std::cout));
  if (option == "--version") {
    std::cout << versionLine() << '\n';
    return 0;
  }
  if (option == "--core-identity") {
    std::cout << core::EngineHandle::engineBuildIdentity() << '\n';
    return 0;
  }
  if (option == "--doctor") return status(runDoctor(desktopInputSources(), {}, std::cout));
  if (option == "--uninstall") return status(runUninstall(desktopInputSources(), std::cout));
  if (option == "--stop-for-update") {
    const auto bundleURL = remaining.empty() ? mainBundleURL() : std::filesystem::path(remaining.front());
    return status(stopForUpdate(bundleURL, std::cout));
  }
  if (option == "--install") return status(runInstall(Environment::system(desktopInputSources()), std::cout));
  if (option == "--activate-installed") {
    const auto environment = Environment::system(desktopInputSources());
    if (!validateInstalledBundle(environment, std::cout)) return 1;
    return static_cast<int>(registerInstalledSource(environment, std::cout));
  }
  if (option == "--render-statusbar") return status(StatusBarRenderer::run(remaining, std::cout));
  if (option == "--render-update") return status(UpdateRenderer::run(remaining));
  if (option == "--render-batch-ocr")
    return runOnMainLoop([&] { return BatchOcrRenderer::run(remaining, std::cout); });
  if (option == "--render-panels") return status(PanelChromeRenderer::run(remaining, std::cout));
  if (option == "--render-hud") return status(HudRenderer::run(remaining));
  if (option == "--preview-hud") {
    HudRenderer::previewNativeWindows();
    return 0;
  }
  if (option == "--verify-voice-hud") return status(HudRenderer::verifyHeldLifecycle(std::cout));
  if (option == "--render-panel") return status(PanelRenderer::run(remaining, std::cout));
  if (option == "--render-candidate-fixture") return status(PanelRenderer::runFixture(remaining, std::cout));
  if (option == "--settings-smoke") return status(SettingsSmoke::run(std::cout));
  if (option == "--render-settings") return status(SettingsRenderer::run(remaining, std::cout));
  if (option == "--render-translate") return status(TranslateRenderer::run(remaining, std::cout));
  // Only a mode added to the command line's list without a line here.
  std::cerr << "TolvType: " << option << " 不是一次性模式\n";
  return 2;
}

}  // namespace tolv::app
