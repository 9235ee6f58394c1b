#pragma once

#include <optional>
#include <string>

#include <QDialog>

#include "TolvType/Kit/confirm_question.h"

class QLineEdit;

namespace tolv::app {

// The program's one modal question. Asked while the settings window has the
// keyboard it dims that whole window and shows the card in its middle;
// anywhere else it is a free-standing card that can be dragged, above other
// windows. Main thread only; returns once the user has answered.
struct ConfirmDialog {
  // True only for the confirm button; the cancel button, Escape and the
  // close shortcut give false. `field` (may be null) stays the caller's: it
  // is restyled, gets the keyboard with its text selected, and holds the
  // edited text afterwards.
  static bool ask(const QString& title, const QString& message, const QString& confirm, const QString& cancel,
                  QLineEdit* field, ConfirmationIntent intent);
  // The question with a 220 by 22 field made from its starting text.
  static std::optional<std::string> ask(const ConfirmQuestion& question);
};

// The dialog's borderless window. Escape and the close shortcut end it with
// 0, Return with the answer of the intent's default button.
class ConfirmationPanel final : public QDialog {
 public:
  ConfirmationPanel(ConfirmationIntent intent, bool movable, QWidget* parent = nullptr);

 protected:
  void keyPressEvent(QKeyEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;

 private:
  ConfirmationIntent intent_;
  bool movable_;
};

}  // namespace tolv::app
