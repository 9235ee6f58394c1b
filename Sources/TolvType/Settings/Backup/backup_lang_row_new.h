#pragma once

#include <QString>
#include <QWidget>

#include "TolvCore/Base/language.h"

namespace tolv::app {

class BackupTabModel;
class WeButton;

// One language in the sync page's cloud-backup card: its name over what the
// cloud holds for it (size and time, "loading" while the first list is
// fetched, or none yet), with the back up, restore, history and delete
// buttons. All four are disabled while the model is busy; the last three
// also while the cloud holds no backup of the language.
class BackupLangRowNew final : public QWidget {
 public:
  // The model must outlive the row.
  BackupLangRowNew(BackupTabModel& model, core::Language language, QWidget* parent = nullptr);

  // The caption as the model stands now.
  static QString caption(const BackupTabModel& model, core::Language language);

 private:
  WeButton* button(std::string_view key, void (BackupTabModel::*operation)(core::Language), bool needsBackup);

  BackupTabModel& model_;
  core::Language language_;
};

}  // namespace tolv::app
