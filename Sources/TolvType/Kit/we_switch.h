#pragma once

#include <QAbstractButton>
#include <QVariantAnimation>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

// The kit's switch: a 40 × 23 capsule track, accent-filled when on, with a
// white knob that slides to the trailing end when on. A click flips the
// bound value and slides the knob in a 0.15 s ease-out; a change made
// elsewhere shows at once. Announced as a toggle titled by `label`, or by the
// enclosing row's title when `label` is empty.
class WeSwitch final : public QAbstractButton, public KitAccessible {
 public:
  WeSwitch(QString label, WeBinding<bool> isOn, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  bool isOn() const { return isOn_.get(); }
  // Where the knob is drawn: 0 at the leading end, 1 at the trailing one.
  qreal knobPosition() const;
  bool isAnimating() const { return slide_.state() == QAbstractAnimation::Running; }

  QAccessible::Role accessibleRole() const override { return QAccessible::CheckBox; }
  QString accessibleTitle() const override;
  void addAccessibleState(QAccessible::State& state) const override;
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { flip(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void flip();

  QString label_;
  WeBinding<bool> isOn_;
  QVariantAnimation slide_;
};

}  // namespace tolv::app
