#pragma once

#include <optional>

#include <QAbstractButton>

#include "Platform/Scheduling/scheduler.h"
#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

// The kit's info button, a circled "i" of `size` points in a 16 × 16 frame.
// Its tip shows 0.4 s after the pointer enters, at once when it gains
// keyboard focus, and a click toggles it; it stays while the button is
// hovered or focused. The tip text is the button's accessible name.
class WeInfoTip final : public QAbstractButton, public KitAccessible {
 public:
  WeInfoTip(QString text, qreal size, QWidget* parent = nullptr);
  ~WeInfoTip() override;

  QSize sizeHint() const override;
  const QString& tipText() const { return text_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return text_; }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void enterEvent(QEnterEvent* event) override;
  void leaveEvent(QEvent* event) override;
  void focusInEvent(QFocusEvent* event) override;
  void focusOutEvent(QFocusEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  void toggleTip();
  void cancelPending();
  void showTip();
  void hideTip();

  QString text_;
  qreal size_;
  bool hovering_ = false;
  std::optional<platform::Scheduler::TaskId> pending_;
};

}  // namespace tolv::app
