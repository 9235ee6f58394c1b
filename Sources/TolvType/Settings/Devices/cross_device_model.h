#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Sync/sync_contracts.h"
#include "TolvCore/Sync/sync_driver.h"
#include "TolvType/Kit/confirm_question.h"

namespace tolv::core {
class BackendClient;
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// The cross-device part of the Sync page: the three sync switches (clipboard
// behind a one-time consent, phrases, learned words), the health of the sync
// service, the account's devices with renaming and removal (or signing this
// computer out), and the device pairing code.
//
// The sync driver does the work: the model reads its health, asks it to
// re-evaluate and makes its device requests through it; without one it
// asks for nothing of the account. Each request is made
// for the signed-in session read just before, and its reply is applied only
// while that session is still current; a change of the shown session clears
// the devices, the health, the pairing code and the status first.
//
// Main thread only. Replies come back on the main queue and are dropped once
// the model is gone. `changed` is emitted after every change of the
// published state.
class CrossDeviceModel final : public QObject {
  Q_OBJECT

 public:
  using Health = core::SyncContracts::Health;
  using Device = core::SyncContracts::Device;
  using Identity = core::AccountSessionIdentity;

  // The validity of a pairing code when the service names none.
  static constexpr std::int64_t kDefaultPairingSeconds = 300;

  struct Environment {
    // The switches' store; default: the shared settings.
    std::shared_ptr<core::ImeSettings> settings;
    // Default: the account store's state, read without starting a read.
    std::function<core::AccountSessionState()> accountState;
    // The program's sync driver; none: no sync (the page shows only the
    // public health).
    std::shared_ptr<core::SyncDriver> sync;
    // Asks for the public health while signed out; default: the shared
    // service client.
    std::shared_ptr<core::BackendClient> backend;
    // Signs out only while the identity is the current session; default: the
    // account store.
    std::function<bool(const Identity&)> signOutIfCurrent;
    // Where signing out runs; default: the global worker pool.
    std::function<void(std::function<void()>)> background;
    // Default: the confirmation dialog.
    ConfirmAsk confirm;
    // Default: the main queue.
    platform::Scheduler* mainQueue = nullptr;
    // Where the driver posts its health changes; default: the process's.
    platform::NotificationCenter* center = nullptr;
  };

  explicit CrossDeviceModel(Environment environment, QObject* parent = nullptr);
  // Over every default.
  CrossDeviceModel();
  ~CrossDeviceModel() override;

  bool loggedIn() const { return loggedIn_; }
  const core::AccountSessionState& accountState() const { return accountState_; }
  const std::optional<Health>& health() const { return health_; }
  const std::vector<Device>& devices() const { return devices_; }
  bool busy() const { return busy_; }
  const std::string& statusLine() const { return statusLine_; }
  // The pairing sheet is open while there is a code; the page clears it when
  // the sheet closes.
  const std::optional<std::string>& pairingCode() const { return pairingCode_; }
  void clearPairingCode();
  // Seconds.
  std::int64_t pairingExpires() const { return pairingExpires_; }

  // Mirrors of "sync_clipboard", "sync_phrases" and "sync_lexicon".
  bool syncClipboard() const { return syncClipboard_; }
  // Switching on asks for consent the first time; declining leaves it off
  // and stores nothing.
  void setSyncClipboard(bool on);
  bool syncPhrases() const { return syncPhrases_; }
  void setSyncPhrases(bool on);
  bool syncLexicon() const { return syncLexicon_; }
  void setSyncLexicon(bool on);

  // Re-reads the account, the driver's health and the switches, probes the
  // health when unknown and lists the devices when the service offers them.
  void reload();
  void refreshAccountState();
  // Asks for the health again: the driver's when signed in, the public one
  // otherwise.
  void reprobe();
  void refreshDevices();
  void updateHealth(std::optional<Health> health);
  // Asks for the new name first.
  void rename(const Device& device);
  // Asks first; removing this computer signs it out.
  void revoke(const Device& device);
  void showPairingCode();

 Q_SIGNALS:
  void changed();

 private:
  template <class T>
  using Reply = core::Result<T, core::AiError>;

  std::optional<Identity> guard();
  // Runs `apply` on the main queue while the model lives and `account` is
  // still signed in, clearing `busy` first.
  template <class T>
  std::function<void(T)> onMain(const Identity& account, std::function<void(CrossDeviceModel&, T)> apply);
  void signedOutThisComputer(const Identity& account);
  bool offline() const;
  void published() { Q_EMIT changed(); }
  template <class T>
  void publish(T& field, T value) {
    field = std::move(value);
    published();
  }

  std::shared_ptr<core::ImeSettings> settings_;
  std::function<core::AccountSessionState()> readAccountState_;
  std::shared_ptr<core::SyncDriver> sync_;
  std::shared_ptr<core::BackendClient> backend_;
  std::function<bool(const Identity&)> signOutIfCurrent_;
  std::function<void(std::function<void()>)> background_;
  ConfirmAsk confirm_;
  platform::Scheduler& mainQueue_;
  platform::NotificationCenter& center_;
  platform::NotificationCenter::ObserverId healthObserver_ = 0;

  bool loggedIn_ = false;
  core::AccountSessionState accountState_ = core::AccountSessionState::loading();
  std::optional<Health> health_;
  std::vector<Device> devices_;
  bool busy_ = false;
  std::string statusLine_;
  std::optional<std::string> pairingCode_;
  std::int64_t pairingExpires_ = kDefaultPairingSeconds;
  bool syncClipboard_ = false;
  bool syncPhrases_ = true;
  bool syncLexicon_ = true;

  bool loading_ = false;
  std::optional<Identity> displayedAccount_;
  // Held weakly by replies; reset when the model goes.
  std::shared_ptr<CrossDeviceModel*> life_ = std::make_shared<CrossDeviceModel*>(this);
};

}  // namespace tolv::app
