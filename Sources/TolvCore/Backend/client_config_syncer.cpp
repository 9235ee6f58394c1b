/*
 * Keeps the published client configuration current by asking the service for it on a timer and
 * when certain settings change. start() makes the first attempt, arms a tick that re-arms itself
 * and registers the observer; these lead to refresh(), which spaces attempts and allows one
 * request at a time. The reply hops to the main queue, where receive() checks it against the
 * present settings, hands it to the settings' store and announces a change. Timer, observer and
 * reply hold the syncer weakly, so none of them keeps it alive.
 */
#include "TolvCore/Backend/client_config_syncer.h"

#include <mutex>
#include <utility>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Settings/ime_settings.h"

namespace tolv::core {
namespace {

bool isOffline(const ImeSettings& settings) { return settings.get(SettingsKey::offlineMode); }

// The shared syncer once made, for its end.
std::mutex sharedMutex;
ClientConfigSyncer* sharedSyncer = nullptr;

// The settings whose change calls for a fresh configuration at once.
bool demandsRefresh(std::string_view key) {
  return key == "api.baseURL" || key == "offline_mode" || key == "*";
}

}  // namespace

const std::shared_ptr<ClientConfigSyncer>& ClientConfigSyncer::shared() {
  static const std::shared_ptr<ClientConfigSyncer> instance = [] {
    Environment environment;
    environment.settings = ImeSettings::shared();
    auto made = make(std::move(environment));
    std::lock_guard lock(sharedMutex);
    // A plain pointer, so endShared() can reach the syncer without calling shared(), which would
    // make one.
    sharedSyncer = made.get();
    return made;
  }();
  return instance;
}

void ClientConfigSyncer::endShared() {
  std::lock_guard lock(sharedMutex);
  if (sharedSyncer != nullptr) sharedSyncer->client_->end();
}

std::shared_ptr<ClientConfigSyncer> ClientConfigSyncer::make(Environment environment) {
  return std::make_shared<ClientConfigSyncer>(Passkey(), std::move(environment));
}

ClientConfigSyncer::ClientConfigSyncer(Passkey, Environment environment)
    : settings_(std::move(environment.settings)),
      baseURL_(environment.baseURL
                   ? std::move(environment.baseURL)
                   : BackendClient::BaseURL([settings = settings_] { return settings->apiBaseURL(); })),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()),
      now_(environment.now ? std::move(environment.now) : [] { return std::chrono::steady_clock::now(); }) {
  BackendClient::Configuration configuration;
  configuration.session = std::move(environment.session);
  configuration.baseURL = baseURL_;
  // The configuration is the same for everyone: no token, signed in or not.
  configuration.token = []() -> Result<std::optional<std::string>, AiError> {
    return std::optional<std::string>();
  };
  client_ = BackendClient::make(std::move(configuration));
  // Captures the settings rather than the syncer, so the gate does not tie the client to its
  // owner.
  client_->setOfflineGate([settings = settings_] { return isOffline(*settings); });
}

ClientConfigSyncer::~ClientConfigSyncer() {
  mainQueue_.cancel(timer_);
  // Zero means start() never registered an observer.
  if (observer_ != 0) settings_->notificationCenter().removeObserver(observer_);
}

void ClientConfigSyncer::start() {
  {
    std::lock_guard guard(lock_);
    if (started_) return;
    // Set before the lock is let go, so of two concurrent calls only one proceeds. The lock must
    // be free again by refresh(), which takes it too, since std::mutex is not recursive.
    started_ = true;
  }
  refresh(false, [](auto) {});
  scheduleTick();
  const std::weak_ptr<ClientConfigSyncer> weak = weak_from_this();
  const auto observer = settings_->notificationCenter().addObserver(
      std::string(ImeSettings::didChangeNotification), settings_.get(),
      [weak](const platform::Notification& notification) {
        const auto key = notification.userInfo.find("key");
        if (key == notification.userInfo.end() || !demandsRefresh(key->second)) return;
        if (auto self = weak.lock()) self->refresh(true, [](auto) {});
      },
      &mainQueue_);
  std::lock_guard guard(lock_);
  observer_ = observer;
}

void ClientConfigSyncer::scheduleTick() {
  const auto id = mainQueue_.postAfter(kRefreshInterval, [weak = weak_from_this()] {
    auto self = weak.lock();
    if (!self) return;
    self->refresh(false, [](auto) {});
    self->scheduleTick();
  });
  std::lock_guard guard(lock_);
  timer_ = id;
}

void ClientConfigSyncer::refresh(bool force, Completion completion) {
  // A caller that wants no answer passes none.
  if (!completion) completion = [](auto) {};
  if (isOffline(*settings_)) return completion(BackendClient::offlineError());
  {
    std::lock_guard guard(lock_);
    const auto now = now_();
    // The first attempt has nothing to be spaced from. With the last one at 0 s, an unforced call
    // at 45 s answers false and one at 60 s goes out; force skips the spacing but still answers
    // false while a request runs.
    const bool spaced = !lastAttempt_ || now - *lastAttempt_ >= kMinimumSpacing;
    if (inFlight_ || (!force && !spaced)) return completion(false);
    inFlight_ = true;
    // Failed attempts count for the spacing too.
    lastAttempt_ = now;
  }
  // Kept with the request so that receive() can tell whether the base URL changed meanwhile.
  auto origin = baseURL_();
  client_->get(kPath, false, std::nullopt, std::nullopt,
               [weak = weak_from_this(), origin,
                completion = std::move(completion)](Result<nlohmann::json, AiError> reply) mutable {
                 // The syncer is held only long enough to find its queue. mainQueue_ is a
                 // reference, so the pointer names the scheduler itself and not a part of the
                 // syncer.
                 auto* queue = [&]() -> platform::Scheduler* {
                   auto self = weak.lock();
                   return self ? &self->mainQueue_ : nullptr;
                 }();
                 if (queue == nullptr) return;
                 queue->post([weak, origin = std::move(origin), completion = std::move(completion),
                              reply = std::move(reply)]() mutable {
                   // A syncer that is gone drops its reply unanswered.
                   if (auto self = weak.lock()) self->receive(std::move(reply), origin, completion);
                 });
               });
}

void ClientConfigSyncer::receive(Result<nlohmann::json, AiError> reply, const std::string& origin,
                                 const Completion& completion) {
  {
    std::lock_guard guard(lock_);
    // Cleared before the checks, so that every way out below leaves the next attempt possible.
    inFlight_ = false;
  }
  // Switched offline, or to another service, while the request ran: the
  // reply no longer answers for the current settings.
  if (isOffline(*settings_) || baseURL_() != origin) return completion(false);
  if (!reply) return completion(reply.takeError());
  // Read where it lies rather than written out and parsed again: the reply
  // is outside data, and writing JSON out recurses over its nesting.
  const auto accepted = settings_->clientConfig().acceptParsed(*reply, origin);
  if (const auto* error = std::get_if<ClientConfigError>(&accepted)) return completion(*error);
  // False means the reply was accepted without anything new being kept, so nothing is announced.
  const bool changed = std::get<bool>(accepted);
  if (changed) {
    settings_->notificationCenter().post(std::string(ImeSettings::didChangeNotification), settings_.get(),
                                         {{"key", std::string(changeKey)}});
  }
  completion(changed);
}

}  // namespace tolv::core
