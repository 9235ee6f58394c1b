#pragma once

#include <optional>

#include <QAccessible>
#include <QString>

namespace tolv::app {

// What a control of the kit tells assistive technologies about itself. A
// widget of the kit derives from it; the kit's accessibility factory (made
// available by `installKitAccessibility`) answers for every such widget.
class KitAccessible {
 public:
  // The numbers of a control that has a value in a range (slider, progress).
  struct Range {
    double minimum = 0;
    double maximum = 0;
    double step = 0;
  };

  virtual ~KitAccessible() = default;

  virtual QAccessible::Role accessibleRole() const = 0;
  virtual QString accessibleTitle() const = 0;
  virtual QString accessibleValueText() const { return {}; }
  // Adds the control's own flags (checked, selected, busy, ...).
  virtual void addAccessibleState(QAccessible::State& state) const { (void)state; }
  // A hidden control is invisible to assistive technologies.
  virtual bool isAccessibleHidden() const { return false; }
  // Whether the control's child widgets are left out of its element.
  virtual bool ignoresAccessibleChildren() const { return false; }
  virtual std::optional<Range> accessibleRange() const { return std::nullopt; }
  virtual double accessibleCurrentValue() const { return 0; }
  virtual void setAccessibleCurrentValue(double value) { (void)value; }
  // The press or toggle action; none when the control has no action.
  virtual bool hasAccessibleAction() const { return false; }
  virtual void performAccessibleAction() {}
};

// Installs the kit's accessibility factory once; every control calls it when
// it is made.
void installKitAccessibility();

}  // namespace tolv::app
