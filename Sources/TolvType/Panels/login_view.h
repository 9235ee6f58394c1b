#pragma once

#include <optional>

#include <QAbstractButton>
#include <QPointer>
#include <QWidget>

class QLabel;
class QLineEdit;

namespace tolv::app {

class LoginModel;
class WeFieldChrome;
class WeSpinner;

// The sign-in button: accent-filled, and keeping that look while disabled
// during its own request (`busy`), else a track-coloured fill.
class LoginPrimaryButton final : public QAbstractButton {
 public:
  explicit LoginPrimaryButton(QWidget* parent = nullptr);
  void setBusy(bool busy);
  bool looksEnabled() const { return isEnabled() || busy_; }
  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  bool busy_ = false;
};

// The send-code button inside the code field: accent text, no background.
class LoginInlineButton final : public QAbstractButton {
 public:
  explicit LoginInlineButton(QWidget* parent = nullptr);
  void setShowsSpinner(bool shows);
  QSize sizeHint() const override;
  WeSpinner* spinner() const { return spinner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void resizeEvent(QResizeEvent* event) override;

 private:
  WeSpinner* spinner_;
};

// The sign-in form: the phone field, the code field with its send-code
// button, one status line and the sign-in button, over the model that
// checks, asks and counts down. 380 × 264 points, mirrored in a
// right-to-left interface. Only the button that started the running request
// shows a spinner.
class LoginView final : public QWidget {
 public:
  enum class Field { phone, code, sendCode, verify };
  enum class PendingAction { sendCode, verify };

  static constexpr QSize kSize{380, 264};

  explicit LoginView(LoginModel& model, QWidget* parent = nullptr);

  // "Send code", or the seconds left and "s" while counting down.
  QString sendCodeTitle() const;
  std::optional<PendingAction> pendingAction() const { return pendingAction_; }
  std::optional<Field> focusedField() const;

  QLineEdit* phoneField() const { return phone_; }
  QLineEdit* codeField() const { return code_; }
  LoginInlineButton* sendCodeButton() const { return sendCode_; }
  LoginPrimaryButton* signInButton() const { return signIn_; }
  QWidget* statusLine() const { return statusLine_; }
  QLabel* statusText() const { return statusText_; }
  WeSpinner* signInSpinner() const { return signInSpinner_; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  QWidget* labeledField(const char* labelKey, QWidget* field);
  QLineEdit* input(const char* placeholderKey, const char* labelKey);
  void refresh();
  void sendCode();
  void verify();

  LoginModel& model_;
  QLineEdit* phone_;
  QLineEdit* code_;
  WeFieldChrome* phoneChrome_;
  WeFieldChrome* codeChrome_;
  LoginInlineButton* sendCode_;
  LoginPrimaryButton* signIn_;
  WeSpinner* signInSpinner_;
  QWidget* statusLine_;
  QLabel* statusText_;
  std::optional<PendingAction> pendingAction_;
  bool wasCodeSent_ = false;
  bool wasBusy_ = false;
};

}  // namespace tolv::app
