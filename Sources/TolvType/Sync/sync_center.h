#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Account/account_session_identity.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Base/result.h"
#include "TolvCore/Service/ai_error.h"
#include "TolvCore/Sync/sync_contracts.h"
#include "TolvCore/Sync/sync_driver.h"

class QNetworkRequest;

namespace tolv::core {
class AccountSessionStore;
class ClipboardHistory;
class ImeSettings;
class PhraseStore;
}  // namespace tolv::core

namespace tolv::app {

class AsrWebSocketTransport;
class LexiconSync;

// The cloud sync driver of the input-method server. It runs while offline
// mode is off and an account is signed in, for the features the service's
// health reply offers: a notice websocket (pinged every 30 s, reconnected
// after 1, 2, 4 ... 32, then 60 s), a 60 s poll of phrases and clips, phrase
// pushes 3 s after the last local edit, clip uploads of each copy, pulls on
// the other devices' notices, and the account's device list. Learned words
// plug in through `LexiconSync`, which hears of the input session's learning
// through the driver.
//
// Everything runs on the main queue: replies and websocket events hop there
// before they look at any state. Every step carries the account it started
// for and ends silently once that is no longer the signed-in session, so a
// late reply for a previous account changes nothing. Downloaded data is
// applied inside the account session's gate (`commitOnMain`), so a sign-out
// cannot slip between the check and the write.
//
// Nothing is lost on failures: a failed push leaves the phrase sync state as
// it was, so the next push sends the same difference again; a failed pull
// applies nothing, and one the phrase store could not write leaves the
// cursor where it was. Only pulls move the phrase cursor, and the clip
// cursor of each account, kept in the user defaults, passes every clip a pull
// returns, this device's own included. Neither the token nor phrase or clip
// text is logged.
class SyncCenter : public core::SyncDriver, public std::enable_shared_from_this<SyncCenter> {
 public:
  using AiError = core::AiError;
  using SocketFactory = std::function<std::shared_ptr<AsrWebSocketTransport>(const QNetworkRequest& request)>;
  // Seconds since 1970.
  using WallClock = std::function<double()>;

  static constexpr std::chrono::seconds kPingInterval{30};
  static constexpr std::chrono::seconds kPollInterval{60};
  static constexpr std::chrono::seconds kPhrasePushDelay{3};
  // The same copied text is uploaded at most once within this many seconds.
  static constexpr double kClipRepeatSeconds = 60;
  static constexpr int kClipPullLimit = 20;
  // The user defaults key of an account's clip cursor, followed by its id:
  // the largest clip id a pull of that account returned.
  static constexpr std::string_view kClipCursorPrefix = "sync.clip.cursor.";
  // Close code of every connection the driver ends itself (going away).
  static constexpr int kGoingAway = 1001;

  struct Environment {
    // Default: the shared settings.
    std::shared_ptr<core::ImeSettings> settings;
    // Default: the shared client; its base URL also gives the websocket's.
    std::shared_ptr<core::BackendClient> backend;
    // Default: the client's session store, else the process's.
    std::shared_ptr<core::AccountSessionStore> sessions;
    // Defaults: the process's phrase store and clipboard history.
    core::PhraseStore* phrases = nullptr;
    core::ClipboardHistory* clipboard = nullptr;
    // Holds "phrase_sync_state.json"; default: the parent of the packs folder.
    std::filesystem::path dataDirectory;
    // Default: the main queue.
    platform::Scheduler* mainQueue = nullptr;
    // Where the driver observes and posts; default: the process's centre.
    platform::NotificationCenter* center = nullptr;
    // Default: this installation's device id.
    std::function<std::string()> deviceID;
    // Default: the system clock.
    WallClock now;
    // Default: the system websocket.
    SocketFactory makeSocket;
    // Called after clips of other devices were merged, to refresh the
    // clipboard panel when it is shown.
    std::function<void()> clipsMerged;
    // None: learned words are not synced. The shared driver's converges the
    // engines' user models.
    std::shared_ptr<LexiconSync> lexicon;
  };

  // The process's driver over every default; made on first use, never ended.
  static const std::shared_ptr<SyncCenter>& shared();
  static std::shared_ptr<SyncCenter> make(Environment environment);

  // Only make() builds a driver, so that replies and timers can hold it
  // weakly.
  struct Passkey {
   private:
    Passkey() = default;
    friend class SyncCenter;
  };
  SyncCenter(Passkey, Environment environment);
  // Closes the websocket and stops the timers and observers.
  ~SyncCenter() override;
  SyncCenter(const SyncCenter&) = delete;
  SyncCenter& operator=(const SyncCenter&) = delete;

  // Observes account, settings and phrase changes, then re-evaluates. A
  // second call does nothing.
  void start();
  // Tears down when offline or signed out; tears down first when the
  // account changed; then probes the service's health and, when it offers
  // some sync, connects, starts the poll and pulls.
  void reevaluate() override;

  // The last accepted health reply; none while unknown or unavailable.
  const std::optional<Health>& health() const override { return health_; }
  // Device id → name, from the last device list of the current account.
  const std::map<std::string, std::string>& deviceNames() const { return deviceNames_; }

  // Phrases and clips.
  // Uploads a newly copied text when clip sync runs and is switched on.
  void clipboardCopied(std::string_view text);
  // Pulls the other devices' clips when clip sync runs and is switched on.
  void pullClipsIfEnabled();

  // Devices. Each takes the account the caller believes signed in and calls
  // its completion on the main queue; a refusal (that account is not the
  // signed-in one) comes at once, before the call returns. Device ids go
  // into the path percent-encoded; an id that cannot be one segment ("",
  // "." or "..") is refused at once with the parse error.
  // Empty on any failure; a successful list also renews `deviceNames`.
  void refreshDevices(const Identity& account, std::function<void(std::vector<Device>)> completion) override;
  void renameDevice(std::string_view id, std::string_view name, const Identity& account,
                    std::function<void(Result<void>)> completion) override;
  void revokeDevice(std::string_view id, const Identity& account,
                    std::function<void(Result<void>)> completion) override;
  void pairingCode(const Identity& account, std::function<void(Result<PairingCode>)> completion) override;

  // For the sync features that plug in (learned words).
  // The signed-in identity, none in offline mode.
  std::optional<Identity> signedIn() const;
  // Offline mode is off and `account` is the signed-in session.
  bool accepts(const Identity& account) const;
  // Runs `operation` on the main queue inside the account session's gate,
  // only while `account` is the signed-in session, then `completion` with
  // its result, or the refusal ("common.cancelled" for an error of another
  // kind). The completion does not check the account again.
  template <class T>
  void commitOnMain(const Identity& account, std::function<T(SyncCenter&)> operation,
                    std::function<void(Result<T>)> completion);

 private:
  using TaskId = platform::Scheduler::TaskId;
  using Transport = AsrWebSocketTransport;

  // Offline mode is off and an account is signed in.
  bool eligible() const;
  bool offline() const;
  // The refusal of an account operation, chosen from the current session.
  AiError refusal() const;
  // Runs `step` on the main queue unless the driver is gone by then. Any
  // thread.
  void onMain(std::function<void(SyncCenter&)> step);
  void postHealthChanged();
  void teardown();
  void probeHealth(std::function<void()> then);
  void followUp(const Identity& account);
  void startPolling();
  void poll();

  // The notice channel.
  void connectWS();
  void receiveLoop(const std::shared_ptr<Transport>& task, const Identity& account);
  void dispatch(const core::SyncContracts::Notice& notice);
  void opened(const Transport* task);
  void closed(const Transport* task);
  void startPing();
  void scheduleReconnect();
  // Cancels the socket and the ping.
  void dropSocket();

  // Phrases and clips.
  void schedulePhrasePush();
  void pushPhrases();
  void pullPhrases();
  void pullClips();
  static std::string clipCursorKey(const Identity& account);
  // Where the next clip pull of `account` starts.
  std::int64_t clipCursor(const Identity& account) const;
  // False when the state file could not be written.
  bool savePhraseState() const;

  void listDevices(const Identity& account, std::function<void(std::vector<Device>)> completion);

  const std::shared_ptr<core::ImeSettings> settings_;
  const std::shared_ptr<core::BackendClient> backend_;
  const std::shared_ptr<core::AccountSessionStore> sessions_;
  core::PhraseStore& phrases_;
  core::ClipboardHistory& clipboard_;
  platform::Scheduler& mainQueue_;
  platform::NotificationCenter& center_;
  const std::function<std::string()> deviceID_;
  const WallClock now_;
  const SocketFactory makeSocket_;
  const std::function<void()> clipsMerged_;
  const std::shared_ptr<LexiconSync> lexicon_;
  const std::filesystem::path phraseStateFile_;

  // Main queue only, from here on.
  std::optional<Health> health_;
  std::map<std::string, std::string> deviceNames_;
  std::shared_ptr<Transport> ws_;
  std::optional<Identity> activeAccount_;
  int wsAttempt_ = 0;  // reconnects since the last successful open
  TaskId pingTimer_ = 0;
  TaskId pollTimer_ = 0;
  TaskId phrasePushDebounce_ = 0;
  core::SyncContracts::PhraseSyncState phraseState_;
  std::string lastClipSha_;
  double lastClipPushAt_ = 0;
  std::vector<platform::NotificationCenter::ObserverId> observers_;
  bool started_ = false;
};

template <class T>
void SyncCenter::commitOnMain(const Identity& account, std::function<T(SyncCenter&)> operation,
                              std::function<void(Result<T>)> completion) {
  onMain([account, operation = std::move(operation), completion = std::move(completion)](SyncCenter& self) {
    std::optional<Result<T>> outcome;
    try {
      outcome.emplace(
          self.backend_->withCurrentAuthorization(account, [&]() -> Result<T> { return operation(self); }));
    } catch (...) {
      outcome.emplace(AiError::cancelled());
    }
    self.mainQueue_.post([completion, result = std::move(*outcome)] {
      if (completion) completion(result);
    });
  });
}

}  // namespace tolv::app
