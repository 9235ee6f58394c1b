#pragma once

#include <cstdint>

#include <QAbstractButton>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/quantity_rules.h"
#include "TolvType/Kit/we_binding.h"
#include "TolvType/Kit/we_field_chrome.h"

class QLineEdit;

namespace tolv::app {

// One of the quantity control's two 30 × 30 step buttons, a minus or a plus
// sign in the surrounding text colour.
class QuantityStepButton final : public QAbstractButton, public KitAccessible {
 public:
  QuantityStepButton(int step, QString title, QWidget* parent = nullptr);

  int step() const { return step_; }
  QSize sizeHint() const override { return {30, 30}; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return title_; }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  int step_;
  QString title_;
};

// A stepper for a whole number in a closed range: minus, an editable number
// field and plus in one field chrome, 120 × 30. A button at the bound it
// moves toward is disabled; each click steps once, clamped. The field takes a
// typed whole number within the range when Return is pressed or focus leaves
// it (anything else leaves the value), and Return then clamps the value into
// the range. Announced as a group named by `label`.
class WeQuantityControl final : public WeFieldChrome, public KitAccessible {
 public:
  WeQuantityControl(WeBinding<std::int64_t> value, QuantityRange range, QString label,
                    QWidget* parent = nullptr);

  QuantityStepButton* minusButton() const { return minus_; }
  QuantityStepButton* plusButton() const { return plus_; }
  QLineEdit* numberField() const { return field_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Grouping; }
  QString accessibleTitle() const override { return label_; }

 protected:
  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void refresh();
  void takeTypedValue();
  void submit();
  void write(std::int64_t value);

  WeBinding<std::int64_t> value_;
  QuantityRange range_;
  QString label_;
  QuantityStepButton* minus_;
  QLineEdit* field_;
  QuantityStepButton* plus_;
};

}  // namespace tolv::app
