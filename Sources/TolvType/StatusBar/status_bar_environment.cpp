// The status bar over the process's services.
#include <chrono>
#include <memory>

#include <QGuiApplication>
#include <QObject>
#include <QScreen>

#include "Platform/InputMethod/ibus/ibus_global_engine_observer.h"
#include "Platform/InputMethod/input_sources.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/active_client.h"
#include "TolvType/Controller/input_service.h"
#include "TolvType/Controller/language_sources.h"
#include "TolvType/Controller/latin_mode.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Controller/x11_window_properties.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Ocr/batch_ocr_window.h"
#include "TolvType/Ocr/screenshot_ocr.h"
#include "TolvType/Panels/emoji_panel.h"
#include "TolvType/Panels/panel_chrome_window.h"
#include "TolvType/Panels/phrase_panel.h"
#include "TolvType/Settings/settings_window_controller.h"
#include "TolvType/StatusBar/status_bar.h"
#include "TolvType/Translate/translate_window.h"
#include "TolvType/Voice/voice_input_controller.h"

// Last: Xlib's macros must not reach the headers above.
#include <X11/Xlib.h>

namespace tolv::app {
namespace {

// Asked of the display, so that a release the window manager took during a
// window move counts as well; without a display, what Qt last saw.
bool displayLeftButtonDown() {
  if (::Display* x = X11WindowProperties::display()) {
    ::Window root = 0;
    ::Window child = 0;
    int rootX = 0;
    int rootY = 0;
    int windowX = 0;
    int windowY = 0;
    unsigned int mask = 0;
    if (XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &windowX, &windowY, &mask)) {
      return (mask & Button1Mask) != 0;
    }
  }
  return QGuiApplication::mouseButtons().testFlag(Qt::LeftButton);
}

// The IBus desktop's selected engine as the bar's watch last heard it.
std::weak_ptr<platform::IBusGlobalEngineObserver>& ibusSelection() {
  static std::weak_ptr<platform::IBusGlobalEngineObserver> observer;
  return observer;
}

// IBus selects one engine for the whole desktop (its global engine): any of
// ours, one per language or the one of every language, stands for this
// program's input source. Another engine, or none, is not this program,
// which is all the bar asks. On IBus the answer is the watch's (the daemon
// is never waited for: it may be waiting for this process).
std::optional<std::string> selectedInputSource() {
  const std::string id(StatusBar::kInputSourceID);
  if (servedFramework() != platform::InputFramework::fcitx5) {
    const auto observer = ibusSelection().lock();
    if (observer && observer->engine() && LanguageSources::isOwnSource(*observer->engine())) return id;
    return std::nullopt;
  }
  for (const auto& source : desktopInputSources().list(id, true, true)) {
    if (source.selected.value_or(false)) return id;
  }
  return std::nullopt;
}

// Calls `changed` on a later turn of the main queue whenever the desktop
// selects another input source.
std::function<void()> watchInputSource(std::function<void()> changed) {
  auto observer = std::make_shared<platform::IBusGlobalEngineObserver>(
      [changed] { platform::QtScheduler::main().post(changed); });
  ibusSelection() = observer;
  return [observer]() mutable { observer.reset(); };
}

// Calls `changed` whenever a screen comes, goes or changes its free area.
std::function<void()> watchScreens(std::function<void()> changed) {
  auto context = std::make_shared<QObject>();
  auto* application = qGuiApp;
  if (application == nullptr) return [context] {};
  const auto watch = [context, changed](QScreen* screen) {
    QObject::connect(screen, &QScreen::availableGeometryChanged, context.get(), [changed] { changed(); });
    QObject::connect(screen, &QScreen::geometryChanged, context.get(), [changed] { changed(); });
  };
  for (QScreen* screen : QGuiApplication::screens()) watch(screen);
  QObject::connect(application, &QGuiApplication::screenAdded, context.get(),
                   [watch, changed](QScreen* screen) {
                     watch(screen);
                     changed();
                   });
  QObject::connect(application, &QGuiApplication::screenRemoved, context.get(), [changed] { changed(); });
  // Dropping the context ends every connection.
  return [context]() mutable { context.reset(); };
}

}  // namespace

StatusBar::Environment StatusBar::Environment::standard() {
  Environment environment;
  environment.settings = core::ImeSettings::shared();
  environment.mainQueue = &platform::QtScheduler::main();
  environment.screens = CandidatePanel::systemEnvironment();
  environment.leftButtonDown = &displayLeftButtonDown;
  environment.uptime = [] {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
  };
  environment.reduceMotion = [] { return false; };
  environment.latinModeOn = [] { return LatinMode::shared().isOn(); };
  environment.voice = [] {
    const auto& voice = VoiceInputController::shared();
    return VoiceState{voice.owner().has_value(), voice.model().phase(), voice.voiceButtonTitle()};
  };
  environment.dropdown = &WeDropdownPresenter::shared();
  environment.selectedInputSourceID = &selectedInputSource;
  environment.observeInputSource = &watchInputSource;
  environment.observeScreens = &watchScreens;

  Actions& actions = environment.actions;
  actions.controllerTogglesPunctuation = [] {
    auto* controller = ActiveClient::shared().controller();
    if (controller != nullptr) controller->toggleZhPunctuation();
    return controller != nullptr;
  };
  actions.controllerTogglesLatinMode = [] {
    auto* controller = ActiveClient::shared().controller();
    if (controller != nullptr) controller->toggleLatinMode();
    return controller != nullptr;
  };
  actions.selectInputLanguage = [](core::Language language) {
    ActiveClient::shared().selectInputLanguage(language, *core::ImeSettings::shared());
  };
  actions.flashHint = [](const std::string& text) {
    HintBar::shared().flash(text, std::nullopt, std::nullopt);
  };
  actions.toggleEmojiPanel = [] { EmojiPanel::shared().toggle(); };
  actions.togglePhrasePanel = [] { PhrasePanel::shared().toggle(); };
  actions.recognizeScreenRegion = [] { ScreenshotOcr::shared().captureAndRecognize(); };
  actions.showBatchOcr = [] { BatchOcrWindow::shared().show(); };
  actions.toggleTranslateWindow = [] {
    auto& translate = TranslateWindow::shared();
    if (translate.window() != nullptr && translate.window()->isVisible()) {
      translate.window()->performClose();
    } else {
      translate.show();
    }
  };
  actions.toggleVoice = [] { VoiceInputController::shared().toggleFromButton(); };
  actions.showSettings = [](SettingsTab tab) { SettingsWindowController::shared().show(tab); };
  return environment;
}

}  // namespace tolv::app
