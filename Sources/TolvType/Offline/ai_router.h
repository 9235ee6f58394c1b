#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "TolvCore/Ai/ai_provider.h"
#include "TolvCore/Ai/cloud_ai_provider.h"
#include "TolvCore/Ai/local_availability.h"
#include "TolvCore/Ai/routing_ai_provider.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Offline/offline_paths.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvType/Voice/asr_session.h"

namespace tolv::core {
class AiService;
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class NotificationCenter;
}  // namespace tolv::platform

namespace tolv::app {

// Where the application's one AI provider is put together: translation and
// dictation through the service, text recognition on the device when the
// language's model is installed and local recognition is switched on, else
// through the service. Every feature takes `provider()` and builds none of
// its own.
class AiRouter {
 public:
  AiRouter() = delete;

  using TokenRequest = std::function<core::Result<std::optional<std::string>, core::AiError>()>;

  // What the provider is made of. `process()` gives the program's own.
  struct Environment {
    // Must outlive the provider.
    core::AiService* service = nullptr;
    // The on-device recogniser; null when the build has no OCR library.
    std::shared_ptr<core::LocalInferenceBackend> localBackend;
    core::OfflinePaths paths;
    // Read at every request: local switch, dialect, service address.
    std::shared_ptr<core::ImeSettings> settings;
    // Asked afresh for every dictation.
    TokenRequest requestToken;
    // None: the dictation's own websocket.
    AsrSession::TransportFactory transportFactory{};
    // None: the process's local centre.
    platform::NotificationCenter* center = nullptr;
    // Asks before an image the device failed on goes to the service; none:
    // it never goes.
    core::RoutingAiProvider::UploadConsent uploadConsent{};

    static Environment process();
  };

  // The process's provider, made on first use (once, whichever threads ask
  // at the same time) and kept for the life of the process.
  static core::RoutingAiProvider& provider();
  static std::shared_ptr<core::RoutingAiProvider> make(Environment environment);

  // The dictation factory: a session over the service's websocket with the
  // current token (none while signed out), or, when the token cannot be had,
  // one error event on the calling thread before a stream that does nothing.
  static core::CloudAiProvider::AsrFactory asrFactory(TokenRequest requestToken,
                                                      std::shared_ptr<core::ImeSettings> settings,
                                                      AsrSession::TransportFactory transportFactory);
  // The user's consent through the program's question on the main thread:
  // the device could not read the image; send it to the service?
  static core::RoutingAiProvider::UploadConsent askBeforeUpload();
  // Local recognition as the settings and the model store stand now.
  static core::LocalAvailability availability(const core::ImeSettings& settings,
                                              const core::OfflinePaths& paths);
};

}  // namespace tolv::app
