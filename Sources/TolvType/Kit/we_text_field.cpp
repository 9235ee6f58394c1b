/*
 * Couples a line edit to a text binding in both directions. Edits arrive in takeText through
 * textChanged and go on to the binding; changes of the binding arrive in showText and go to the
 * edit. Each side compares before it writes, which ends the echo between them, and both hold back
 * while the tracker reports marked text. An event filter on the edit turns its focus events into
 * the chrome's focus look.
 */
#include "TolvType/Kit/we_text_field.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QMouseEvent>

#include "TolvType/Kit/kit_line_edit.h"
#include "TolvType/Kit/marked_text_tracker.h"
#include "TolvType/Kit/we_text.h"
#include "TolvType/Kit/ZaRI/script_fonts.h"

namespace tolv::app {
WeTextField::WeTextField(QString placeholder, WeBinding<QString> text, Options options, QWidget* parent)
    : WeFieldChrome(parent),
      placeholderText_(std::move(placeholder)),
      text_(std::move(text)),
      options_(std::move(options)) {
  auto* row = new QHBoxLayout(this);
  row->setContentsMargins(10, 0, options_.accessory != nullptr ? 4 : 10, 0);
  row->setSpacing(6);

  auto* stack = new QGridLayout;
  stack->setContentsMargins(0, 7, 0, 7);
  placeholder_ =
      new WeText(placeholderText_, ZaRI::preferredFont(placeholderText_.toStdString(), options_.fontSize),
                 &ZaRI::ShellPalette::textSecondary);
  placeholder_->setAttribute(Qt::WA_TransparentForMouseEvents);
  placeholder_->setAccessibleHidden(true);
  edit_ = new KitLineEdit;
  edit_->setAccessibleName(options_.label.isEmpty() ? placeholderText_ : options_.label);
  // Both widgets share the one cell; the edit is added last and so lies above the placeholder.
  stack->addWidget(placeholder_, 0, 0);
  stack->addWidget(edit_, 0, 0);
  row->addLayout(stack, 1);
  if (options_.accessory != nullptr) row->addWidget(options_.accessory);

  edit_->installEventFilter(this);
  // Installed last, so it sees each event first.
  marked_ = new MarkedTextTracker(edit_);
  connect(edit_, &QLineEdit::textChanged, this, [this](const QString& now) { takeText(now); });
  connect(edit_, &QLineEdit::returnPressed, this, [this] {
    if (options_.onSubmit) options_.onSubmit();
  });
  text_.observe(this, [this] { showText(); });
  showText();
}

bool WeTextField::hasMarkedText() const { return marked_->hasMarkedText(); }

void WeTextField::showText() {
  const QString text = text_.get();
  // Skipping an equal text matters beyond speed: setText would move the caret to the end after
  // each keystroke that comes back from the binding.
  if (edit_->text() != text && !hasMarkedText()) edit_->setText(text);
  edit_->setFont(ZaRI::preferredFont(edit_->text().toStdString(), options_.fontSize));
  placeholder_->setVisible(edit_->text().isEmpty());
}

void WeTextField::takeText(const QString& now) {
  edit_->setFont(ZaRI::preferredFont(now.toStdString(), options_.fontSize));
  placeholder_->setVisible(now.isEmpty());
  // Font and placeholder are already updated here, so only the binding waits for the composition
  // to end.
  if (hasMarkedText()) return;
  if (now != text_.get()) text_.set(now);
}

void WeTextField::mousePressEvent(QMouseEvent* event) {
  edit_->setFocus(Qt::MouseFocusReason);
  event->accept();
}

bool WeTextField::eventFilter(QObject* watched, QEvent* event) {
  if (watched == edit_) {
    if (event->type() == QEvent::FocusIn) setChromeFocused(true);
    if (event->type() == QEvent::FocusOut) {
      setChromeFocused(false);
      // A composition that ended without a final commit leaves its text.
      takeText(edit_->text());
    }
  }
  return WeFieldChrome::eventFilter(watched, event);
}

}  // namespace tolv::app
