/*
 * Builds and paints the card of the confirm dialog as one column: heading, optional message,
 * optional text field, then the button row. The `DialogContent` constructor does nearly all the
 * work: it measures the message to decide whether it needs a scroll box, wraps a given field in a
 * `DialogInput`, and connects both buttons to the answer callback. `DialogInput` follows its field
 * through an event filter, so focus and size changes reach the chrome drawn around it. The buttons
 * and the card look up their colours while painting, so a theme change needs a repaint but no
 * rebuilt widgets.
 */
#include "TolvType/Kit/confirm_dialog_content.h"

#include <algorithm>
#include <climits>
#include <utility>

#include <QEvent>
#include <QFontMetrics>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>
#include <QScrollArea>
#include <QVBoxLayout>

#include "TolvType/Kit/ZaRI/script_fonts.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_painting.h"
#include "TolvType/Kit/we_field_chrome.h"
#include "TolvType/Kit/we_scroll_chrome.h"
#include "TolvType/Kit/we_text.h"

namespace tolv::app {
namespace {

constexpr int kPadding = 22;
// The width left for text between the paddings: 390 - 2 * 22 = 346.
constexpr int kInnerWidth = DialogContent::kWidth - 2 * kPadding;
constexpr qreal kCardRadius = 12;
constexpr qreal kButtonRadius = 6;
constexpr int kFieldHeight = 18;
const QColor kDestructiveFill(196, 43, 28);

}  // namespace

// `destructive_` can only be true together with `primary_`, so the colour methods may test it
// first and a secondary button never turns red.
ConfirmationButton::ConfirmationButton(const QString& text, bool primary, bool destructive, QWidget* parent)
    : QAbstractButton(parent), primary_(primary), destructive_(primary && destructive) {
  setText(text);
  setAccessibleName(text);
  setFont(kitSystemFont(13, primary ? QFont::Medium : QFont::Normal));
  setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
  // Tab reaches the button but a click does not focus it, so pressing it with the mouse leaves the
  // keyboard where it was.
  setFocusPolicy(Qt::TabFocus);
}

QSize ConfirmationButton::sizeHint() const {
  // The label gets 10 on each side and then the minimum applies: a text 60 wide makes 80 and is
  // raised to 88, one 100 wide makes 120 and stays.
  const QSize label = paddedTextSize(font(), text(), QMarginsF(10, 0, 10, 0));
  return {std::max(88, label.width()), std::max(32, label.height())};
}

QColor ConfirmationButton::fillColor() const {
  const auto palette = kitPalette();
  if (destructive_) return kDestructiveFill;
  return resolved(primary_ ? palette.accent : palette.cardBG, *this);
}

QColor ConfirmationButton::labelColor() const {
  const auto palette = kitPalette();
  if (destructive_) return Qt::white;
  return resolved(primary_ ? palette.accentFg : palette.textPrimary, *this);
}

void ConfirmationButton::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setOpacity(isDown() ? 0.75 : 1.0);
  const auto shape = continuousRoundedRect(QRectF(rect()), kButtonRadius);
  painter.fillPath(shape, fillColor());
  if (!primary_) strokeInside(painter, shape, resolved(kitPalette().buttonBorder, *this), 1);
  painter.setPen(labelColor());
  painter.setFont(font());
  painter.drawText(rect(), Qt::AlignCenter | Qt::TextSingleLine, text());
}

// The field becomes a child of this widget through the layout. With margins of 7 above and below
// its fixed height of 18, the whole input is 32 tall.
DialogInput::DialogInput(QLineEdit* field, QWidget* parent)
    : QWidget(parent), field_(field), chrome_(new WeFieldChrome(this)) {
  field->setFrame(false);
  field->setAttribute(Qt::WA_MacShowFocusRect, false);
  applyTextInk(*field);
  field->setFont(ZaRI::preferredFont(field->text().toStdString(), 13));
  field->setFixedHeight(kFieldHeight);
  auto* layout = new QHBoxLayout(this);
  layout->setContentsMargins(10, 7, 10, 7);
  layout->addWidget(field);
  // The chrome is a sibling of the field, outside the layout, so it has to be kept underneath or
  // it would cover the text.
  chrome_->lower();
  field->installEventFilter(this);
}

bool DialogInput::isFieldFocused() const { return chrome_->isChromeFocused(); }

bool DialogInput::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_ && (event->type() == QEvent::FocusIn || event->type() == QEvent::FocusOut))
    chrome_->setChromeFocused(event->type() == QEvent::FocusIn);
  // No layout sizes the chrome. The field's resize is the cue to stretch it over the whole widget,
  // margins included.
  if (watched == field_ && event->type() == QEvent::Resize) chrome_->setGeometry(rect());
  // The events are only observed here; passing them on lets the field handle its own focus and
  // resize.
  return QWidget::eventFilter(watched, event);
}

DialogContent::DialogContent(const QString& title, const QString& message, const QString& confirm,
                             const QString& cancel, QLineEdit* field, ConfirmationIntent intent,
                             qreal maxBodyHeight, std::function<void(int)> answer, QWidget* parent)
    : QWidget(parent),
      confirmButton_(new ConfirmationButton(confirm, true, intent == ConfirmationIntent::destructive)),
      cancelButton_(new ConfirmationButton(cancel, false, false)) {
  setFixedWidth(kWidth);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(kPadding, kPadding, kPadding, kPadding);
  column->setSpacing(14);

  QFont titleFont = kitSystemFont(18, QFont::DemiBold);
  auto* heading = new WeText(title, titleFont, &ZaRI::ShellPalette::textPrimary);
  heading->setAccessibleRole(QAccessible::Heading);
  heading->setWraps(true);
  column->addWidget(heading);

  if (!message.isEmpty()) {
    const QFont bodyFont = kitSystemFont(13);
    auto* body = new WeText(message, bodyFont, &ZaRI::ShellPalette::textPrimary);
    body->setWraps(true);
    body->setAlignment(Qt::AlignLeading | Qt::AlignTop);
    // Measured with the font and wrap width the label uses; `INT_MAX` leaves the height open, so
    // the result is the full height of the wrapped text.
    const int height = QFontMetrics(bodyFont)
                           .boundingRect(QRect(0, 0, kInnerWidth, INT_MAX), Qt::TextWordWrap, message)
                           .height();
    // The limit itself already scrolls: with a limit of 200, a message 199 tall is shown whole and
    // one 200 tall gets the box.
    if (height >= maxBodyHeight) {
      auto* scroll = new QScrollArea;
      scroll->setFrameShape(QFrame::NoFrame);
      scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
      scroll->setWidgetResizable(true);
      scroll->viewport()->setAutoFillBackground(false);
      // Keeps the text at the width it was measured for, although the scroll area is set to resize
      // its widget.
      body->setFixedWidth(kInnerWidth);
      scroll->setWidget(body);
      weScrollChrome(body);
      scroll->setFixedHeight(static_cast<int>(maxBodyHeight));
      messageRow_ = scroll;
      messageScrolls_ = true;
    } else {
      messageRow_ = body;
    }
    column->addWidget(messageRow_);
  }

  if (field != nullptr) {
    // The input has no visible label of its own, so assistive technologies hear the dialog's title
    // as its name.
    field->setAccessibleName(title);
    column->addWidget(new DialogInput(field, this));
  }

  auto* buttons = new QHBoxLayout;
  buttons->setSpacing(8);
  buttons->addStretch(1);
  buttons->addWidget(cancelButton_);
  buttons->addWidget(confirmButton_);
  column->addSpacing(4);
  // Both buttons were made without a parent; adding their row to the installed column makes this
  // widget their parent and owner.
  column->addLayout(buttons);

  // Each connection holds its own copy of `answer`, so the callable passed in need not outlive the
  // constructor.
  connect(confirmButton_, &QAbstractButton::clicked, this, [answer] { answer(1); });
  connect(cancelButton_, &QAbstractButton::clicked, this, [answer] { answer(0); });
}

void DialogContent::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  const auto card = continuousRoundedRect(QRectF(rect()), kCardRadius);
  painter.fillPath(card, resolved(palette.cardBG, *this));
  strokeInside(painter, card, resolved(palette.buttonBorder, *this), 1);
}

}  // namespace tolv::app
