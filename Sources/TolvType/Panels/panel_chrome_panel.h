#pragma once

#include <QWidget>

namespace tolv::app {

// The window of a floating tool panel with the panel frame: frameless and
// see-through around the card, above ordinary windows, shown without taking
// activation from the application the user is typing in. It takes the
// keyboard only when clicked (its search field) and, being a tool window,
// never becomes that application's main window. Closing only hides it.
class PanelChromePanel final : public QWidget {
 public:
  explicit PanelChromePanel(QWidget* parent = nullptr);

  // Shows the panel in front of every window without activating it.
  void orderFrontRegardless();

 protected:
  void resizeEvent(QResizeEvent* event) override;
};

}  // namespace tolv::app
