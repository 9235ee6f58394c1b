#pragma once

#include <QAbstractButton>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

// A toggle drawn as the kit's check box: an 18 × 18 rounded box, accent
// with a check mark when on, chip-coloured with a border when off, followed
// 8 points later by the toggle's label when `showsLabel`. The whole box and
// label flip the bound value on a click (no animation). Announced as a
// button named by the label, selected while on.
class WeCheckBox final : public QAbstractButton, public KitAccessible {
 public:
  WeCheckBox(QString label, WeBinding<bool> isOn, bool showsLabel, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  bool isOn() const { return isOn_.get(); }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return label_; }
  void addAccessibleState(QAccessible::State& state) const override { state.selected = isOn(); }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { flip(); }

 protected:
  void paintEvent(QPaintEvent* event) override;
  bool hitButton(const QPoint& pos) const override;

 private:
  void flip();

  QString label_;
  WeBinding<bool> isOn_;
  bool showsLabel_;
};

}  // namespace tolv::app
