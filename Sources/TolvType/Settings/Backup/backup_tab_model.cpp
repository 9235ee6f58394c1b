/*
 * Holds the state of the backup page and runs its cloud calls. An operation takes the account from
 * `guard`, marks the model busy and passes a completion made by `onMain`, which brings the reply
 * to the main queue and drops it when the model or the account has changed in the meantime. The
 * replies of `backup` and `remove` go on to `refreshList`, so one click can lead to two calls in a
 * row. `reload` reads account and settings again and starts the listing.
 */
#include "TolvType/Settings/Backup/backup_tab_model.h"

#include <cstdio>
#include <utility>

#include <QDateTime>
#include <QLocale>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Account/account_token_store.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/confirm_dialog.h"
#include "TolvType/Settings/account_state_title.h"

namespace tolv::app {
namespace {

using core::L10n;
using Key = core::SettingsKey;
using Kind = core::AccountSessionState::Kind;

constexpr std::int64_t kKiB = 1024;
constexpr std::int64_t kMiB = 1024 * 1024;

std::string mark(bool done) { return done ? "\u2713" : "\u2014"; }

// Puts the outcome on one line: a tick or a dash for the user model and for the settings, then the
// number of phrases. A restored model with untouched settings and 12 phrases shows a tick, a dash
// and 12. The extra note appears only when the model's commit could not be confirmed as durable.
std::string restoredText(core::Language language, const core::BackupSyncer::RestoreResult& result) {
  std::string text = L10n::t("sync.restore.done", core::displayName(language));
  text += L10n::t("sync.restore.model") + mark(result.userModelRestored);
  text += " " + L10n::t("sync.restore.settings") + mark(result.settingsRestored);
  text += " " + L10n::t("sync.restore.phrases", std::to_string(result.phrasesRestored));
  if (result.userModelDurability == core::ModelCommitDurability::unconfirmed) {
    text += " \u00b7 " + L10n::t("sync.restore.unconfirmed");
  }
  return text;
}

}  // namespace

// Empty members get their defaults. `backup` is judged by `list` alone, so calls handed in with
// `list` must have the other members filled too: calling an empty std::function throws.
BackupTabModel::BackupTabModel(Environment environment, QObject* parent)
    : QObject(parent),
      settings_(environment.settings ? std::move(environment.settings) : core::ImeSettings::shared()),
      readAccountState_(environment.accountState ? std::move(environment.accountState)
                                                 : [] { return core::AccountTokenStore::snapshot(); }),
      backup_(environment.backup.list ? std::move(environment.backup) : BackupCalls::standard()),
      confirm_(environment.confirm ? std::move(environment.confirm)
                                   : ConfirmAsk([](const ConfirmQuestion& question) {
                                       return ConfirmDialog::ask(question);
                                     })),
      mainQueue_(environment.mainQueue != nullptr ? *environment.mainQueue : platform::QtScheduler::main()) {}

BackupTabModel::BackupTabModel() : BackupTabModel(Environment()) {}

BackupTabModel::~BackupTabModel() = default;

void BackupTabModel::setHistorySheet(std::optional<core::Language> language) {
  publish(historySheet_, language);
}
void BackupTabModel::setRestoreMerge(bool merge) { publish(restoreMerge_, merge); }
void BackupTabModel::setRestoreSettings(bool restore) { publish(restoreSettings_, restore); }
void BackupTabModel::setRestorePhrases(bool restore) { publish(restorePhrases_, restore); }

void BackupTabModel::setAutoBackup(bool on) {
  publish(autoBackup_, on);
  // `reload` passes in the value it has just read from the settings; the flag keeps that from
  // being written back.
  if (!loading_) settings_->set(Key::autoBackup, on);
}

void BackupTabModel::refreshAccountState() {
  const auto state = readAccountState_();
  publish(accountState_, state);
  // The account is unknown for now, not signed out. `cloud_` and `displayedAccount_` therefore
  // stay, and the same account coming back finds its listing; a different one clears it in the
  // comparison below.
  if (state.kind() == Kind::kLoading || state.kind() == Kind::kFailed) {
    loggedIn_ = false;
    busy_ = false;
    historySheet_.reset();
    history_.clear();
    statusLine_ = accountStateTitle(state);
    published();
    return;
  }
  std::optional<Identity> current;
  if (state.identity() != nullptr) current = *state.identity();
  // Comparing the optionals covers signing in, signing out and switching from one account to
  // another. The same account read again changes nothing, so a running operation keeps its busy
  // mark.
  if (current != displayedAccount_) {
    displayedAccount_ = current;
    cloud_.clear();
    history_.clear();
    historySheet_.reset();
    busy_ = false;
    statusLine_.clear();
  }
  publish(loggedIn_, current.has_value());
}

void BackupTabModel::readBackedUpCodes() {
  std::vector<std::string> codes;
  for (const auto language : settings_->backedUpLanguages()) codes.emplace_back(core::languageCode(language));
  publish(backedUpCodes_, std::move(codes));
}

// The account comes first because the listing depends on `loggedIn_`. The loading flag spans only
// this call; the reply to the listing comes through the queue after it is cleared.
void BackupTabModel::reload() {
  loading_ = true;
  refreshAccountState();
  setAutoBackup(settings_->get(Key::autoBackup));
  readBackedUpCodes();
  publish(lastAutoBackupAt_, settings_->get(Key::lastAutoBackupAt));
  if (loggedIn_ && !settings_->get(Key::offlineMode)) refreshList();
  loading_ = false;
}

// Reads the session afresh instead of relying on `loggedIn_`, which may be out of date. Without an
// identity it brings the page up to date, and the caller gives up.
std::optional<BackupTabModel::Identity> BackupTabModel::guard() {
  const auto state = readAccountState_();
  if (state.identity() == nullptr) {
    refreshAccountState();
    return std::nullopt;
  }
  return *state.identity();
}

// Wraps `apply` for a completion that may run on any thread: there it only posts, and the model is
// touched on the main queue alone. `life_` belongs to the model, so the weak pointer expires with
// it and a late reply finds nothing to call.
template <class T>
BackupCalls::Completion<T> BackupTabModel::onMain(const Identity& account,
                                                  std::function<void(BackupTabModel&, Reply<T>)> apply,
                                                  std::function<bool(const BackupTabModel&)> wanted) {
  return [life = std::weak_ptr<BackupTabModel*>(life_), queue = &mainQueue_, account,
          apply = std::move(apply), wanted = std::move(wanted)](Reply<T> reply) {
    queue->post([life, account, apply, wanted, reply = std::move(reply)]() mutable {
      const auto model = life.lock();
      if (!model) return;
      auto& self = **model;
      const auto state = self.readAccountState_();
      // Must come before the busy mark is cleared: if A's upload ends after B has signed in, its
      // reply must not release B's running operation.
      if (state.identity() == nullptr || !(*state.identity() == account)) return;
      if (wanted && !wanted(self)) return;
      // Cleared before `apply`, since `apply` may start another call: after a backup,
      // `refreshList` sets the mark again, and clearing it later would undo that.
      self.busy_ = false;
      apply(self, std::move(reply));
      self.published();
    });
  };
}

void BackupTabModel::refreshList() {
  const auto account = guard();
  if (!account) return;
  publish(busy_, true);
  backup_.list(*account, onMain<std::vector<CloudBackup>>(*account, [](BackupTabModel& self, auto reply) {
    if (!reply) {
      self.statusLine_ = reply.error().message;
      return;
    }
    // The old listing goes only when a new one has arrived; after a failure the earlier entries
    // stay and the status line carries the message.
    self.cloud_.clear();
    // Entries are keyed by language code; a later item with the same code replaces the earlier
    // one.
    for (auto& item : *reply) self.cloud_.insert_or_assign(item.lang, item);
    self.statusLine_ = reply->empty() ? L10n::t("sync.cloud.none")
                                      : L10n::t("sync.cloud.count", std::to_string(reply->size()));
  }));
}

void BackupTabModel::backup(core::Language language) {
  const auto account = guard();
  if (!account) return;
  // Set without a notice of its own, so that whoever hears of the new status line already finds
  // the model busy.
  busy_ = true;
  publish(statusLine_, L10n::t("sync.backup.running", core::displayName(language)));
  backup_.upload(
      language, *account,
      onMain<core::BackupSyncer::UploadResult>(*account, [language](BackupTabModel& self, auto reply) {
        if (!reply) {
          self.statusLine_ = L10n::t("sync.backup.failed", reply.error().message);
          return;
        }
        self.statusLine_ =
            L10n::t("sync.backup.done", core::displayName(language)) + "(" + sizeText(reply->bytes) + ")";
        self.readBackedUpCodes();
        self.refreshList();
      }));
}

void BackupTabModel::restore(core::Language language) {
  const auto account = guard();
  if (!account) return;
  // Only a restore without merging is confirmed first. The account was read before the question
  // and is the one used after it, so an answer given after a change of account never acts on the
  // new one.
  if (!restoreMerge_) {
    const ConfirmQuestion question{L10n::t("sync.restore.replace.title"),
                                   L10n::t("sync.restore.replace.body", core::displayName(language)),
                                   L10n::t("sync.restore.replace.confirm"),
                                   L10n::t("common.cancel"),
                                   ConfirmationIntent::destructive,
                                   std::nullopt};
    if (!confirm_(question)) return;
  }
  busy_ = true;
  publish(statusLine_, L10n::t("sync.restore.running", core::displayName(language)));
  backup_.restore(
      language, {restoreMerge_, restoreSettings_, restorePhrases_}, *account,
      onMain<core::BackupSyncer::RestoreResult>(*account, [language](BackupTabModel& self, auto reply) {
        self.statusLine_ =
            reply ? restoredText(language, *reply) : L10n::t("sync.restore.failed", reply.error().message);
      }));
}

void BackupTabModel::openHistory(core::Language language) {
  const auto account = guard();
  if (!account) return;
  // Language and emptied history are in place before the busy mark is published; the sheet thus
  // opens with the loading line and not with another language's versions.
  historySheet_ = language;
  history_.clear();
  publish(busy_, true);
  backup_.history(language, *account,
                  onMain<std::vector<HistoryItem>>(
                      *account,
                      [](BackupTabModel& self, auto reply) {
                        if (reply) self.history_ = std::move(*reply);
                      },
                      // A sheet that closed or shows another language drops it.
                      [language](const BackupTabModel& self) { return self.historySheet_ == language; }));
}

void BackupTabModel::remove(core::Language language) {
  const auto account = guard();
  if (!account) return;
  const ConfirmQuestion question{L10n::t("sync.delete.title", core::displayName(language)),
                                 L10n::t("sync.delete.body"),
                                 L10n::t("common.delete"),
                                 L10n::t("common.cancel"),
                                 ConfirmationIntent::destructive,
                                 std::nullopt};
  // Refusing leaves before any state has changed, so there is nothing to undo.
  if (!confirm_(question)) return;
  publish(busy_, true);
  backup_.remove(language, *account, onMain<void>(*account, [language](BackupTabModel& self, auto reply) {
                   if (!reply) {
                     self.statusLine_ = L10n::t("sync.delete.failed", reply.error().message);
                     return;
                   }
                   self.statusLine_ = L10n::t("sync.delete.done", core::displayName(language));
                   self.readBackedUpCodes();
                   self.refreshList();
                 }));
}

// Below 1024 the exact number is given, below 1048576 whole kilobytes, above that megabytes with
// one decimal: 1023 gives "1023 B", 1536 gives "2 KB" and 1572864 gives "1.5 MB". Rounding comes
// after the choice of unit, so 1048575 reads "1024 KB".
std::string BackupTabModel::sizeText(std::int64_t bytes) {
  // Room enough for the largest value, "8796093022208.0 MB", which takes 18 characters and the
  // terminator.
  char text[32];
  if (bytes < kKiB) return std::to_string(bytes) + " B";
  if (bytes < kMiB) {
    std::snprintf(text, sizeof text, "%.0f KB", static_cast<double>(bytes) / kKiB);
  } else {
    std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / kMiB);
  }
  return text;
}

std::string BackupTabModel::dateText(double secondsSince1970) {
  // Fractions of a second survive down to the millisecond, the rest is cut off; the text is in the
  // computer's own time zone.
  const auto moment =
      QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(secondsSince1970 * 1000)).toLocalTime();
  return QLocale::system().toString(moment, QStringLiteral("yyyy-MM-dd HH:mm")).toStdString();
}

}  // namespace tolv::app
