#include "TolvType/Controller/input_service.h"

#include <malloc.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QGuiApplication>
#include <QIcon>
#include <QString>
#include <QThreadPool>

#include "Platform/Bundle/bundle.h"
#include "Platform/InputMethod/fcitx5/fcitx5_host.h"
#include "Platform/InputMethod/fcitx5/fcitx5_input_sources.h"
#include "Platform/InputMethod/fcitx5/fcitx5_presence.h"
#include "Platform/InputMethod/ibus/ibus_enabled_engines.h"
#include "Platform/InputMethod/ibus/ibus_enabled_sources_observer.h"
#include "Platform/InputMethod/ibus/ibus_host.h"
#include "Platform/InputMethod/ibus/ibus_input_sources.h"
#include "Platform/InputMethod/ibus/ibus_presence.h"
#include "Platform/InputMethod/input_framework.h"
#include "Platform/InputMethod/input_method_server.h"
#include "Platform/Processes/termination_signal.h"
#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/client_config_syncer.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/background_work_end.h"
#include "TolvType/Controller/client_application_names.h"
#include "TolvType/Controller/crash_reporting.h"
#include "TolvType/Controller/daemon_claim.h"
#include "TolvType/Controller/display_loss.h"
#include "TolvType/Controller/input_controller_environment.h"
#include "TolvType/Controller/input_service_features.h"
#include "TolvType/Controller/input_service_readiness.h"
#include "TolvType/Controller/input_service_startup.h"
#include "TolvType/Controller/input_source_installer.h"
#include "TolvType/Controller/language_preparation.h"
#include "TolvType/Controller/language_sources.h"
#include "TolvType/Controller/service_keeper.h"
#include "TolvType/Controller/service_platform.h"
#include "TolvType/Controller/settings_window_operations.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Controller/x11_application_focus.h"
#include "TolvType/Hotkeys/global_hotkeys.h"
#include "TolvType/Hotkeys/x11_hotkey_registry.h"
#include "TolvType/Hud/hint_bar.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Panels/emoji_panel.h"
#include "TolvType/Settings/Backup/auto_backup_scheduler.h"
#include "TolvType/StatusBar/status_bar.h"
#include "TolvType/Sync/sync_center.h"
#include "TolvType/Updater/updater_controller.h"
#include "TolvType/Voice/voice_input_controller.h"

namespace tolv::app {
namespace {

using core::Log;

// Written to the system log and, for whoever started the process by hand,
// to standard error.
void logFailure(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  Log::warn(Log::Category::ipc, message);
}

// What follows changes of the service's own view of fcitx5.
std::function<void()>& fcitx5Changed() {
  static std::function<void()> changed;
  return changed;
}

// What follows the end of an engine load: the fcitx5 add-on waits for the
// service to be ready to type.
std::function<void()>& engineLoadEnded() {
  static std::function<void()> ended;
  return ended;
}

// The global hot keys of the service; none without an X display.
GlobalHotkeys* serviceHotkeys() {
  static const std::unique_ptr<X11HotkeyRegistry> registry = X11HotkeyRegistry::open();
  static const std::unique_ptr<GlobalHotkeys> hotkeys = [] {
    if (registry == nullptr) return std::unique_ptr<GlobalHotkeys>();
    const auto tools = InputControllerEnvironment::standard().tools;
    GlobalHotkeys::Actions actions;
    actions.toggleClipboardPanel = tools.toggleClipboardPanel;
    actions.beginVoiceInput = [] {
      VoiceInputController::shared().begin(VoiceInputController::Activation::shortcut);
    };
    actions.endVoicePush = [] { VoiceInputController::shared().pushEnded(); };
    actions.recognizeScreenRegion = tools.recognizeScreenRegion;
    actions.togglePhrasePanel = tools.togglePhrasePanel;
    actions.toggleEmojiPanel = tools.toggleEmojiPanel;
    actions.toggleAiPanel = tools.showAiPanel;
    actions.toggleTranslationWindow = tools.showTranslateWindow;
    actions.flash = [](const std::string& text) {
      HintBar::shared().flash(text, std::nullopt, std::nullopt);
    };
    return std::make_unique<GlobalHotkeys>(*registry, *core::ImeSettings::shared(), std::move(actions),
                                           platform::QtScheduler::main());
  }();
  return hotkeys.get();
}

// Runs `action` on the service's hot keys when there are any.
std::function<void()> onHotkeys(void (GlobalHotkeys::*action)()) {
  return [action] {
    if (auto* hotkeys = serviceHotkeys()) (hotkeys->*action)();
  };
}

// The service's start-up tasks and what follows the settings, over the
// process's services.
InputServiceFeatures& serviceFeatures() {
  static InputServiceFeatures features([] {
    InputServiceFeatures::Environment environment;
    environment.ownSourceEnabled = ownSourceEnabled;
    environment.observeEnabledSources = [](std::function<void()> changed) -> std::function<void()> {
      if (servedFramework() == platform::InputFramework::fcitx5) {
        // The service's view of fcitx5 tells of its changes.
        fcitx5Changed() = std::move(changed);
        return [] { fcitx5Changed() = nullptr; };
      }
      auto observer = std::make_shared<platform::IBusEnabledSourcesObserver>(std::move(changed));
      // The observer goes on a later turn: the call may come from its own handler.
      return
          [observer]() mutable { platform::QtScheduler::main().post([observer = std::move(observer)] {}); };
    };
    environment.whenIdle = InputServiceStartup::whenIdle;
    environment.mainQueue = &platform::QtScheduler::main();
    environment.now = [] {
      return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
    };
    const auto tools = InputControllerEnvironment::standard().tools;
    environment.installHotkeys = onHotkeys(&GlobalHotkeys::install);
    environment.refreshStatusBar = [] { StatusBar::shared().refreshInputSource(); };
    environment.loadAccountToken = [] { core::AccountTokenStore::startLoading(); };
    environment.applyClipboardSettings = tools.applyClipboardSettings;
    environment.startUpdater = [] { UpdaterController::shared().start(true); };
    environment.startClientConfig = [] { core::ClientConfigSyncer::shared()->start(); };
    environment.startSync = [] { SyncCenter::shared()->start(); };
    environment.startAutoBackup = [] { AutoBackupScheduler::shared()->start(); };
    environment.pruneClipboard = [](double now) { core::ClipboardHistory::shared().pruneExpired(now); };
    environment.reinstallHotkeys = onHotkeys(&GlobalHotkeys::reinstall);
    environment.hideVisibleEmojiPanel = [] {
      if (EmojiPanel::shared().isVisible()) EmojiPanel::shared().hide();
    };
    environment.emojiPanelEnabled = [] {
      return core::ImeSettings::shared()->get(core::SettingsKey::emojiPanel);
    };
    return environment;
  }());
  return features;
}

// The service's engine loads, over the shared registry and the main bundle.
LanguagePreparation& languagePreparation() {
  static LanguagePreparation preparation([] {
    LanguagePreparation::Environment environment;
    environment.isResident = [](core::Language language) {
      return core::EngineRegistry::shared()->isResident(language);
    };
    environment.loadEngine = [](core::Language language) -> std::optional<std::string> {
      const auto registry = core::EngineRegistry::shared();
      if (registry->withEngine(language, [](core::EngineHandle&) { return true; }).value_or(false)) {
        // An open builds much that it then frees: the free pages go back.
        malloc_trim(0);
        return std::nullopt;
      }
      const auto failure = registry->lastFailure(language);
      return failure ? failure->description() : std::string();
    };
    // On Qt's global pool, which the application waits for when it ends.
    environment.runUrgently = [](std::function<void()> work) {
      QThreadPool::globalInstance()->start(std::move(work), 1);
    };
    environment.mainQueue = &platform::QtScheduler::main();
    environment.loadEnded = [](core::Language) {
      if (const auto& ended = engineLoadEnded()) ended();
    };
    environment.logFailure = logFailure;
    return environment;
  }());
  return preparation;
}

void prepareInputLanguage(core::Language language) { languagePreparation().prepareInputLanguage(language); }

// A client, or one asking whether the service is ready, starts the load of
// the input language when the bundle ships its pack: a service that no field
// has used holds no engine.
void loadLanguageOfNewClient() {
  const auto language = core::ImeSettings::shared()->inputLanguage();
  if (core::PackInstaller::bundledPack(language, *platform::Bundle::main())) prepareInputLanguage(language);
}

// Ready once the input language's engine is resident, or at once when the
// bundle ships no pack for it.
bool readyToServe() {
  const auto language = core::ImeSettings::shared()->inputLanguage();
  return !core::PackInstaller::bundledPack(language, *platform::Bundle::main()) ||
         core::EngineRegistry::shared()->isResident(language);
}

// What opens the settings window of the program at `program`, as IBus's
// setup tool runs it (split at spaces).
std::string settingsCommand(const std::filesystem::path& program) { return program.string() + " --settings"; }

// The icon of the input source: the bundle's own file beside a program in a
// bundle (the per-user install), else the name the package gives it in the
// desktop's icon theme.
std::string engineIcon(const std::filesystem::path& program, const std::string& identifier) {
  const auto folder = program.parent_path();
  if (folder.filename() == "MacOS") return (folder.parent_path() / "Resources" / "icon.svg").string();
  return identifier;
}

// The bundle's "layouts" resource; none without a bundle.
std::optional<std::filesystem::path> layoutsDirectory(const platform::Bundle& bundle) {
  if (bundle.contents().empty()) return std::nullopt;
  return bundle.resource("layouts");
}

// IBus starts no engine process again that died: a keeper does, and the
// service it started again goes back into the field that had the focus.
void keepOnIBus(platform::IBusHost& host) {
  if (ServiceKeeper::restartsOfThisProcess() > 0)
    host.returnToFocusedField(std::string(InputSourceInstaller::kInputSourceID));
  if (const auto failure = ServiceKeeper::keep(QCoreApplication::applicationFilePath().toStdString()))
    logFailure("[TolvType] 输入法服务崩溃后将无法自动重新启动: " + *failure);
}

}  // namespace

platform::InputFramework servedFramework() {
  static const platform::InputFramework framework =
      platform::runningInputFramework(platform::fcitx5OwnsItsName, platform::ibusDaemonAnswers);
  return framework;
}

std::optional<bool> ownSourceEnabled() {
  if (servedFramework() == platform::InputFramework::fcitx5) {
    return !desktopInputSources().list(InputSourceInstaller::kInputSourceID, true, false).empty();
  }
  // The desktop's list alone, never the IBus daemon: the daemon starts this
  // process to make an engine and waits for it, and a call to the daemon
  // from here would wait for the daemon in turn, past the time the desktop
  // gives an engine to activate.
  const auto engines = platform::IBusEnabledEngines::ofDesktop();
  if (!engines) return std::nullopt;
  return std::ranges::any_of(engines->names(), LanguageSources::isOwnSource);
}

void identifyWindowsAsTolvType() {
  const auto identifier =
      QString::fromLatin1(InputSourceInstaller::kInputSourceID.data(),
                          static_cast<qsizetype>(InputSourceInstaller::kInputSourceID.size()));
  QGuiApplication::setDesktopFileName(identifier);
  // The package's icon in the desktop's theme, else the bundle's own.
  const auto bundled = QString::fromStdString(platform::Bundle::main()->resource("icon.svg").string());
  QGuiApplication::setWindowIcon(QIcon::fromTheme(identifier, QIcon(bundled)));
}

platform::IBusComponentInfo inputSourceComponent(const platform::Bundle& bundle,
                                                 const std::filesystem::path& program) {
  // The edition's input languages and Latin, as its users name them.
  std::string languages;
  for (const auto language : LanguageSources::languages()) {
    if (!languages.empty()) languages += "、";
    languages += core::chineseName(language);
  }
  platform::IBusComponentInfo component;
  component.name = bundle.infoString("InputMethodConnectionName").value_or("");
  component.description = "TolvType 多语种输入法：" + languages;
  component.version = bundle.infoString("CFBundleShortVersionString").value_or("");
  component.license = "Proprietary";
  component.author = "TolvType";
  component.exec = program.string();
  component.textdomain = "TolvType";
  const std::string identifier = bundle.identifier().value_or("");
  platform::IBusComponentInfo::Engine every;
  every.name = identifier;
  every.longName = "TolvType";
  every.description = component.description;
  // Of no one language: the desktops list it among the other sources.
  every.language = "other";
  every.icon = engineIcon(program, identifier);
  // The top bar's symbol until the engine names its current language.
  every.symbol = "T";
  every.setup = settingsCommand(program);
  for (const auto language : LanguageSources::languages()) {
    auto engine = every;
    engine.name = LanguageSources::sourceID(language);
    engine.longName = LanguageSources::sourceName(language);
    engine.description = LanguageSources::sourceDescription(language);
    engine.language = LanguageSources::desktopLanguage(language);
    engine.symbol = core::shortLabel(language);
    component.engines.push_back(std::move(engine));
  }
  // The one source of earlier versions, which users may still have chosen.
  component.engines.push_back(std::move(every));
  return component;
}

std::optional<std::string> prepareInputService() {
  const auto bundle = platform::Bundle::main();
  auto connectionName = bundle->infoString("InputMethodConnectionName");
  if (!connectionName || !bundle->identifier()) {
    logFailure("[TolvType] Info.plist 缺 InputMethodConnectionName 或 bundleIdentifier,无法启动");
    return std::nullopt;
  }
  prepareLayoutsFontsAndLanguage();
  return connectionName;
}

void prepareLayoutsFontsAndLanguage() {
  const auto settings = core::ImeSettings::shared();
  auto& layouts = core::KeyLayoutStore::shared();
  layouts.layoutsDirectory = layoutsDirectory(*platform::Bundle::main());
  layouts.syncFromSettings(*settings);
  FontProvider::shared().registerBundledFonts();
  core::L10n::apply(settings->uiLanguage());
}

platform::InputMethodServer::ControllerFactory inputControllerFactory() {
  return [](platform::InputMethodServer& server, const platform::InputMethodController::Client& client)
             -> std::unique_ptr<platform::InputMethodController> {
    loadLanguageOfNewClient();
    auto environment = InputControllerEnvironment::standard();
    environment.hostPanelPreferred = servedFramework() == platform::InputFramework::fcitx5;
    return TolvInputController::make(server, client, std::move(environment));
  };
}

namespace {

std::filesystem::path bundleProgram(const std::filesystem::path& bundleURL) {
  const auto bundle = platform::Bundle::open(bundleURL / "Contents").value_or(platform::Bundle());
  return bundleURL / "Contents" / "MacOS" / bundle.infoString("CFBundleExecutable").value_or("TolvType");
}

}  // namespace

// The IBus sources where fcitx5 does not run: with neither framework running
// the registration still holds for an IBus started at the next log-in.
platform::InputSources& desktopInputSources() {
  if (servedFramework() == platform::InputFramework::fcitx5) {
    static platform::Fcitx5InputSources sources(platform::Fcitx5InputSources::userFiles(),
                                                std::string(InputSourceInstaller::kInputSourceID),
                                                bundleProgram);
    return sources;
  }
  static platform::IBusInputSources sources(
      platform::IBusInputSources::userFiles(), std::string(InputSourceInstaller::kInputSourceID),
      [](const std::filesystem::path& bundleURL) {
        const auto bundle = platform::Bundle::open(bundleURL / "Contents").value_or(platform::Bundle());
        return inputSourceComponent(bundle, bundleProgram(bundleURL)).xml();
      });
  return sources;
}

int runInputService(int argc, char** argv) {
  // Every thread that allocates would get an arena of its own, whose free
  // pages are rarely given back: the engines' threads share two.
  mallopt(M_ARENA_MAX, 2);
  chooseServicePlatform();
  QApplication application(argc, argv);
  identifyWindowsAsTolvType();
  // At the desktop's log-out the display goes first: what a quit saves is
  // saved, and the service ends without the crash of an exit under running
  // threads.
  const auto displayLoss = endCleanlyOnDisplayLoss([] {
    core::EngineRegistry::shared()->saveAll();
    ServiceKeeper::release();
    BackgroundWorkEnd::endNetworkCalls();
  });
  const BackgroundWorkEnd backgroundWorkEnd;
  auto& mainQueue = platform::QtScheduler::main();
  startCrashReporting(mainQueue);
  provideSettingsWindowOperations();
  const auto connectionName = prepareInputService();
  if (!connectionName) return 1;
  if (auto* fcitx5 = dynamic_cast<platform::Fcitx5InputSources*>(&desktopInputSources())) {
    // fcitx5's loop may be waiting on this one: the service never waits on fcitx5.
    fcitx5->answerWithoutWaiting([] {
      if (const auto& changed = fcitx5Changed()) changed();
    });
  }
  platform::InputMethodServer server(*connectionName, inputControllerFactory());
  DaemonClaim::Claim daemonClaim;
  std::unique_ptr<platform::IBusHost> ibusHost;
  std::unique_ptr<platform::Fcitx5Host> fcitx5Host;
  std::optional<std::string> error;
  const auto startHost = [&](auto& host) {
    error = host->start();
    // Without the framework there is nobody left to serve.
    host->onDisconnected = [] { QCoreApplication::quit(); };
    host->applicationOf = [names = std::make_shared<ClientApplicationNames>(
                               platform::Workspace(platform::Workspace::systemRoots()),
                               X11ApplicationFocus::shared())](std::string_view program) {
      return names->identify(program);
    };
  };
  switch (servedFramework()) {
    case platform::InputFramework::fcitx5:
      fcitx5Host = std::make_unique<platform::Fcitx5Host>(server);
      fcitx5Host->readyToType = [] {
        loadLanguageOfNewClient();
        return readyToServe();
      };
      engineLoadEnded() = [host = fcitx5Host.get()] {
        if (readyToServe()) host->announceReady();
      };
      startHost(fcitx5Host);
      break;
    case platform::InputFramework::ibus:
      ibusHost = std::make_unique<platform::IBusHost>(
          server, inputSourceComponent(*platform::Bundle::main(),
                                       QCoreApplication::applicationFilePath().toStdString()));
      ibusHost->mayServe = [&daemonClaim](const std::string& daemon) {
        daemonClaim = DaemonClaim::claim(platform::Bundle::main()->identifier().value_or(""), daemon);
        return !daemonClaim.servedElsewhere;
      };
      startHost(ibusHost);
      if (!error) keepOnIBus(*ibusHost);
      break;
    case platform::InputFramework::none:
      error = "会话中既没有 IBus 守护进程，也没有 fcitx5：没有可服务的输入法框架";
      break;
  }
  if (daemonClaim.servedElsewhere) {
    engineLoadEnded() = nullptr;
    Log::info(Log::Category::ipc, "[TolvType] " + *error + "，本进程退出");
    return 0;
  }
  if (error) {
    engineLoadEnded() = nullptr;
    logFailure("[TolvType] IMKServer 创建失败(连接名 " + *connectionName + ")");
    logFailure(*error);
    return 1;
  }
  InputSourceInstaller::publishServiceEndpoint(loadLanguageOfNewClient, readyToServe);

  auto& features = serviceFeatures();
  features.observeEnabledSources();
  InputServiceStartup::whenIdle({[name = *connectionName, &features] {
    Log::info(Log::Category::ipc, "输入服务主循环已启动，连接名=" + name);
    features.startEnabledFeatures();
  }});
  auto& notifications = core::ImeSettings::shared()->notificationCenter();
  const auto settingsObserver = notifications.addObserver(
      std::string(core::ImeSettings::didChangeNotification), nullptr,
      [&features](const platform::Notification& notification) {
        if (const auto key = notification.userInfo.find("key"); key != notification.userInfo.end())
          features.settingsDidChange(key->second);
      },
      &mainQueue);

  // Asked to quit (an update stops the service so), it saves like any quit.
  platform::quitOnTerminationSignal();
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &application, [&daemonClaim] {
    // A service started while this one saves and exits serves after it.
    daemonClaim.port.reset();
    core::EngineRegistry::shared()->saveAll();
    if (auto* hotkeys = serviceHotkeys()) hotkeys->uninstall();
  });
  QApplication::exec();
  engineLoadEnded() = nullptr;
  notifications.removeObserver(settingsObserver);
  ServiceKeeper::release();
  return 0;
}

}  // namespace tolv::app
