/*
 * Builds a message box from the question, runs it modally and returns the answer as an optional,
 * so that declining differs from confirming an empty text.
 */
#include "TolvType/Settings/confirm_dialog.h"

#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

namespace tolv::app {
namespace {

constexpr QSize kFieldSize{220, 22};

QMessageBox::ButtonRole roleOf(ConfirmQuestion::Intent intent) {
  // Consent shares the accept role with ordinary questions.
  return intent == ConfirmQuestion::Intent::destructive ? QMessageBox::DestructiveRole
                                                        : QMessageBox::AcceptRole;
}

}  // namespace

std::optional<std::string> askConfirmDialog(const ConfirmQuestion& question) {
  QMessageBox box(
      question.intent == ConfirmQuestion::Intent::destructive ? QMessageBox::Warning : QMessageBox::Question,
      QString::fromStdString(question.title), QString::fromStdString(question.message));
  QLineEdit* field = nullptr;
  if (question.field) {
    // The box is the field's parent and deletes it, so the text is read before the box goes out of
    // scope.
    field = new QLineEdit(QString::fromStdString(*question.field), &box);
    field->setFixedSize(kFieldSize);
    // The message box lays out its own grid: the field goes below the text.
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) grid->addWidget(field, grid->rowCount(), 1);
  }
  auto* confirm = box.addButton(QString::fromStdString(question.confirm), roleOf(question.intent));
  auto* cancel = box.addButton(QString::fromStdString(question.cancel), QMessageBox::RejectRole);
  box.setDefaultButton(cancel);
  box.setEscapeButton(cancel);
  box.exec();
  // Escape counts as a click on cancel, so whatever is not the confirm button declines.
  if (box.clickedButton() != confirm) return std::nullopt;
  return field != nullptr ? field->text().toStdString() : std::string();
}

}  // namespace tolv::app
