#pragma once

#include <functional>

#include <QAbstractButton>
#include <QWidget>

#include "TolvType/Kit/confirm_question.h"

class QLineEdit;

namespace tolv::app {

class WeFieldChrome;

// A button of the confirm dialog: at least 88 by 32 with its label centred,
// a rounded rectangle of radius 6, drawn at 75 % opacity while pressed. The
// secondary look is card-coloured with a border, the primary accent-filled,
// a primary destructive one red with white text.
class ConfirmationButton final : public QAbstractButton {
 public:
  ConfirmationButton(const QString& text, bool primary, bool destructive, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  QColor fillColor() const;
  QColor labelColor() const;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool primary_;
  bool destructive_;
};

// Hosts the caller's one-line text field in the kit's field chrome, which
// shows the accent border while the field has the keyboard. The field is
// restyled to lie flat in the chrome; its text stays the caller's.
class DialogInput final : public QWidget {
 public:
  DialogInput(QLineEdit* field, QWidget* parent = nullptr);

  bool isFieldFocused() const;

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QLineEdit* field_;
  WeFieldChrome* chrome_;
};

// The card of the confirm dialog, 390 wide: the title, the message (left out
// when empty; scrolled in a box `maxBodyHeight` tall when it would be at
// least that tall), the text field, and the cancel and confirm buttons.
// `answer` runs with 1 for the confirm button and 0 for the cancel button.
class DialogContent final : public QWidget {
 public:
  DialogContent(const QString& title, const QString& message, const QString& confirm, const QString& cancel,
                QLineEdit* field, ConfirmationIntent intent, qreal maxBodyHeight,
                std::function<void(int)> answer, QWidget* parent = nullptr);

  static constexpr int kWidth = 390;

  ConfirmationButton* confirmButton() const { return confirmButton_; }
  ConfirmationButton* cancelButton() const { return cancelButton_; }
  // The message's own widget or the scroll box holding it; null without a
  // message.
  QWidget* messageRow() const { return messageRow_; }
  bool messageScrolls() const { return messageScrolls_; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  ConfirmationButton* confirmButton_;
  ConfirmationButton* cancelButton_;
  QWidget* messageRow_ = nullptr;
  bool messageScrolls_ = false;
};

}  // namespace tolv::app
