#include "TolvType/Controller/input_service.h"

#include <cstdio>
#include <memory>
#include <set>
#include <string>

#include <QApplication>
#include <QThreadPool>

#include "Platform/InputMethod/ibus_host.h"
#include "Platform/InputMethod/ibus_input_sources.h"
#include "Platform/InputMethod/input_method_server.h"
#include "Platform/bundle.h"
#include "Platform/qt_scheduler.h"
#include "Platform/termination_signal.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Foundation/log.h"
#include "TolvCore/LanguagePacks/bundled_packs.h"
#include "TolvCore/Registry/engine_registry.h"
#include "TolvCore/Session/key_layout_store.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Controller/input_controller_environment.h"
#include "TolvType/Controller/input_service_readiness.h"
#include "TolvType/Controller/input_source_installer.h"
#include "TolvType/Controller/tolv_input_controller.h"
#include "TolvType/Fonts/font_provider.h"

namespace tolv::app {
namespace {

using core::Log;

// Written to the system log and, for whoever started the process by hand,
// to standard error.
void logFailure(const std::string& message) {
  std::fprintf(stderr, "%s\n", message.c_str());
  Log::warn(Log::Category::ipc, message);
}

// Languages whose engine load is in flight; main thread only.
std::set<core::Language>& preparingLanguages() {
  static std::set<core::Language> languages;
  return languages;
}

// Starts loading the language's engine in the background unless it is
// resident or already loading.
void prepareInputLanguage(core::Language language) {
  const auto registry = core::EngineRegistry::shared();
  if (registry->isResident(language) || !preparingLanguages().insert(language).second) return;
  // On Qt's global pool, which the application waits for when it ends.
  QThreadPool::globalInstance()->start([registry, language] {
    const bool loaded =
        registry->withEngine(language, [](core::EngineHandle&) { return true; }).value_or(false);
    if (!loaded) {
      const auto failure = registry->lastFailure(language);
      const auto reason = failure && !failure->description().empty() ? failure->description() : "词库不可用";
      logFailure("[TolvType] " + std::string(core::languageCode(language)) + " 词库装载失败：" + reason);
    }
    platform::QtScheduler::main().post([language] { preparingLanguages().erase(language); });
  });
}

// A client asking whether the service is ready starts the load of the input
// language when the bundle ships its pack.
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

// The bundle's "layouts" resource; none without a bundle.
std::optional<std::filesystem::path> layoutsDirectory(const platform::Bundle& bundle) {
  if (bundle.contents().empty()) return std::nullopt;
  return bundle.resource("layouts");
}

}  // namespace

platform::IBusComponentInfo inputSourceComponent(const platform::Bundle& bundle,
                                                 const std::filesystem::path& program) {
  platform::IBusComponentInfo component;
  component.name = bundle.infoString("InputMethodConnectionName").value_or("");
  component.description = "TolvType";
  component.version = bundle.infoString("CFBundleShortVersionString").value_or("");
  component.license = "Proprietary";
  component.author = "TolvType";
  component.exec = program.string();
  component.textdomain = "TolvType";
  component.engines.push_back(platform::IBusComponentInfo::Engine{
      bundle.identifier().value_or(""), "TolvType", "TolvType", "other", "", "us", "T"});
  return component;
}

std::optional<std::string> prepareInputService() {
  const auto bundle = platform::Bundle::main();
  auto connectionName = bundle->infoString("InputMethodConnectionName");
  if (!connectionName || !bundle->identifier()) {
    logFailure("[TolvType] Info.plist 缺 InputMethodConnectionName 或 bundleIdentifier,无法启动");
    return std::nullopt;
  }
  const auto settings = core::ImeSettings::shared();
  prepareInputLanguage(settings->inputLanguage());
  auto& layouts = core::KeyLayoutStore::shared();
  layouts.layoutsDirectory = layoutsDirectory(*bundle);
  layouts.syncFromSettings(*settings);
  FontProvider::shared().registerBundledFonts();
  core::L10n::apply(settings->uiLanguage());
  return connectionName;
}

platform::InputMethodServer::ControllerFactory inputControllerFactory() {
  return [](platform::InputMethodServer& server, const platform::InputMethodController::Client& client)
             -> std::unique_ptr<platform::InputMethodController> {
    return TolvInputController::make(server, client, InputControllerEnvironment::standard());
  };
}

platform::InputSources& desktopInputSources() {
  static platform::IBusInputSources sources(
      platform::IBusInputSources::userFiles(), std::string(InputSourceInstaller::kInputSourceID),
      [](const std::filesystem::path& bundleURL) {
        const auto bundle = platform::Bundle::open(bundleURL / "Contents").value_or(platform::Bundle());
        const auto program =
            bundleURL / "Contents" / "MacOS" / bundle.infoString("CFBundleExecutable").value_or("TolvType");
        return inputSourceComponent(bundle, program).xml();
      });
  return sources;
}

int runInputService(int argc, char** argv) {
  QApplication application(argc, argv);
  const auto connectionName = prepareInputService();
  if (!connectionName) return 1;
  platform::InputMethodServer server(*connectionName, inputControllerFactory());
  platform::IBusHost host(
      server,
      inputSourceComponent(*platform::Bundle::main(), QCoreApplication::applicationFilePath().toStdString()));
  if (const auto error = host.start()) {
    logFailure("[TolvType] IMKServer 创建失败(连接名 " + *connectionName + ")");
    logFailure(*error);
    return 1;
  }
  // Without the daemon there is nobody left to serve.
  host.onDisconnected = [] { QCoreApplication::quit(); };
  InputSourceInstaller::publishServiceEndpoint(loadLanguageOfNewClient, readyToServe);
  // Asked to quit (an update stops the service so), it saves like any quit.
  platform::quitOnTerminationSignal();
  platform::QtScheduler::main().post(
      [name = *connectionName] { Log::info(Log::Category::ipc, "输入服务主循环已启动，连接名=" + name); });
  QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                   [] { core::EngineRegistry::shared()->saveAll(); });
  QApplication::exec();
  return 0;
}

}  // namespace tolv::app
