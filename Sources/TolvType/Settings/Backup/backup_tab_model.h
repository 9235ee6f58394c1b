#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <QObject>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Account/account_session_state.h"
#include "TolvCore/Backup/backup_syncer.h"
#include "TolvCore/Base/language.h"
#include "TolvType/Kit/confirm_question.h"
#include "TolvType/Settings/Backup/backup_calls.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// The cloud-backup section of the Sync page: per language it lists the cloud
// backups, backs up, restores (merging or replacing the learned words, with
// or without settings and phrases), shows the version history and deletes the
// cloud backup; it also mirrors the weekly automatic backup switch and the
// time of its last run.
//
// Every request is made for the signed-in session the model read just before
// and its reply is applied only while that session is still current; a
// change of the shown session empties the lists first, so one account's
// backups never show under another. Outcomes go to `statusLine`.
//
// Main thread only. Replies come back on the main queue and are dropped once
// the model is gone. `changed` is emitted after every change of the
// published state.
class BackupTabModel final : public QObject {
  Q_OBJECT

 public:
  using CloudBackup = core::BackupSyncer::CloudBackup;
  using HistoryItem = core::BackupSyncer::HistoryItem;
  using Identity = core::AccountSessionIdentity;

  struct Environment {
    // Default: the shared settings.
    std::shared_ptr<core::ImeSettings> settings;
    // Default: the account store's state, read without starting a read.
    std::function<core::AccountSessionState()> accountState;
    // Default: the program's backup calls.
    BackupCalls backup;
    // Default: the confirmation dialog.
    ConfirmAsk confirm;
    // Default: the main queue.
    platform::Scheduler* mainQueue = nullptr;
  };

  explicit BackupTabModel(Environment environment, QObject* parent = nullptr);
  // Over every default.
  BackupTabModel();
  ~BackupTabModel() override;

  bool loggedIn() const { return loggedIn_; }
  const core::AccountSessionState& accountState() const { return accountState_; }
  bool busy() const { return busy_; }
  const std::string& statusLine() const { return statusLine_; }
  // By language code.
  const std::map<std::string, CloudBackup>& cloud() const { return cloud_; }
  const std::vector<HistoryItem>& history() const { return history_; }
  // The language whose history sheet is open.
  const std::optional<core::Language>& historySheet() const { return historySheet_; }
  // The page clears it when the sheet closes.
  void setHistorySheet(std::optional<core::Language> language);

  // Restore options, not stored: each starts on.
  bool restoreMerge() const { return restoreMerge_; }
  void setRestoreMerge(bool merge);
  bool restoreSettings() const { return restoreSettings_; }
  void setRestoreSettings(bool restore);
  bool restorePhrases() const { return restorePhrases_; }
  void setRestorePhrases(bool restore);

  // Mirrors "auto_backup"; assigning writes it unless the model is loading.
  bool autoBackup() const { return autoBackup_; }
  void setAutoBackup(bool on);
  // Codes of "backed_up_languages", in stored order.
  const std::vector<std::string>& backedUpCodes() const { return backedUpCodes_; }
  // Seconds since 1970.
  double lastAutoBackupAt() const { return lastAutoBackupAt_; }

  // Re-reads the account and the settings and, signed in and online, the
  // cloud list.
  void reload();
  void refreshAccountState();
  void refreshList();
  void backup(core::Language language);
  // Asks first when the learned words are to be replaced.
  void restore(core::Language language);
  void openHistory(core::Language language);
  // Asks first.
  void remove(core::Language language);

  // "1023 B", "2 KB", "1.5 MB".
  static std::string sizeText(std::int64_t bytes);
  // "yyyy-MM-dd HH:mm" in the local time zone.
  static std::string dateText(double secondsSince1970);

 Q_SIGNALS:
  void changed();

 private:
  template <class T>
  using Reply = core::Result<T, core::AiError>;

  // The signed-in identity, or none after refreshing the account state.
  std::optional<Identity> guard();
  // Hands `apply` the reply on the main queue while the model lives,
  // `account` is still signed in and the model still `wanted` it, clearing
  // `busy` first; otherwise the reply changes nothing.
  template <class T>
  BackupCalls::Completion<T> onMain(const Identity& account,
                                    std::function<void(BackupTabModel&, Reply<T>)> apply,
                                    std::function<bool(const BackupTabModel&)> wanted = {});
  void readBackedUpCodes();
  void published() { Q_EMIT changed(); }
  template <class T>
  void publish(T& field, T value) {
    field = std::move(value);
    published();
  }

  std::shared_ptr<core::ImeSettings> settings_;
  std::function<core::AccountSessionState()> readAccountState_;
  BackupCalls backup_;
  ConfirmAsk confirm_;
  platform::Scheduler& mainQueue_;

  bool loggedIn_ = false;
  core::AccountSessionState accountState_ = core::AccountSessionState::loading();
  bool busy_ = false;
  std::string statusLine_;
  std::map<std::string, CloudBackup> cloud_;
  std::vector<HistoryItem> history_;
  std::optional<core::Language> historySheet_;
  bool restoreMerge_ = true;
  bool restoreSettings_ = true;
  bool restorePhrases_ = true;
  bool autoBackup_ = false;
  std::vector<std::string> backedUpCodes_;
  double lastAutoBackupAt_ = 0;

  bool loading_ = false;
  // The session whose data the lists show.
  std::optional<Identity> displayedAccount_;
  // Held weakly by replies; reset when the model goes.
  std::shared_ptr<BackupTabModel*> life_ = std::make_shared<BackupTabModel*>(this);
};

}  // namespace tolv::app
