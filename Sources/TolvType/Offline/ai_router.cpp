/*
 * Assembles the provider that routes AI work between the cloud service and, where a local backend
 * exists, the device. The process-wide instance is built once from Environment::process, while
 * make accepts other parts in their place. Availability, speech tokens and upload consent are
 * passed as callbacks, so they are evaluated when a request needs them and not when the provider
 * is built.
 */
#include "TolvType/Offline/ai_router.h"

#include <span>
#include <utility>
#include <vector>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Ai/local_ai_provider.h"
#include "TolvCore/Backend/ai_service.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/confirm_dialog.h"
#include "TolvType/Offline/local_sdk_runtime.h"
#include "TolvType/Offline/tolv_local_bridge.h"

namespace tolv::app {
namespace {

// The stream handed out when the account cannot give a token: the caller
// already has its error event, and nothing it does afterwards has an effect.
class RejectedAccountAsrStream final : public core::AsrStream {
 public:
  void send(std::span<const std::byte>) override {}
  void finish() override {}
  void cancel() override {}
};

// Models are put in place by the offline model store; this only confirms
// that every one asked for is there.
class PresentModelProvisioner final : public core::LocalModelProvisioner {
 public:
  explicit PresentModelProvisioner(core::OfflinePaths paths) : paths_(std::move(paths)) {}

  // Calls completion exactly once, before returning: false at the first model that is not ready,
  // true when all are. An empty list counts as ready.
  void ensureProvisioned(core::OfflineFeature feature, std::vector<std::string> models,
                         std::function<void(bool)> completion) override {
    for (const auto& model : models) {
      if (!paths_.isPlainReady(feature, model)) return completion(false);
    }
    completion(true);
  }

 private:
  core::OfflinePaths paths_;
};

}  // namespace

AiRouter::Environment AiRouter::Environment::process() {
  // Without the SDK compiled in, localBackend is null and make builds a router with no local
  // provider.
  return {.service = &core::AiService::shared(),
          .localBackend = TolvLocalBridge::isCompiledWithSdk() ? LocalSdkRuntime::shared() : nullptr,
          .paths = core::OfflinePaths::defaultPaths(),
          .settings = core::ImeSettings::shared(),
          .requestToken = [] { return core::AccountTokenStore::requestToken(); },
          .transportFactory = {},
          .center = nullptr,
          .uploadConsent = askBeforeUpload()};
}

core::RoutingAiProvider::UploadConsent AiRouter::askBeforeUpload() {
  return [](std::function<void(bool)> answer) {
    // The dialog is posted to the main queue because widgets belong to the main thread. The
    // function returns before the user has answered, and answer is called later from that queue.
    platform::QtScheduler::main().post([answer = std::move(answer)] {
      // Only a confirmed dialog holds a value, so cancelling answers false.
      answer(ConfirmDialog::ask({.title = core::L10n::t("offlineAi.err.local"),
                                 .message = core::L10n::t("ocr.askUpload.message"),
                                 .confirm = core::L10n::t("ocr.askUpload.send"),
                                 .cancel = core::L10n::t("common.cancel"),
                                 .intent = ConfirmationIntent::consent,
                                 .field = std::nullopt})
                 .has_value());
    });
  };
}

core::RoutingAiProvider& AiRouter::provider() {
  // A function-local static: its one initialisation makes concurrent first
  // callers wait, and it is never destroyed before the process ends.
  static const std::shared_ptr<core::RoutingAiProvider> shared = make(Environment::process());
  return *shared;
}

std::shared_ptr<core::RoutingAiProvider> AiRouter::make(Environment environment) {
  // settings is copied here because the availability callback below still takes it, whereas the
  // token request and the transport factory have no later use and are moved.
  auto cloud = std::make_shared<core::CloudAiProvider>(
      *environment.service, asrFactory(std::move(environment.requestToken), environment.settings,
                                       std::move(environment.transportFactory)));
  std::shared_ptr<core::OcrProvider> local;
  if (environment.localBackend) {
    local =
        std::make_shared<core::LocalAiProvider>(std::move(environment.localBackend), environment.paths,
                                                std::make_shared<PresentModelProvisioner>(environment.paths));
  }
  // local may be null here. The availability callback reads the settings anew at each call, so
  // switching offline recognition on or off takes effect without rebuilding the shared provider.
  return std::make_shared<core::RoutingAiProvider>(
      std::move(cloud), std::move(local),
      [settings = std::move(environment.settings), paths = environment.paths] {
        return availability(*settings, paths);
      },
      environment.center, std::move(environment.uploadConsent));
}

// The returned factory can be called many times. It asks for a token for each stream and passes
// transportFactory as a copy, since moving it would leave nothing for the next call.
core::CloudAiProvider::AsrFactory AiRouter::asrFactory(TokenRequest requestToken,
                                                       std::shared_ptr<core::ImeSettings> settings,
                                                       AsrSession::TransportFactory transportFactory) {
  return [requestToken = std::move(requestToken), settings = std::move(settings),
          transportFactory = std::move(transportFactory)](
             std::string_view imeLanguage,
             core::AiProvider::AsrEventHandler onEvent) -> std::shared_ptr<core::AsrStream> {
    auto token = requestToken();
    if (!token) {
      // Before the caller holds a stream: it must take an error that comes
      // first, and never waits for a closed event after it.
      onEvent({.kind = core::AsrStreamEvent::Kind::error, .text = {}, .error = token.takeError()});
      // A stream object is returned even on failure, so the caller can send, finish or cancel
      // without a null check.
      return std::make_shared<RejectedAccountAsrStream>();
    }
    return AsrSession::make(settings->apiBaseURL(), imeLanguage, std::move(*token), transportFactory,
                            std::move(onEvent));
  };
}

// The enabled flag and the dialect are fixed at the moment of the call, while model readiness is
// looked up each time modelReady is invoked. That callback holds its own copy of paths, as it may
// outlive the reference passed in.
core::LocalAvailability AiRouter::availability(const core::ImeSettings& settings,
                                               const core::OfflinePaths& paths) {
  return {.enabled = settings.get(core::SettingsKey::offlineAiEnabled),
          .modelReady = [paths](core::OfflineFeature feature,
                                std::string_view model) { return paths.isPlainReady(feature, model); },
          .dialect = settings.get(core::SettingsKey::tibetanDialect)};
}

}  // namespace tolv::app
