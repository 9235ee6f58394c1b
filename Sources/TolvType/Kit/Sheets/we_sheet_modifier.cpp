/*
 * Keeps a bool binding and a sheet in step in both directions. A change of the binding or the
 * view's Show and Hide events present or dismiss the sheet under one fixed id. A close from the
 * center's side writes false to the binding, which comes back through follow.
 */
#include "TolvType/Kit/Sheets/we_sheet_modifier.h"

#include <QEvent>
#include <QWidget>

#include "TolvType/Kit/Sheets/we_sheet_center.h"
#include "TolvType/Kit/Sheets/we_sheet_environment.h"

namespace tolv::app {

WeSheetModifier* WeSheetModifier::apply(QWidget* view, WeBinding<bool> isPresented, Builder sheet) {
  return new WeSheetModifier(view, std::move(isPresented), std::move(sheet));
}

WeSheetModifier::WeSheetModifier(QWidget* view, WeBinding<bool> isPresented, Builder sheet)
    : QObject(view),
      view_(view),
      isPresented_(std::move(isPresented)),
      sheet_(std::move(sheet)),
      id_(QUuid::createUuid()),
      last_(isPresented_.get()) {
  view->installEventFilter(this);
  view->setEnabled(!last_);
  isPresented_.observe(this, [this] { follow(); });
  // A view not yet visible gets its sheet from the Show event instead.
  if (view->isVisible()) sync(last_);
}

void WeSheetModifier::follow() {
  const bool presented = isPresented_.get();
  if (view_) view_->setEnabled(!presented);
  // Only a change counts, not every write of the same value.
  if (presented == last_) return;
  // Stored before sync, so a write to the binding during sync is compared with the new value.
  last_ = presented;
  sync(presented);
}

void WeSheetModifier::sync(bool presented) {
  if (!presented) {
    // The center used is remembered, since the view may have moved under another one.
    if (presentedOn_) presentedOn_->dismiss(id_);
    return;
  }
  WeSheetCenter& center = weSheetCenter(view_);
  presentedOn_ = &center;
  // The handler holds its own copy of the binding, so it does not depend on the modifier still
  // being there.
  center.present(id_, sheet_(), [binding = isPresented_] { binding.set(false); });
}

bool WeSheetModifier::eventFilter(QObject* watched, QEvent* event) {
  if (watched == view_) {
    if (event->type() == QEvent::Show) sync(isPresented_.get());
    if (event->type() == QEvent::Hide && presentedOn_) presentedOn_->dismiss(id_);
  }
  return false;
}

}  // namespace tolv::app
