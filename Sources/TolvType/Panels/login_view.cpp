/*
 * Draws the sign-in form and keeps it in step with its LoginModel. Edits and clicks go to the
 * model, its changed signal comes back to refresh, and refresh copies the whole state into the
 * widgets. The model has a single busy flag, so the view remembers in pendingAction_ which button
 * started the request and shows the spinner there. Colours are resolved again when widgets paint,
 * except those of the spinners, which are given theirs on construction. An event filter passes
 * focus changes and clicks on to the frames around the two fields.
 */
#include "TolvType/Panels/login_view.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_line_edit.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_field_chrome.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Kit/we_symbol.h"
#include "TolvType/Panels/login_model.h"

namespace tolv::app {
namespace {

// Shared by both field frames and both buttons, and used to centre the sign-in spinner vertically.
constexpr int kFieldHeight = 40;
constexpr qreal kInlineSpinner = 12;
constexpr qreal kPrimarySpinner = 14;

QString text(const char* key) { return QString::fromStdString(core::L10n::t(key)); }

// Sets a label's colour only when it changed, so that a paint may call it.
void ink(QLabel& label, const QColor& color) {
  // Changing a palette makes the label repaint, so a colour that is already right must cause no
  // work.
  if (label.palette().color(QPalette::WindowText) == color) return;
  QPalette palette = label.palette();
  palette.setColor(QPalette::WindowText, color);
  label.setPalette(palette);
}

// The thin upright line between the code and the send-code button.
class CodeDivider final : public QWidget {
 public:
  CodeDivider() { setFixedSize(1, 18); }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter(this).fillRect(rect(), resolved(kitPalette().buttonBorder, *this));
  }
};

}  // namespace

LoginPrimaryButton::LoginPrimaryButton(QWidget* parent) : QAbstractButton(parent) {
  setFocusPolicy(Qt::StrongFocus);
  setFixedHeight(kFieldHeight);
}

// Changes only the look; refresh enables or disables the button separately.
void LoginPrimaryButton::setBusy(bool busy) {
  if (busy == busy_) return;
  busy_ = busy;
  update();
}

QSize LoginPrimaryButton::sizeHint() const {
  return paddedTextSize(kitSystemFont(13, QFont::DemiBold), text(), QMarginsF(12, 0, 12, 0))
      .expandedTo({0, kFieldHeight});
}

void LoginPrimaryButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  const bool enabledLook = looksEnabled();
  // The focus ring lies 3 points outside the button, in the margin the form
  // leaves around it.
  const QRectF body = QRectF(rect()).adjusted(4, 0, -4, 0);
  const auto shape = continuousRoundedRect(body, 8);
  // The disabled look wins over the pressed one, and the pressed one over the normal accent.
  const auto& fill = !enabledLook ? palette.track : isDown() ? palette.accentPressed : palette.accent;
  painter.fillPath(shape, resolved(fill, *this));
  if (hasFocus() && isEnabled()) {
    painter.setPen(QPen(resolved(palette.accent, *this), 2));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(continuousRoundedRect(body.adjusted(-3, -3, 3, 3).adjusted(1, 1, -1, -1), 11));
  }
  painter.setFont(kitSystemFont(13, QFont::DemiBold));
  painter.setPen(resolved(enabledLook ? palette.accentFg : palette.textSecondary, *this));
  painter.drawText(body.adjusted(12, 0, -12, 0), Qt::AlignCenter | Qt::TextSingleLine, text());
}

LoginInlineButton::LoginInlineButton(QWidget* parent)
    : QAbstractButton(parent),
      spinner_(new WeSpinner(kInlineSpinner, resolved(kitPalette().accent, *this), {}, this)) {
  setFocusPolicy(Qt::StrongFocus);
  spinner_->hide();
}

// The size hint depends on the spinner, so the layout has to be told as well as the painting; the
// code field, which has the row's stretch, gives up the room.
void LoginInlineButton::setShowsSpinner(bool shows) {
  if (shows == spinner_->isVisible()) return;
  spinner_->setVisible(shows);
  updateGeometry();
  update();
}

QSize LoginInlineButton::sizeHint() const {
  QSize size = paddedTextSize(kitSystemFont(13, QFont::Medium), text(), QMarginsF(14, 0, 14, 0));
  // The spinner's 12 and a gap of 6 make the button 18 wider, the same 18 that paintEvent takes
  // off the label's rectangle.
  if (spinner_->isVisible()) size.rwidth() += int(kInlineSpinner) + 6;
  return size.expandedTo({0, kFieldHeight});
}

void LoginInlineButton::resizeEvent(QResizeEvent* event) {
  QAbstractButton::resizeEvent(event);
  // The spinner sits on the leading side, 14 from the edge. In a button 100 wide that is x = 14
  // from left to right and 100 - 14 - 12 = 74 from right to left.
  const int x = layoutDirection() == Qt::RightToLeft ? width() - 14 - int(kInlineSpinner) : 14;
  spinner_->setGeometry(x, (height() - int(kInlineSpinner)) / 2, int(kInlineSpinner), int(kInlineSpinner));
}

void LoginInlineButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  // Applies to all that follows, the focus ring included.
  painter.setOpacity(isDown() ? 0.6 : 1.0);
  // The system font's digits share one width, so the countdown does not
  // shake.
  painter.setFont(kitSystemFont(13, QFont::Medium));
  painter.setPen(resolved(isEnabled() ? palette.accent : palette.textSecondary, *this));
  QRectF label = QRectF(rect()).adjusted(14, 0, -14, 0);
  if (spinner_->isVisible()) {
    if (layoutDirection() == Qt::RightToLeft) {
      label.adjust(0, 0, -(kInlineSpinner + 6), 0);
    } else {
      // The text area then starts at 14 + 18 = 32, clear of the spinner, and the label is centred
      // in what remains.
      label.adjust(kInlineSpinner + 6, 0, 0, 0);
    }
  }
  painter.drawText(label, Qt::AlignCenter | Qt::TextSingleLine, text());
  // The ring is drawn inside the button, which fills the end of the code frame and has no margin
  // of its own for it.
  if (hasFocus() && isEnabled()) {
    strokeInside(painter, continuousRoundedRect(QRectF(rect()).adjusted(4, 4, -4, -4), 6),
                 resolved(palette.accent, *this), 1.5);
  }
}

// Builds the widgets without a parent and lets the layouts adopt them. The sign-in spinner is a
// child of signIn_, so signIn_ has to be declared before it in the class.
LoginView::LoginView(LoginModel& model, QWidget* parent)
    : QWidget(parent),
      model_(model),
      phone_(input("login.phonePlaceholder", "login.phone")),
      code_(input("login.codePlaceholder", "login.code")),
      phoneChrome_(new WeFieldChrome),
      codeChrome_(new WeFieldChrome),
      sendCode_(new LoginInlineButton),
      signIn_(new LoginPrimaryButton),
      signInSpinner_(new WeSpinner(kPrimarySpinner, resolved(kitPalette().accentFg, *this), {}, signIn_)),
      statusLine_(new QWidget),
      statusText_(new QLabel) {
  setFixedSize(kSize);
  setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);

  auto* phoneRow = new QHBoxLayout(phoneChrome_);
  phoneRow->setContentsMargins(12, 0, 12, 0);
  phoneRow->addWidget(phone_);
  phoneChrome_->setFixedHeight(kFieldHeight);

  auto* codeRow = new QHBoxLayout(codeChrome_);
  // No margin at the end, so that the send-code button reaches the frame's edge.
  codeRow->setContentsMargins(12, 0, 0, 0);
  codeRow->setSpacing(0);
  codeRow->addWidget(code_, 1);
  codeRow->addWidget(new CodeDivider, 0, Qt::AlignVCenter);
  codeRow->addWidget(sendCode_);
  codeChrome_->setFixedHeight(kFieldHeight);
  sendCode_->setAccessibleName(text("login.sendCode"));

  auto* fields = new QVBoxLayout;
  fields->setSpacing(16);
  fields->addWidget(labeledField("login.phone", phoneChrome_));
  fields->addWidget(labeledField("login.code", codeChrome_));

  auto* statusRow = new QHBoxLayout(statusLine_);
  statusRow->setContentsMargins(0, 10, 0, 0);
  statusRow->setSpacing(7);
  auto* mark = new WeSymbol("info.circle", 12, &ZaRI::ShellPalette::textSecondary);
  mark->setContentsMargins(0, 2, 0, 0);
  statusRow->addWidget(mark, 0, Qt::AlignTop);
  statusText_->setWordWrap(true);
  statusText_->setFont(ZaRI::uiFont(12, QFont::Normal));
  statusLine_->setMinimumHeight(10 + 20);
  statusRow->addWidget(statusText_, 1, Qt::AlignTop);

  signIn_->setText(text("login.action"));
  signIn_->setAccessibleName(text("login.action"));
  signInSpinner_->hide();

  auto* column = new QVBoxLayout(this);
  // The sign-in button draws its focus ring in 4 points of its own.
  column->setContentsMargins(16 - 4, 8, 16 - 4, 16);
  column->setSpacing(0);
  auto* fieldsHolder = new QWidget;
  fieldsHolder->setLayout(fields);
  fields->setContentsMargins(4, 0, 4, 0);
  column->addWidget(fieldsHolder);
  // These margins belong to the widget and add to those of its row layout, which keeps its 10 at
  // the top.
  statusLine_->setContentsMargins(4, 0, 4, 0);
  column->addWidget(statusLine_);
  // Takes up the spare height, so the sign-in button stays at the bottom when the status line
  // comes or goes.
  column->addSpacerItem(new QSpacerItem(0, 12, QSizePolicy::Minimum, QSizePolicy::Expanding));
  column->addWidget(signIn_);

  for (QWidget* focusable : {static_cast<QWidget*>(phone_), static_cast<QWidget*>(code_),
                             static_cast<QWidget*>(sendCode_), static_cast<QWidget*>(signIn_)}) {
    focusable->installEventFilter(this);
  }
  phoneChrome_->installEventFilter(this);
  codeChrome_->installEventFilter(this);
  setTabOrder(phone_, code_);
  setTabOrder(code_, sendCode_);
  setTabOrder(sendCode_, signIn_);

  // textEdited reports only what the user types. The setText calls in refresh do not raise it, so
  // a model change is not sent back to the model.
  connect(phone_, &QLineEdit::textEdited, this,
          [this](const QString& value) { model_.setPhone(value.toStdString()); });
  connect(code_, &QLineEdit::textEdited, this,
          [this](const QString& value) { model_.setCode(value.toStdString()); });
  // The sign-in button is the default button: Return triggers it while it
  // is enabled.
  for (QLineEdit* edit : {phone_, code_}) {
    connect(edit, &QLineEdit::returnPressed, this, [this] {
      if (signIn_->isEnabled()) signIn_->click();
    });
  }
  connect(sendCode_, &QAbstractButton::clicked, this, &LoginView::sendCode);
  connect(signIn_, &QAbstractButton::clicked, this, &LoginView::verify);
  connect(&model_, &LoginModel::changed, this, &LoginView::refresh);
  // Taken before the first refresh, so a model that has already sent a code does not count as
  // having just done so and refresh leaves the focus alone.
  wasCodeSent_ = model_.codeSent();
  wasBusy_ = model_.busy();
  refresh();
}

QWidget* LoginView::labeledField(const char* labelKey, QWidget* field) {
  auto* holder = new QWidget;
  auto* column = new QVBoxLayout(holder);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(8);
  auto* label = new QLabel(text(labelKey));
  label->setFont(ZaRI::uiFont(13, QFont::Medium));
  label->setWordWrap(true);
  // paintEvent finds the labels to colour by this name.
  label->setObjectName(QStringLiteral("fieldLabel"));
  column->addWidget(label);
  column->addWidget(field);
  return holder;
}

QLineEdit* LoginView::input(const char* placeholderKey, const char* labelKey) {
  auto* edit = new KitLineEdit;
  edit->setPlaceholderText(text(placeholderKey));
  edit->setAccessibleName(text(labelKey));
  edit->setFont(ZaRI::uiFont(14, QFont::Normal));
  return edit;
}

// A count of 42 reads "42s"; at 0 the normal title is back.
QString LoginView::sendCodeTitle() const {
  if (model_.resendCountdown() < 1) return text("login.sendCode");
  return QString::number(model_.resendCountdown()) + QLatin1Char('s');
}

// Asks the widgets each time instead of keeping a copy; none when the focus is elsewhere.
std::optional<LoginView::Field> LoginView::focusedField() const {
  if (phone_->hasFocus()) return Field::phone;
  if (code_->hasFocus()) return Field::code;
  if (sendCode_->hasFocus()) return Field::sendCode;
  if (signIn_->hasFocus()) return Field::verify;
  return std::nullopt;
}

// Runs on every change of the model and again at the end of sendCode and verify, so it must be
// harmless to repeat.
void LoginView::refresh() {
  const bool busy = model_.busy();
  // The end of a request is seen as busy going from true to false. The reply comes in a later
  // turn, long after sendCode or verify has returned, so the action is cleared here.
  if (wasBusy_ && !busy) pendingAction_.reset();
  wasBusy_ = busy;
  const QString phone = QString::fromStdString(model_.phone());
  // setText moves the caret to the end, so it is called only on a real difference; otherwise
  // typing in the middle of the text would throw the caret out.
  if (phone_->text() != phone) phone_->setText(phone);
  const QString code = QString::fromStdString(model_.code());
  if (code_->text() != code) code_->setText(code);
  phone_->setEnabled(!busy);
  code_->setEnabled(!busy);

  const QString title = sendCodeTitle();
  sendCode_->setText(title);
  // The accessible name stays the one set at construction, and the remaining seconds are given as
  // the description.
  sendCode_->setAccessibleDescription(model_.resendCountdown() > 0 ? title : QString());
  sendCode_->setEnabled(!busy && model_.resendCountdown() <= 0);
  sendCode_->setShowsSpinner(busy && pendingAction_ == PendingAction::sendCode);

  const bool verifying = busy && pendingAction_ == PendingAction::verify;
  signIn_->setEnabled(!busy && !model_.verificationInputError());
  signIn_->setBusy(verifying);
  signInSpinner_->setVisible(verifying);
  // 4 is the margin beside the button's painted body and 12 the padding within it. In a button 300
  // wide x is 16, or 300 - 4 - 12 - 14 = 270 from right to left, which is why the width is read
  // again each time.
  const int spinnerX =
      layoutDirection() == Qt::RightToLeft ? signIn_->width() - 4 - 12 - int(kPrimarySpinner) : 4 + 12;
  signInSpinner_->setGeometry(spinnerX, (kFieldHeight - int(kPrimarySpinner)) / 2, int(kPrimarySpinner),
                              int(kPrimarySpinner));

  const QString status = QString::fromStdString(model_.status());
  statusText_->setText(status);
  statusLine_->setVisible(!status.isEmpty());

  // Moves the focus only when codeSent turns true, not on each later tick. It has to come after
  // the fields are enabled again, as a disabled widget cannot take the focus.
  if (!wasCodeSent_ && model_.codeSent()) code_->setFocus();
  wasCodeSent_ = model_.codeSent();
  update();
}

void LoginView::sendCode() {
  // Set before the call, because the model emits changed from within it and refresh reads this to
  // choose the spinner.
  pendingAction_ = PendingAction::sendCode;
  model_.sendCode();
  // The model stays idle when it refuses, for example over an invalid phone, and no reply will
  // come to clear the action.
  if (!model_.busy()) pendingAction_.reset();
  refresh();
}

void LoginView::verify() {
  pendingAction_ = PendingAction::verify;
  model_.verify();
  if (!model_.busy()) pendingAction_.reset();
  refresh();
}

// Paints nothing itself: it brings the label and placeholder colours up to date, so they follow a
// change of the palette without a separate notification.
void LoginView::paintEvent(QPaintEvent*) {
  const auto palette = kitPalette();
  for (auto* label : findChildren<QLabel*>(QStringLiteral("fieldLabel")))
    ink(*label, resolved(palette.textPrimary, *this));
  ink(*statusText_, resolved(palette.textSecondary, *this));
  for (QLineEdit* edit : {phone_, code_}) {
    QPalette colours = edit->palette();
    const QColor placeholder = resolved(palette.textSecondary, *this);
    if (colours.color(QPalette::PlaceholderText) != placeholder) {
      colours.setColor(QPalette::PlaceholderText, placeholder);
      edit->setPalette(colours);
    }
  }
}

// Each showing starts in the phone field, even if a code was already asked for.
void LoginView::showEvent(QShowEvent* event) {
  QWidget::showEvent(event);
  phone_->setFocus();
}

bool LoginView::eventFilter(QObject* watched, QEvent* event) {
  if (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut) {
    const bool in = event->type() == QEvent::FocusIn;
    if (watched == phone_) phoneChrome_->setChromeFocused(in);
    if (watched == code_) codeChrome_->setChromeFocused(in);
    // The buttons read hasFocus while painting, so their rings change only with a repaint.
    if (watched == sendCode_ || watched == signIn_) static_cast<QWidget*>(watched)->update();
  } else if (event->type() == QEvent::MouseButtonPress) {
    // A click anywhere on a field's rectangle puts the caret in it.
    if (watched == phoneChrome_ && phone_->isEnabled()) phone_->setFocus(Qt::MouseFocusReason);
    if (watched == codeChrome_ && code_->isEnabled()) code_->setFocus(Qt::MouseFocusReason);
  }
  // Events are only watched here and go on to their widgets.
  return QWidget::eventFilter(watched, event);
}

}  // namespace tolv::app
