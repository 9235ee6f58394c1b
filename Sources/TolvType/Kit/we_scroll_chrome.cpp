/*
 * Puts an empty marker widget into scrolled content, and through it swaps the enclosing area's
 * scroll bars for the kit's own. Construction, showing and reparenting each queue an install,
 * which looks for the area only when it runs. Repeated installs leave bars that are already
 * replaced as they are.
 */
#include "TolvType/Kit/we_scroll_chrome.h"

#include <QAbstractScrollArea>
#include <QEvent>
#include <QPointer>

#include "TolvType/Kit/kit_queue.h"
#include "TolvType/Kit/we_text_scroller.h"

namespace tolv::app {
namespace {

// The scroll area whose viewport holds `widget`, not one whose scrollers or
// frame hold it.
QAbstractScrollArea* enclosingScrollArea(QWidget* widget) {
  for (QWidget* child = widget; child != nullptr; child = child->parentWidget()) {
    auto* area = qobject_cast<QAbstractScrollArea*>(child->parentWidget());
    // A child of the area that is not its viewport does not count, and the climb goes on to an
    // outer area.
    if (area != nullptr && child == area->viewport()) return area;
  }
  return nullptr;
}

}  // namespace

WeScrollChrome::WeScrollChrome(QWidget* content) : QWidget(content) {
  setAttribute(Qt::WA_TransparentForMouseEvents);
  setFocusPolicy(Qt::NoFocus);
  setFixedSize(0, 0);
  scheduleInstall();
}

WeScrollChrome* weScrollChrome(QWidget* content) { return new WeScrollChrome(content); }

bool WeScrollChrome::event(QEvent* event) {
  // ParentChange covers a move of this widget itself; when an ancestor is moved instead, the Show
  // that follows triggers the search.
  if (event->type() == QEvent::Show || event->type() == QEvent::ParentChange) scheduleInstall();
  return QWidget::event(event);
}

void WeScrollChrome::scheduleInstall() {
  kitQueue().post([anchor = QPointer(this)] {
    if (anchor) anchor->install();
  });
}

void WeScrollChrome::install() {
  QAbstractScrollArea* area = enclosingScrollArea(this);
  if (area == nullptr) return;
  // The area owns the new bar, deletes the old one and carries its range and position over.
  if (area->verticalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
      dynamic_cast<WeTextScroller*>(area->verticalScrollBar()) == nullptr)
    area->setVerticalScrollBar(new WeTextScroller(Qt::Vertical));
  if (area->horizontalScrollBarPolicy() != Qt::ScrollBarAlwaysOff &&
      dynamic_cast<WeTextScroller*>(area->horizontalScrollBar()) == nullptr)
    area->setHorizontalScrollBar(new WeTextScroller(Qt::Horizontal));
}

}  // namespace tolv::app
