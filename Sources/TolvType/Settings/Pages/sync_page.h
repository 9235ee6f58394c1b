#pragma once

#include <optional>
#include <string>
#include <vector>

#include <QWidget>

namespace tolv::app {

class BackupTabModel;
class CrossDeviceModel;
class SettingsModel;
class WePage;

// The page of cloud backup and cross-device sync. With offline mode on it
// shows one notice. Otherwise: the devices picture, the sync switches the
// service offers (or a row to probe it again while its health is unknown),
// then, signed in, the account's devices (when the service offers them) and
// the cloud backup of every language with the restore options and the
// weekly backup; signed out, a sign-in prompt; while the sign-in state is
// read or failed to read, a row with that state.
//
// The page keeps no state of its own: it shows the three models and calls
// their operations. It reloads the devices model, then the backup model,
// each time it is shown, and opens the pairing and history sheets while the
// models hold a pairing code or a history language; closing a sheet clears
// that value.
class SyncPage final : public QWidget {
 public:
  // The models must outlive the page.
  SyncPage(SettingsModel& model, BackupTabModel& backup, CrossDeviceModel& cross, QWidget* parent = nullptr);

  WePage* page() const { return page_; }

  // The caption of the weekly backup row: the names of the backed-up
  // languages joined by " / ", followed by the time of the last automatic
  // backup when there was one; none when both are missing.
  static std::optional<std::string> autoBackupStatus(const std::vector<std::string>& backedUpCodes,
                                                     double lastAutoBackupAt);

 protected:
  void showEvent(QShowEvent* event) override;

 private:
  // A text that names everything the content shows apart from the values
  // of its switches, which follow their models by themselves.
  std::string shape() const;
  void follow();
  void rebuild();
  std::vector<QWidget*> content();
  QWidget* syncSection();
  std::vector<QWidget*> devicesSection();
  std::vector<QWidget*> backupSection();

  SettingsModel& model_;
  BackupTabModel& backup_;
  CrossDeviceModel& cross_;
  WePage* page_;
  QWidget* holder_;
  QWidget* built_ = nullptr;
  std::string builtShape_;
};

}  // namespace tolv::app
