/*
 * Filters a widget's events and turns them into show and hide requests for its tip. Pointer entry
 * goes through the hover helper, focus straight to the shared presenter, and the requests name the
 * widget as their anchor.
 */
#include "TolvType/Kit/we_tooltip_modifier.h"

#include <QEvent>
#include <QWidget>

#include "TolvType/Kit/we_hover_tip.h"
#include "TolvType/Kit/we_tip_presenter.h"

namespace tolv::app {

WeTooltipModifier* WeTooltipModifier::apply(QWidget* view, const QString& text) {
  return new WeTooltipModifier(view, text);
}

WeTooltipModifier::WeTooltipModifier(QWidget* view, QString text)
    : QObject(view), view_(view), text_(std::move(text)) {
  // An empty text still replaces the description here, though it brings up no tip.
  view->setAccessibleDescription(text_);
  view->installEventFilter(this);
}

bool WeTooltipModifier::eventFilter(QObject* watched, QEvent* event) {
  if (watched != view_) return false;
  switch (event->type()) {
    case QEvent::Enter:
      if (!text_.isEmpty()) WeHoverTip::show(text_, view_, std::nullopt);
      break;
    case QEvent::Leave:
      if (!view_->hasFocus()) WeHoverTip::hide(view_);
      break;
    case QEvent::FocusIn:
      if (!text_.isEmpty()) WeTipPresenter::shared().show(text_, view_, std::nullopt);
      break;
    case QEvent::FocusOut:
    case QEvent::Hide:
      WeHoverTip::hide(view_);
      break;
    default:
      break;
  }
  // Returning false lets the widget handle the event as usual.
  return false;
}

}  // namespace tolv::app
