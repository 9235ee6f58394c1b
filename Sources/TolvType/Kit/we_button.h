#pragma once

#include <QAbstractButton>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

// The standard (secondary) button look: a card-coloured rounded rectangle
// with a thin border, drawn at 60 % opacity while pressed; compact for tight
// places.
struct WeButtonStyle {
  bool compact = false;
};

// The accent-filled look of a page's or sheet's main action.
struct WePrimaryButtonStyle {};

// A button with a text label in one of the kit's two looks. A disabled
// button gets no look of its own.
class WeButton final : public QAbstractButton, public KitAccessible {
 public:
  WeButton(const QString& text, WeButtonStyle style, QWidget* parent = nullptr);
  WeButton(const QString& text, WePrimaryButtonStyle style, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  bool isPrimary() const { return primary_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Button; }
  QString accessibleTitle() const override { return text(); }
  bool hasAccessibleAction() const override { return true; }
  void performAccessibleAction() override { click(); }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  WeButton(const QString& text, bool primary, bool compact, QWidget* parent);

  bool primary_;
  QMarginsF padding_;
};

}  // namespace tolv::app
