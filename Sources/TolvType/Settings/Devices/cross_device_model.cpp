#include "TolvType/Settings/Devices/cross_device_model.h"

#include <utility>

#include <QThreadPool>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Backend/backend_client.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/text_trimming.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/confirm_dialog.h"
#include "TolvType/Settings/account_state_title.h"

namespace tolv::app {
namespace {

using core::L10n;
using Key = core::SettingsKey;
using Kind = core::AccountSessionState::Kind;

constexpr std::string_view kHealthPath = "/api/v1/sync/health";

// The localised texts write a line break as a backslash and "n".
std::string withLineBreaks(std::string_view text) {
  std::string broken;
  for (std::size_t at = 0; at < text.size(); ++at) {
    if (text[at] == '\\' && at + 1 < text.size() && text[at + 1] == 'n') {
      broken += '\n';
      ++at;
    } else {
      broken += text[at];
    }
  }
  return broken;
}

}  // namespace

CrossDeviceModel::CrossDeviceModel(Environment environment, QObject* parent)
    : QObject(parent),
      settings_(environment.settings ? std::move(environment.settings) : core::ImeSettings::shared()),
      readAccountState_(environment.accountState ? std::move(environment.accountState)
                                                 : [] { return core::AccountTokenStore::snapshot(); }),
      sync_(std::move(environment.sync)),
      backend_(environment.backend ? std::move(environment.backend) : core::BackendClient::shared()),
      signOutIfCurrent_(
          environment.signOutIfCurrent
              ? std::move(environment.signOutIfCurrent)
              : [](const Identity& identity) { return core::AccountTokenStore::clear(identity); }),
      background_(
          environment.background
              ? std::move(environment.background)
              : [](std::function<void()> work) { QThreadPool::globalInstance()->start(std::move(work)); }),
      confirm_(environment.confirm ? std::move(environment.confirm)
                                   : ConfirmAsk([](const ConfirmQuestion& question) {
                                       return ConfirmDialog::ask(question);
                                     })),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()),
      center_(environment.center != nullptr ? *environment.center : platform::NotificationCenter::local()) {
  healthObserver_ = center_.addObserver(
      std::string(core::SyncDriver::healthDidChangeNotification), nullptr,
      [life = std::weak_ptr<CrossDeviceModel*>(life_)](const platform::Notification&) {
        const auto model = life.lock();
        if (model && (*model)->loggedIn_ && (*model)->sync_)
          (*model)->updateHealth((*model)->sync_->health());
      },
      &mainQueue_);
}

CrossDeviceModel::CrossDeviceModel() : CrossDeviceModel(Environment()) {}

CrossDeviceModel::~CrossDeviceModel() { center_.removeObserver(healthObserver_); }

bool CrossDeviceModel::offline() const { return settings_->get(Key::offlineMode); }

void CrossDeviceModel::clearPairingCode() { publish(pairingCode_, std::optional<std::string>()); }

void CrossDeviceModel::refreshAccountState() {
  const auto state = readAccountState_();
  publish(accountState_, state);
  if (state.kind() == Kind::kLoading || state.kind() == Kind::kFailed) {
    loggedIn_ = false;
    busy_ = false;
    pairingCode_.reset();
    pairingExpires_ = kDefaultPairingSeconds;
    statusLine_ = accountStateTitle(state);
    published();
    return;
  }
  std::optional<Identity> current;
  if (state.identity() != nullptr) current = *state.identity();
  if (current != displayedAccount_) {
    displayedAccount_ = current;
    devices_.clear();
    pairingCode_.reset();
    pairingExpires_ = kDefaultPairingSeconds;
    busy_ = false;
    statusLine_.clear();
    health_.reset();
  }
  publish(loggedIn_, current.has_value());
}

void CrossDeviceModel::reload() {
  loading_ = true;
  refreshAccountState();
  if (loggedIn_ && sync_) publish(health_, sync_->health());
  setSyncClipboard(settings_->get(Key::syncClipboard));
  setSyncPhrases(settings_->get(Key::syncPhrases));
  setSyncLexicon(settings_->get(Key::syncLexicon));
  if (!health_ && !offline()) reprobe();
  if (loggedIn_ && health_ && health_->devices) refreshDevices();
  loading_ = false;
}

void CrossDeviceModel::reprobe() {
  if (offline()) return;
  const auto kind = readAccountState_().kind();
  if (kind == Kind::kLoading || kind == Kind::kFailed) return;
  if (loggedIn_) {
    if (sync_) sync_->reevaluate();
    return;
  }
  backend_->get(
      kHealthPath, false, std::nullopt, std::nullopt,
      [life = std::weak_ptr<CrossDeviceModel*>(life_), queue = &mainQueue_](Reply<nlohmann::json> reply) {
        queue->post([life, reply = std::move(reply)] {
          const auto model = life.lock();
          if (!model) return;
          auto& self = **model;
          // A sign-in meanwhile gets its health from the driver.
          if (self.readAccountState_().kind() != Kind::kSignedOut || self.offline()) return;
          self.updateHealth(reply ? std::optional<Health>(Health::parse(*reply)) : std::nullopt);
        });
      });
}

void CrossDeviceModel::updateHealth(std::optional<Health> health) {
  const bool devicesBefore = health_ && health_->devices;
  publish(health_, std::move(health));
  if (loggedIn_ && !devicesBefore && health_ && health_->devices) refreshDevices();
}

std::optional<CrossDeviceModel::Identity> CrossDeviceModel::guard() {
  const auto state = readAccountState_();
  if (state.identity() == nullptr) {
    refreshAccountState();
    return std::nullopt;
  }
  return *state.identity();
}

template <class T>
std::function<void(T)> CrossDeviceModel::onMain(const Identity& account,
                                                std::function<void(CrossDeviceModel&, T)> apply) {
  return [life = std::weak_ptr<CrossDeviceModel*>(life_), queue = &mainQueue_, account,
          apply = std::move(apply)](T reply) {
    queue->post([life, account, apply, reply = std::move(reply)]() mutable {
      const auto model = life.lock();
      if (!model) return;
      auto& self = **model;
      const auto state = self.readAccountState_();
      if (state.identity() == nullptr || !(*state.identity() == account)) return;
      self.busy_ = false;
      apply(self, std::move(reply));
      self.published();
    });
  };
}

void CrossDeviceModel::refreshDevices() {
  if (!sync_) return;
  const auto account = guard();
  if (!account) return;
  publish(busy_, true);
  sync_->refreshDevices(
      *account, onMain<std::vector<Device>>(
                    *account, [](CrossDeviceModel& self, auto list) { self.devices_ = std::move(list); }));
}

void CrossDeviceModel::setSyncClipboard(bool on) {
  if (on && !loading_ && !settings_->get(Key::syncClipboardPromptShown)) {
    const ConfirmQuestion question{
        L10n::t("sync.clipPrompt.title"), withLineBreaks(L10n::t("sync.clipPrompt.body")),
        L10n::t("common.turnOn"),         L10n::t("common.cancel"),
        ConfirmationIntent::consent,      std::nullopt};
    if (!confirm_(question)) {
      publish(syncClipboard_, false);
      return;
    }
    settings_->set(Key::syncClipboardPromptShown, true);
  }
  publish(syncClipboard_, on);
  if (!loading_) settings_->set(Key::syncClipboard, on);
}

void CrossDeviceModel::setSyncPhrases(bool on) {
  publish(syncPhrases_, on);
  if (!loading_) settings_->set(Key::syncPhrases, on);
}

void CrossDeviceModel::setSyncLexicon(bool on) {
  publish(syncLexicon_, on);
  if (!loading_) settings_->set(Key::syncLexicon, on);
}

void CrossDeviceModel::rename(const Device& device) {
  if (!sync_) return;
  const auto account = guard();
  if (!account) return;
  ConfirmQuestion question{L10n::t("sync.rename.title"), "",
                           L10n::t("common.save"),       L10n::t("common.cancel"),
                           ConfirmationIntent::ordinary, device.name};
  const auto answer = confirm_(question);
  if (!answer) return;
  const std::string name(core::trimmingSpacesAndTabs(*answer));
  if (name.empty()) return;
  publish(busy_, true);
  sync_->renameDevice(device.deviceID, name, *account,
                      onMain<Reply<void>>(*account, [](CrossDeviceModel& self, auto reply) {
                        if (!reply) {
                          self.statusLine_ = reply.error().message;
                          return;
                        }
                        self.refreshDevices();
                      }));
}

void CrossDeviceModel::revoke(const Device& device) {
  if (!sync_) return;
  const auto account = guard();
  if (!account) return;
  const auto question =
      device.current
          ? ConfirmQuestion{L10n::t("sync.revoke.selfTitle"),   L10n::t("sync.revoke.selfBody"),
                            L10n::t("sync.revoke.selfConfirm"), L10n::t("common.cancel"),
                            ConfirmationIntent::destructive,    std::nullopt}
          : ConfirmQuestion{L10n::t("sync.revoke.title"),    L10n::t("sync.revoke.body", device.name),
                            L10n::t("common.remove"),        L10n::t("common.cancel"),
                            ConfirmationIntent::destructive, std::nullopt};
  if (!confirm_(question)) return;
  publish(busy_, true);
  sync_->revokeDevice(device.deviceID, *account,
                      onMain<Reply<void>>(*account, [current = device.current, account = *account](
                                                        CrossDeviceModel& self, auto reply) {
                        if (!reply) {
                          self.statusLine_ = reply.error().message;
                        } else if (current) {
                          self.signedOutThisComputer(account);
                        } else {
                          self.refreshDevices();
                        }
                      }));
}

void CrossDeviceModel::signedOutThisComputer(const Identity& account) {
  background_([life = std::weak_ptr<CrossDeviceModel*>(life_), queue = &mainQueue_,
               signOut = signOutIfCurrent_, account] {
    const bool cleared = signOut(account);
    queue->post([life, account, cleared] {
      const auto model = life.lock();
      if (!model) return;
      auto& self = **model;
      if (cleared) {
        self.reload();
        return;
      }
      const auto state = self.readAccountState_();
      if (state.identity() == nullptr || !(*state.identity() == account)) return;
      self.reload();
      self.publish(self.statusLine_, L10n::t("account.session.failed"));
    });
  });
}

void CrossDeviceModel::showPairingCode() {
  if (!sync_) return;
  const auto account = guard();
  if (!account) return;
  publish(busy_, true);
  sync_->pairingCode(
      *account,
      onMain<Reply<core::SyncDriver::PairingCode>>(*account, [](CrossDeviceModel& self, auto reply) {
        if (!reply) {
          self.statusLine_ = reply.error().message;
          return;
        }
        self.pairingExpires_ = reply->expiresIn >= 1 ? reply->expiresIn : kDefaultPairingSeconds;
        self.pairingCode_ = reply->code;
      }));
}

}  // namespace tolv::app
