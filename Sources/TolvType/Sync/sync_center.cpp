/*
 * Turns account, settings, phrase and learning notifications into sync activity. start() registers
 * the observers; account changes and sync-related settings changes lead to reevaluate(), which
 * either tears down or probes the service's health. A reply that offers some sync leads to
 * followUp(), which posts a further step to connect, start the poll, activate the lexicon sync and
 * pull. These steps share health_, activeAccount_ and the timer ids, where 0 means nothing is
 * scheduled. Replies arrive later, so the steps check the account again before acting.
 */
#include "TolvType/Sync/sync_center.h"

#include <utility>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Catalogs/clipboard_history.h"
#include "TolvCore/Engine/packs_root.h"
#include "TolvCore/Foundation/device_identity.h"
#include "TolvCore/Phrases/phrase_store.h"
#include "TolvCore/Session/input_session.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Sync/lexicon_convergence.h"
#include "TolvType/Voice/system_asr_web_socket.h"

namespace tolv::app {
namespace {

using core::SettingsKey;
using core::SyncContracts;

constexpr std::string_view kHealthPath = "/api/v1/sync/health";
constexpr std::string_view kSyncKeyPrefix = "sync_";

std::shared_ptr<core::BackendClient> backendOrShared(std::shared_ptr<core::BackendClient> backend) {
  return backend ? std::move(backend) : core::BackendClient::shared();
}

}  // namespace

const std::shared_ptr<SyncCenter>& SyncCenter::shared() {
  static const std::shared_ptr<SyncCenter> center = [] {
    Environment environment;
    environment.lexicon = LexiconConvergence::make({});
    return make(std::move(environment));
  }();
  return center;
}

std::shared_ptr<SyncCenter> SyncCenter::make(Environment environment) {
  auto center = std::make_shared<SyncCenter>(Passkey{}, std::move(environment));
  // Attaching waits until make_shared has returned, since weak pointers to the driver do not work
  // inside its constructor.
  if (center->lexicon_) center->lexicon_->attach(center);
  return center;
}

// Members initialize in the order the class declares them, and two of them rely on it: sessions_
// reads backend_, and phraseState_ loads from phraseStateFile_. Keep those pairs in order when
// moving fields.
SyncCenter::SyncCenter(Passkey, Environment environment)
    : settings_(environment.settings ? environment.settings : core::ImeSettings::shared()),
      backend_(backendOrShared(environment.backend)),
      sessions_(environment.sessions          ? environment.sessions
                : backend_->accountSessions() ? backend_->accountSessions()
                                              : core::AccountTokenStore::storage()),
      phrases_(environment.phrases != nullptr ? *environment.phrases : core::PhraseStore::shared()),
      clipboard_(environment.clipboard != nullptr ? *environment.clipboard
                                                  : core::ClipboardHistory::shared()),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()),
      center_(environment.center != nullptr ? *environment.center : platform::NotificationCenter::local()),
      deviceID_(environment.deviceID ? std::move(environment.deviceID)
                                     : [] { return core::DeviceIdentity::id(); }),
      now_(environment.now ? std::move(environment.now) : [] { return core::currentEpochSeconds(); }),
      makeSocket_(environment.makeSocket ? std::move(environment.makeSocket)
                                         : [](const QNetworkRequest& request) -> std::shared_ptr<Transport> {
        return std::make_shared<SystemAsrWebSocket>(request);
      }),
      clipsMerged_(std::move(environment.clipsMerged)),
      lexicon_(std::move(environment.lexicon)),
      phraseStateFile_(
          (environment.dataDirectory.empty() ? core::packsRoot().parent_path() : environment.dataDirectory) /
          SyncContracts::PhraseSyncState::fileName),
      phraseState_(SyncContracts::PhraseSyncState::load(phraseStateFile_)) {}

SyncCenter::~SyncCenter() {
  for (const auto observer : observers_) center_.removeObserver(observer);
  for (const TaskId task : {pingTimer_, pollTimer_, phrasePushDebounce_}) {
    if (task != 0) mainQueue_.cancel(task);
  }
  if (ws_) ws_->cancel(kGoingAway);
}

void SyncCenter::start() {
  if (started_) return;
  started_ = true;
  // The handlers capture this weak pointer, so a registered observer does not keep the driver
  // alive.
  const std::weak_ptr<SyncCenter> weak = weak_from_this();
  const auto observe = [&](std::string_view name, platform::NotificationCenter::Handler handler) {
    observers_.push_back(center_.addObserver(std::string(name), nullptr, std::move(handler), &mainQueue_));
  };
  observe(core::AccountTokenStore::didChangeNotification, [weak](const platform::Notification&) {
    if (const auto self = weak.lock()) self->reevaluate();
  });
  observe(core::ImeSettings::didChangeNotification, [weak](const platform::Notification& notification) {
    const auto key = notification.userInfo.find("key");
    if (key == notification.userInfo.end()) return;
    const std::string& name = key->second;
    // Lets through "*", names starting with "sync_" and the offline mode key; a change to another
    // setting costs no health probe.
    if (name != "*" && !name.starts_with(kSyncKeyPrefix) && name != SettingsKey::offlineMode.key) return;
    if (const auto self = weak.lock()) self->reevaluate();
  });
  observe(core::PhraseStore::didChangeNotification, [weak](const platform::Notification& notification) {
    const auto local = notification.userInfo.find("local");
    // Changes applied from the service are not pushed back.
    if (local == notification.userInfo.end() || local->second != "true") return;
    if (const auto self = weak.lock()) self->schedulePhrasePush();
  });
  observe(core::InputSession::learnActivityNotification, [weak](const platform::Notification& notification) {
    const auto lang = notification.userInfo.find("lang");
    const auto count = notification.userInfo.find("count");
    if (lang == notification.userInfo.end() || count == notification.userInfo.end()) return;
    // The count travels as text, so it is wrapped in a JSON string for intOf to read. It is passed
    // on without checking that sync is running, so learning is reported while signed out too.
    const std::int64_t learned = SyncContracts::intOf(nlohmann::json(count->second));
    const auto self = weak.lock();
    if (self && self->lexicon_) self->lexicon_->learned(lang->second, learned);
  });
  reevaluate();
}

bool SyncCenter::offline() const { return settings_->get(SettingsKey::offlineMode); }

std::optional<SyncCenter::Identity> SyncCenter::signedIn() const {
  if (offline()) return std::nullopt;
  const auto state = sessions_->state();
  if (state.identity() == nullptr) return std::nullopt;
  // Returns a copy, because the identity belongs to the local state object that ends with this
  // call.
  return *state.identity();
}

bool SyncCenter::eligible() const { return signedIn().has_value(); }

bool SyncCenter::accepts(const Identity& account) const {
  const auto current = signedIn();
  return current && *current == account;
}

// Posts even when called on the main queue, so the step runs after the caller has returned and
// must check again whatever the caller had checked.
void SyncCenter::onMain(std::function<void(SyncCenter&)> step) {
  mainQueue_.post([weak = weak_from_this(), step = std::move(step)] {
    if (const auto self = weak.lock()) step(*self);
  });
}

void SyncCenter::postHealthChanged() { center_.post(std::string(healthDidChangeNotification), nullptr); }

void SyncCenter::reevaluate() {
  const auto account = signedIn();
  if (!account) {
    teardown();
    return;
  }
  // The same account keeps its socket and poll timer and is only probed again. Going from account
  // A to B, or signing in for the first time, passes through teardown.
  if (!activeAccount_ || *activeAccount_ != *account) {
    teardown();
    // Must follow teardown(), which clears this field.
    activeAccount_ = *account;
  }
  probeHealth([weak = weak_from_this(), account = *account] {
    if (const auto self = weak.lock()) self->followUp(account);
  });
}

void SyncCenter::teardown() {
  activeAccount_.reset();
  // Swapping the id for 0 while cancelling lets later code see that no task is pending; for
  // pollTimer_ below, a stale id would stop startPolling() from arming again.
  if (phrasePushDebounce_ != 0) mainQueue_.cancel(std::exchange(phrasePushDebounce_, 0));
  if (lexicon_) lexicon_->deactivate();
  dropSocket();
  if (pollTimer_ != 0) mainQueue_.cancel(std::exchange(pollTimer_, 0));
  health_.reset();
  postHealthChanged();
}

void SyncCenter::probeHealth(std::function<void()> then) {
  const auto account = signedIn();
  if (!account) return;
  const std::weak_ptr<SyncCenter> weak = weak_from_this();
  // The reply hops through this plain pointer without touching the driver, which may be gone by
  // then. The scheduler therefore has to outlive pending requests.
  platform::Scheduler* queue = &mainQueue_;
  backend_->get(kHealthPath, true, account->token(), *account,
                [weak, queue, account = *account, then = std::move(then)](Result<nlohmann::json> reply) {
                  queue->post([weak, account, then, reply = std::move(reply)] {
                    const auto self = weak.lock();
                    // A reply for an account that is no longer signed in
                    // leaves the health of the current one alone.
                    if (!self || !self->accepts(account)) return;
                    // Cleared first, so a failed reply leaves no old flags behind. A failure does
                    // not tear down: the poll timer keeps ticking, but poll() skips its pulls
                    // while health_ is empty.
                    self->health_.reset();
                    if (reply) self->health_ = Health::parse(*reply);
                    self->postHealthChanged();
                    if (self->health_ && self->health_->anyEnabled()) then();
                  });
                });
}

void SyncCenter::followUp(const Identity& account) {
  if (!health_) return;
  // Copied because another probe may replace health_ before the posted step runs.
  const Health flags = *health_;
  onMain([account, flags](SyncCenter& self) {
    // A teardown may have run since the post, so being signed in is not enough: the account must
    // also still be the active one.
    if (!self.accepts(account) || !self.activeAccount_ || *self.activeAccount_ != account) return;
    // Repeated probes reach this point with a socket already in place, which is kept.
    if (flags.ws && !self.ws_) self.connectWS();
    self.startPolling();
    if (self.lexicon_) self.lexicon_->activate(account);
    // Checks the account and the current health again after the calls above, instead of relying on
    // the copied flags. The list itself is not used here.
    if (self.accepts(account) && self.health_ && self.health_->devices) {
      self.listDevices(account, [](const std::vector<Device>&) {});
    }
    if (flags.phrases && self.settings_->get(SettingsKey::syncPhrases)) self.pullPhrases();
    if (flags.clip && self.settings_->get(SettingsKey::syncClipboard)) self.pullClips();
  });
}

void SyncCenter::startPolling() {
  // followUp() comes here after each successful probe; without this guard each one would start
  // another chain of polls.
  if (pollTimer_ != 0) return;
  pollTimer_ = mainQueue_.postAfter(kPollInterval, [weak = weak_from_this()] {
    if (const auto self = weak.lock()) self->poll();
  });
}

void SyncCenter::poll() {
  // The task that just fired is spent. Without this reset startPolling() would return at its guard
  // and polling would end after one tick.
  pollTimer_ = 0;
  // Arms the next tick before the checks below, so a tick that finds no health still leaves the
  // poll running. For example, ticks at 60 s and 120 s may pull nothing, and the one at 180 s
  // pulls once health is known again.
  startPolling();
  if (!eligible() || !health_) return;
  if (health_->phrases && settings_->get(SettingsKey::syncPhrases)) pullPhrases();
  if (health_->clip && settings_->get(SettingsKey::syncClipboard)) pullClips();
}

}  // namespace tolv::app
