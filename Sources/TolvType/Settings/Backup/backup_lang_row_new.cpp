/*
 * Builds one language's row from the model as it stands at construction: the caption and the
 * enabled state of the buttons are worked out once. Nothing here listens to the model, so a change
 * needs a new row. A click calls the matching model operation with the row's language.
 */
#include "TolvType/Settings/Backup/backup_lang_row_new.h"

#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Settings/Backup/backup_tab_model.h"
#include "TolvType/Kit/we_button.h"
#include "TolvType/Kit/we_row.h"
#include "TolvType/Settings/service_time_text.h"

namespace tolv::app {
namespace {

using core::L10n;

constexpr int kButtonSpacing = 8;

QString qtext(const std::string& text) { return QString::fromStdString(text); }

}  // namespace

BackupLangRowNew::BackupLangRowNew(BackupTabModel& model, core::Language language, QWidget* parent)
    : QWidget(parent), model_(model), language_(language) {
  auto* buttons = new QWidget;
  auto* group = new QHBoxLayout(buttons);
  group->setContentsMargins(0, 0, 0, 0);
  group->setSpacing(kButtonSpacing);
  // The first button passes false because a first backup must be possible while the cloud holds
  // nothing.
  group->addWidget(button("backup.now", &BackupTabModel::backup, false), 0, Qt::AlignVCenter);
  group->addWidget(button("backup.restore", &BackupTabModel::restore, true), 0, Qt::AlignVCenter);
  group->addWidget(button("backup.history", &BackupTabModel::openHistory, true), 0, Qt::AlignVCenter);
  group->addWidget(button("backup.delete", &BackupTabModel::remove, true), 0, Qt::AlignVCenter);

  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  layout->addWidget(
      new WeRow(qtext(core::displayName(language)), {.caption = caption(model, language)}, buttons));
}

QString BackupLangRowNew::caption(const BackupTabModel& model, core::Language language) {
  const auto entry = model.cloud().find(std::string(core::languageCode(language)));
  if (entry == model.cloud().end()) {
    // Loading is said only while no listing exists at all. Once the cloud map holds one language,
    // every other one reads as having no backup, even during a later call.
    return qtext(L10n::t(model.busy() && model.cloud().empty() ? "common.loading" : "sync.cloud.none"));
  }
  return qtext(L10n::t("sync.cloud.size", BackupTabModel::sizeText(entry->second.sizeBytes))) +
         QStringLiteral(" \u00b7 ") + serviceTimeText(entry->second.createdAt);
}

WeButton* BackupLangRowNew::button(std::string_view key, void (BackupTabModel::*operation)(core::Language),
                                   bool needsBackup) {
  auto* button = new WeButton(qtext(L10n::t(key)), WeButtonStyle{.compact = true});
  const bool hasBackup = model_.cloud().contains(std::string(core::languageCode(language_)));
  button->setEnabled(!model_.busy() && (!needsBackup || hasBackup));
  // The handler holds the model and the language, not the row, so the operation does not depend on
  // a row that a model change may replace. The row as context ends the connection with it.
  connect(button, &WeButton::clicked, this,
          [&model = model_, language = language_, operation] { (model.*operation)(language); });
  return button;
}

}  // namespace tolv::app
