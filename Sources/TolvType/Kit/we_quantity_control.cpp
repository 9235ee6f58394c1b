/*
 * Joins two step buttons and a number field over one bound integer. The binding holds the value,
 * and the field's text is a draft until Return or loss of focus has it parsed. Steps, typed input
 * and outside changes end in a refresh that rewrites the text and the buttons' enabled state from
 * the binding, with the limits left to the range object.
 */
#include "TolvType/Kit/we_quantity_control.h"

#include <QHBoxLayout>
#include <QLineEdit>
#include <QPainter>

#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_line_edit.h"

namespace tolv::app {
namespace {

QFont numberFont() {
  QFont font = kitSystemFont(13, QFont::Medium);
  font.setStyleHint(QFont::Monospace);
  font.setFamilies({QStringLiteral("monospace")});
  return font;
}

}  // namespace

QuantityStepButton::QuantityStepButton(int step, QString title, QWidget* parent)
    : QAbstractButton(parent), step_(step), title_(std::move(title)) {
  installKitAccessibility();
  setFocusPolicy(Qt::TabFocus);
  setFixedSize(30, 30);
}

void QuantityStepButton::paintEvent(QPaintEvent*) {
  // The symbol takes the text colour around it, dimmed while disabled.
  QColor ink = resolved(kitPalette().textPrimary, *this);
  if (!isEnabled()) ink = withOpacity(ink, 0.35);
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  painter.setPen(QPen(ink, 1.6, Qt::SolidLine, Qt::RoundCap));
  // About the size of an 11-point semibold sign.
  constexpr qreal half = 4.5;
  const QPointF c(15, 15);
  painter.drawLine(QPointF(c.x() - half, c.y()), QPointF(c.x() + half, c.y()));
  // A plus is the minus stroke with a vertical one across it.
  if (step_ > 0) painter.drawLine(QPointF(c.x(), c.y() - half), QPointF(c.x(), c.y() + half));
}

WeQuantityControl::WeQuantityControl(WeBinding<std::int64_t> value, QuantityRange range, QString label,
                                     QWidget* parent)
    : WeFieldChrome(parent), value_(std::move(value)), range_(range), label_(std::move(label)) {
  installKitAccessibility();
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(0, 0, 0, 0);
  row->setSpacing(0);
  minus_ = new QuantityStepButton(-1, label_ + QStringLiteral(" \u22121"));
  plus_ = new QuantityStepButton(+1, label_ + QStringLiteral(" +1"));
  field_ = new KitLineEdit;
  field_->setAlignment(Qt::AlignCenter);
  field_->setFont(numberFont());
  field_->setFixedWidth(60);
  field_->setAccessibleName(label_);
  row->addWidget(minus_);
  row->addWidget(field_);
  row->addWidget(plus_);
  setFixedSize(120, 30);

  // Steps start from the stored value, not the draft. The buttons take focus by Tab only, so a
  // click leaves the field focused and its draft is overwritten: with 5 stored, 12 typed and room
  // in the range, plus gives 6.
  for (auto* button : {minus_, plus_})
    connect(button, &QAbstractButton::clicked, this,
            [this, step = button->step()] { write(range_.stepped(value_.get(), step)); });
  connect(field_, &QLineEdit::returnPressed, this, [this] { submit(); });
  // The frame around the field belongs to this widget, but the focus events go to the field, so
  // they are picked up by a filter.
  field_->installEventFilter(this);
  value_.observe(this, [this] { refresh(); });
  refresh();
}

void WeQuantityControl::write(std::int64_t value) {
  value_.set(value);
  refresh();
}

void WeQuantityControl::refresh() {
  const std::int64_t value = value_.get();
  minus_->setEnabled(range_.canStep(value, -1));
  plus_->setEnabled(range_.canStep(value, +1));
  const QString shown = QString::number(value);
  // Setting the text moves the cursor to the end and drops the selection, so text that already
  // matches is left alone.
  if (field_->text() != shown) field_->setText(shown);
}

void WeQuantityControl::takeTypedValue() {
  // Text that does not parse, or that equals the stored value, writes nothing to the binding.
  if (const auto typed = range_.parse(field_->text()); typed && *typed != value_.get()) value_.set(*typed);
}

// The clamp is for a stored value that lies outside the range. With a range of 1 to 10, 15 stored
// and unusable text, Return brings the value to 10, while loss of focus leaves it at 15.
void WeQuantityControl::submit() {
  takeTypedValue();
  write(range_.clamp(value_.get()));
}

bool WeQuantityControl::eventFilter(QObject* watched, QEvent* event) {
  if (watched == field_) {
    if (event->type() == QEvent::FocusIn) setChromeFocused(true);
    if (event->type() == QEvent::FocusOut) {
      setChromeFocused(false);
      takeTypedValue();
      // Puts the stored value back over a draft that was rejected.
      refresh();
    }
  }
  return WeFieldChrome::eventFilter(watched, event);
}

}  // namespace tolv::app
