/*
 * Keeps the current sheet entry and routes every replacement or removal of it through setEntry,
 * which drops an untaken view and then notifies observers. The application-wide key filter is
 * installed by present and removed by dismiss. Escape goes through close, which runs the
 * presenter's handler before removing the entry.
 */
#include "TolvType/Kit/Sheets/we_sheet_center.h"

#include <QApplication>
#include <QKeyEvent>

#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/marked_text_tracker.h"
#include "TolvType/Kit/we_view_readers.h"

namespace tolv::app {
namespace {

// Drops the view of an entry no layer has taken.
void release(const std::optional<WeSheetCenter::Entry>& entry) {
  if (entry && entry->content && entry->content->parentWidget() == nullptr) entry->content->deleteLater();
}

}  // namespace

WeSheetCenter& WeSheetCenter::shared() {
  static WeSheetCenter center;
  return center;
}

WeSheetCenter::WeSheetCenter() = default;

WeSheetCenter::~WeSheetCenter() {
  stopMonitor();
  // The shared center is a static and can outlive the application object, hence the check of qApp.
  if (qApp != nullptr && entry_ && entry_->content && entry_->content->parentWidget() == nullptr)
    delete entry_->content.data();
}

void WeSheetCenter::setEntry(std::optional<Entry> entry) {
  const auto old = std::exchange(entry_, std::move(entry));
  // Presenting the same view again must not delete it.
  if (!old || !entry_ || old->content != entry_->content) release(old);
  // The count grows at each call, so presenting the same id again is a change of value too.
  changes_.set(changes_.value() + 1);
}

void WeSheetCenter::present(const QUuid& id, QWidget* content, std::function<void()> onDismiss) {
  const auto old = entry_;
  setEntry(Entry{id, content, std::move(onDismiss)});
  startMonitor();
  // Told last, so a handler that dismisses its own id no longer matches the entry and cannot
  // remove the new sheet.
  if (old && old->id != id && old->onDismiss) old->onDismiss();
}

void WeSheetCenter::dismiss(const QUuid& id) {
  if (!entry_ || entry_->id != id) return;
  setEntry(std::nullopt);
  stopMonitor();
}

void WeSheetCenter::close() {
  if (!entry_) return;
  // Copied: the presenter's handler may present or dismiss on its own.
  const QUuid id = entry_->id;
  const auto onDismiss = entry_->onDismiss;
  if (onDismiss) onDismiss();
  // Matching by id leaves a different sheet presented by the handler in place, and does nothing if
  // the handler has already dismissed this one.
  dismiss(id);
}

void WeSheetCenter::observe(QObject* context, std::function<void()> onChange) {
  changes_.observe(context, std::move(onChange));
}

void WeSheetCenter::startMonitor() {
  if (monitoring_) return;
  qApp->installEventFilter(this);
  monitoring_ = true;
}

void WeSheetCenter::stopMonitor() {
  if (!monitoring_) return;
  if (qApp != nullptr) qApp->removeEventFilter(this);
  monitoring_ = false;
}

bool WeSheetCenter::eventFilter(QObject* receiver, QEvent* event) {
  if (event->type() != QEvent::KeyPress || !entry_) return false;
  const auto* key = static_cast<QKeyEvent*>(event);
  if (key->key() != Qt::Key_Escape ||
      (key->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
    return false;
  if (!isEventInWindow(receiver, hostWindow_)) return false;
  if (const QWidget* list = WeDropdownPresenter::shared().panel(); list != nullptr && list->isVisible())
    return false;
  if (hasMarkedText(hostWindow_->focusWidget())) return false;
  close();
  // Returning true keeps the key from reaching the widget it was sent to.
  return true;
}

}  // namespace tolv::app
