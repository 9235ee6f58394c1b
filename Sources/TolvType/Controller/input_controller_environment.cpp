/*
 * Gathers the process-wide services an input controller works with into one struct, as plain
 * pointers and as hooks that forward to shared objects. The pointers are fetched while the struct
 * is built; the forwarding lambdas fetch their object when they run. Each call returns a separate
 * struct over the same shared objects, so a caller can change its own copy without affecting other
 * controllers.
 */
#include "TolvType/Controller/input_controller_environment.h"

#include <cstdlib>
#include <string_view>

#include "Platform/Bundle/bundle.h"
#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Backend/client_config_syncer.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/CandidatePanel/composition_window.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Controller/fullscreen_probe.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Hotkeys/global_hotkeys.h"
#include "TolvType/Hotkeys/x11_hotkey_registry.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Ocr/screenshot_ocr.h"
#include "TolvType/Panels/ai_panel.h"
#include "TolvType/Panels/clipboard_panel.h"
#include "TolvType/Panels/clipboard_watcher.h"
#include "TolvType/Panels/emoji_panel.h"
#include "TolvType/Panels/phrase_panel.h"
#include "TolvType/Panels/tool_panel_coordinator.h"
#include "TolvType/Settings/settings_window_controller.h"
#include "TolvType/StatusBar/status_bar.h"
#include "TolvType/Translate/translate_window.h"
#include "TolvType/Updater/updater_controller.h"
#include "TolvType/Voice/voice_input_controller.h"

namespace tolv::app {
namespace {

// Either variable is enough: a session type of "tty" with WAYLAND_DISPLAY set to "wayland-0" gives
// true, while "x11" with an empty WAYLAND_DISPLAY gives false.
bool isWaylandSession() {
  const char* type = std::getenv("XDG_SESSION_TYPE");
  const char* display = std::getenv("WAYLAND_DISPLAY");
  // getenv answers null for an unset variable, and a string_view must not be built from null, so
  // each null check has to stay ahead of its use.
  return (type != nullptr && std::string_view(type) == "wayland") || (display != nullptr && *display != '\0');
}

}  // namespace

InputControllerEnvironment InputControllerEnvironment::standard() {
  InputControllerEnvironment environment;
  // The settings and the registry are held by shared ownership; the raw pointers below own
  // nothing, so their objects have to outlive every controller.
  environment.settings = core::ImeSettings::shared();
  environment.registry = core::EngineRegistry::shared();
  environment.mainQueue = &platform::QtScheduler::main();
  environment.notifications = &platform::NotificationCenter::local();
  environment.candidatePanel = &CandidatePanel::shared();
  environment.compositionWindow = &CompositionWindow::shared();
  environment.hintBar = &HintBar::shared();
  environment.latinMode = &LatinMode::shared();
  environment.activeClient = &ActiveClient::shared();
  environment.layouts = &core::KeyLayoutStore::shared();
  environment.clipboard = &core::ClipboardHistory::shared();
  environment.phrases = &core::PhraseStore::shared();
  environment.dropdown = &WeDropdownPresenter::shared();
  // The bundle is looked up again on each call and no answer is kept here.
  environment.hasBundledPack = [](core::Language language) {
    return core::PackInstaller::bundledPack(language, *platform::Bundle::main()).has_value();
  };
  // The static inside the lambda is opened at the first check and then shared by every
  // environment. A failed open is remembered too: the null registry stays for the life of the
  // process, and the display is not tried again.
  environment.systemAllows = [](DesktopKeyCombo combination) {
    // The desktop's own shortcuts are read through the display's key grabs;
    // without a display nothing can be checked, and nothing is allowed.
    static const std::unique_ptr<X11HotkeyRegistry> registry = X11HotkeyRegistry::open();
    return GlobalHotkeys::systemAllows(combination,
                                       registry != nullptr ? registry->systemHotkeys() : std::nullopt);
  };
  environment.isFrontmostAppFullscreen = &FullscreenProbe::isFrontmostAppFullscreen;
  environment.refreshClientConfig = [] { core::ClientConfigSyncer::shared()->refresh(false, nullptr); };
  // Read once per environment, unlike the fullscreen probe above, which runs at each question.
  environment.waylandSession = isWaylandSession();
  // Wrapping shared() in a lambda means that assigning these hooks does not itself reach for the
  // windows behind them.
  environment.tools.showSettings = [](SettingsTab tab) { SettingsWindowController::shared().show(tab); };
  environment.tools.checkForUpdates = [] { UpdaterController::shared().checkForUpdatesNow(); };
  environment.tools.togglePhrasePanel = [] { PhrasePanel::shared().toggle(); };
  environment.tools.toggleClipboardPanel = [] { ClipboardPanel::shared().toggle(); };
  environment.tools.toggleEmojiPanel = [] { EmojiPanel::shared().toggle(); };
  environment.tools.applyClipboardSettings = [] { ClipboardWatcher::shared().applySettings(); };
  environment.tools.showAiPanel = [] { AiPanel::shared().show(); };
  environment.tools.showTranslateWindow = [] { TranslateWindow::shared().show(); };
  environment.tools.cancelVoice = [] { return VoiceInputController::shared().cancelExplicitly(); };
  environment.tools.recognizeScreenRegion = [] { ScreenshotOcr::shared().captureAndRecognize(); };
  environment.tools.stopVoice = [](bool commit) { VoiceInputController::shared().stop(commit); };
  environment.tools.toggleVoice = [] { VoiceInputController::shared().toggleFromButton(); };
  environment.tools.voiceButtonTitle = [] { return VoiceInputController::shared().voiceButtonTitle(); };
  environment.tools.voiceRunning = [] { return VoiceInputController::shared().hasSession(); };
  environment.tools.setStatusBarActive = [](bool active) { StatusBar::shared().setActive(active); };
  environment.tools.refreshStatusBar = [] { StatusBar::shared().refresh(); };
  // No line above assigns toolPanelVisible, hideToolPanel, toolPanelKeyDown or dismissToolPanel.
  // The call has to come before the return, so that hooks set here reach the caller.
  ToolPanelCoordinator::connect(environment.tools);
  // keyArrived and fieldFocused are still empty and hostPanelPreferred is still false; a caller
  // that needs them sets them on its copy, as inputControllerFactory does for fcitx5.
  return environment;
}

}  // namespace tolv::app
