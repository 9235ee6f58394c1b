#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string_view>
#include <variant>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Settings/published_client_config_store.h"

namespace tolv::core {

class ImeSettings;

// Fetches the configuration the service publishes for its clients, at start,
// every five minutes and at once when the base URL, the offline switch or
// many settings at a time change, and keeps the newest one per origin in the
// settings' store. A newly kept configuration is announced with the settings'
// change notification whose "key" is `changeKey`.
//
// Attempts are spaced at least a minute apart unless forced, one at a time.
// The request goes without a token through a client of the syncer's own.
// Replies are handled on the main queue, where the timer and the settings
// observer run too.
class ClientConfigSyncer : public std::enable_shared_from_this<ClientConfigSyncer> {
 public:
  using Failure = std::variant<AiError, ClientConfigError>;
  // Whether a new configuration was kept, or why the attempt failed.
  using Completion = std::function<void(Result<bool, Failure>)>;
  using Clock = std::function<std::chrono::steady_clock::time_point()>;

  static constexpr std::string_view changeKey = PublishedClientConfigStore::changeKey;
  static constexpr std::string_view kPath = "/api/v1/client-config";
  static constexpr std::chrono::seconds kRefreshInterval{300};
  static constexpr std::chrono::seconds kMinimumSpacing{60};

  struct Environment {
    std::shared_ptr<ImeSettings> settings;
    // The client's HTTP session; none makes its own.
    std::shared_ptr<BackendHttpSession> session;
    // The service's base URL, read afresh for each attempt; default the
    // settings' (always https, so tests name their loopback server here).
    BackendClient::BaseURL baseURL;
    // Where replies, the timer and the observer run; default the main queue.
    platform::Scheduler* mainQueue = nullptr;
    // Default: the steady clock.
    Clock now;
  };

  // Over the shared settings; made on first use.
  static const std::shared_ptr<ClientConfigSyncer>& shared();
  // Ends the shared syncer's calls before the process ends, as
  // BackendClient::closeShared does; makes none.
  static void endShared();
  static std::shared_ptr<ClientConfigSyncer> make(Environment environment);

  // Only make() builds a syncer, so that the timer and replies can hold it
  // weakly.
  struct Passkey {
   private:
    Passkey() = default;
    friend class ClientConfigSyncer;
  };
  ClientConfigSyncer(Passkey, Environment environment);
  ~ClientConfigSyncer();
  ClientConfigSyncer(const ClientConfigSyncer&) = delete;
  ClientConfigSyncer& operator=(const ClientConfigSyncer&) = delete;

  // Refreshes now, then every five minutes, and observes the settings. A
  // second call does nothing.
  void start();

  // Offline mode fails at once with "offline.blocked"; an attempt within a
  // minute of the last one (unless `force`) or while one runs answers false
  // at once without a request. Otherwise `completion` runs on the main queue
  // with the outcome, unless the syncer is gone by then. An empty
  // `completion` asks for no answer.
  void refresh(bool force, Completion completion);

  // The syncer's own client, for its offline gate and base URL.
  const std::shared_ptr<BackendClient>& client() const { return client_; }

 private:
  void scheduleTick();
  void receive(Result<nlohmann::json, AiError> reply, const std::string& origin,
               const Completion& completion);

  const std::shared_ptr<ImeSettings> settings_;
  const BackendClient::BaseURL baseURL_;
  platform::Scheduler& mainQueue_;
  const Clock now_;
  std::shared_ptr<BackendClient> client_;

  std::mutex lock_;  // guards the fields below
  bool inFlight_ = false;
  std::optional<std::chrono::steady_clock::time_point> lastAttempt_;  // none: never
  bool started_ = false;
  platform::Scheduler::TaskId timer_ = 0;
  platform::NotificationCenter::ObserverId observer_ = 0;
};

}  // namespace tolv::core
