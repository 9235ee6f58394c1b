#pragma once

#include <QPointer>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Settings/Window/window_button.h"

namespace tolv::app {

// The face of one transparent standard window button, laid exactly over
// it: a flat circle in the button's colour, grey while it does not apply,
// and the button's glyph while the pointer is over it. Clicks pass through
// to the button below; assistive technologies see only the button.
class TrafficLightInk final : public QWidget, public KitAccessible {
 public:
  // Covers `button` and follows its size.
  TrafficLightInk(WindowButtonType type, WindowButton* button);

  // The ink laid over `button`, if any.
  static TrafficLightInk* of(const WindowButton& button);

  WindowButtonType type() const { return type_; }
  bool hovered() const { return hovered_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
  QString accessibleTitle() const override { return {}; }
  bool isAccessibleHidden() const override { return true; }

  static constexpr qreal kDiameter = 11.5;

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool event(QEvent* event) override;
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void observeWindow();

  WindowButtonType type_;
  // The pointer is over the button; the ink itself never sees the mouse.
  bool hovered_ = false;
  // The window whose activation and full-screen changes repaint the ink.
  QPointer<QWidget> observedWindow_;
};

}  // namespace tolv::app
