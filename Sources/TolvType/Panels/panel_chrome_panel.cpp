/*
 * Gives the panel its window flags and asks for a shadow refresh whenever it is shown through
 * orderFrontRegardless or resized.
 */
#include "TolvType/Panels/panel_chrome_panel.h"

#include "TolvType/Panels/panel_chrome.h"

namespace tolv::app {

PanelChromePanel::PanelChromePanel(QWidget* parent)
    : QWidget(parent, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
  // Otherwise the area outside the card's rounded corners would be filled.
  setAttribute(Qt::WA_TranslucentBackground);
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_DeleteOnClose, false);
}

void PanelChromePanel::orderFrontRegardless() {
  show();
  raise();
  PanelChromeMetrics::refreshShadow(*this);
}

void PanelChromePanel::resizeEvent(QResizeEvent* event) {
  QWidget::resizeEvent(event);
  PanelChromeMetrics::refreshShadow(*this);
}

}  // namespace tolv::app
