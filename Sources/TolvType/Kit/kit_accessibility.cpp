/*
 * Connects the kit's controls to Qt's accessibility system. A factory, installed once per process,
 * is offered objects by Qt and wraps those that are also a `KitAccessible`. The wrapper keeps no
 * copy of title, value or state: each query goes to the control when asked, and what the control
 * does not cover falls back to `QAccessibleWidget`.
 */
#include "TolvType/Kit/kit_accessibility.h"

#include <mutex>

#include <QAccessibleValueInterface>
#include <QAccessibleWidget>
#include <QWidget>

namespace tolv::app {
namespace {

class KitAccessibleInterface final : public QAccessibleWidget, public QAccessibleValueInterface {
 public:
  KitAccessibleInterface(QWidget* widget, KitAccessible& control)
      : QAccessibleWidget(widget, control.accessibleRole()), control_(control) {}

  // Asked of the control again on each call, so a role that changes after construction is still
  // reported correctly.
  QAccessible::Role role() const override { return control_.accessibleRole(); }

  QString text(QAccessible::Text kind) const override {
    switch (kind) {
      case QAccessible::Name:
        return control_.accessibleTitle();
      case QAccessible::Value:
        return control_.accessibleValueText();
      default:
        return QAccessibleWidget::text(kind);
    }
  }

  // Starts from Qt's own flags for the widget; the control adds to them, and hiding comes last so
  // that the control's flags cannot undo it.
  QAccessible::State state() const override {
    QAccessible::State state = QAccessibleWidget::state();
    control_.addAccessibleState(state);
    if (control_.isAccessibleHidden()) state.invisible = true;
    return state;
  }

  int childCount() const override {
    return control_.ignoresAccessibleChildren() ? 0 : QAccessibleWidget::childCount();
  }
  QAccessibleInterface* child(int index) const override {
    return control_.ignoresAccessibleChildren() ? nullptr : QAccessibleWidget::child(index);
  }

  // The value interface is offered only while the control has a range, and the minimum, maximum
  // and step methods dereference the range relying on that. The cast matters because the result is
  // a `void*`: it must point at the value base, not at the start of the object.
  void* interface_cast(QAccessible::InterfaceType type) override {
    if (type == QAccessible::ValueInterface && control_.accessibleRange())
      return static_cast<QAccessibleValueInterface*>(this);
    return QAccessibleWidget::interface_cast(type);
  }

  // A check box announces a toggle and other controls a press, but `doAction` takes either name
  // for the same action.
  QStringList actionNames() const override {
    if (!control_.hasAccessibleAction()) return QAccessibleWidget::actionNames();
    const bool toggles = control_.accessibleRole() == QAccessible::CheckBox;
    return {toggles ? toggleAction() : pressAction()};
  }
  void doAction(const QString& name) override {
    if (control_.hasAccessibleAction() && (name == pressAction() || name == toggleAction())) {
      control_.performAccessibleAction();
      return;
    }
    QAccessibleWidget::doAction(name);
  }

  QVariant currentValue() const override { return control_.accessibleCurrentValue(); }
  void setCurrentValue(const QVariant& value) override {
    control_.setAccessibleCurrentValue(value.toDouble());
  }
  QVariant maximumValue() const override { return control_.accessibleRange()->maximum; }
  QVariant minimumValue() const override { return control_.accessibleRange()->minimum; }
  QVariant minimumStepSize() const override { return control_.accessibleRange()->step; }

 private:
  KitAccessible& control_;
};

// Returning null lets Qt go on to its other factories, so ordinary widgets keep their standard
// interface.
QAccessibleInterface* kitFactory(const QString&, QObject* object) {
  if (object == nullptr || !object->isWidgetType()) return nullptr;
  // `KitAccessible` is not a `QObject`, so only a run-time cast across the bases can find it.
  auto* control = dynamic_cast<KitAccessible*>(object);
  if (control == nullptr) return nullptr;
  return new KitAccessibleInterface(static_cast<QWidget*>(object), *control);
}

}  // namespace

void installKitAccessibility() {
  static std::once_flag once;
  std::call_once(once, [] { QAccessible::installFactory(kitFactory); });
}

}  // namespace tolv::app
