#pragma once

#include <functional>

#include <QColor>
#include <QTimer>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

// An indeterminate activity indicator: a faint ring with an arc of 0.28 of
// it turning clockwise once every 0.9 s, locked to the clock. The caller
// gives its size and colour. One element for assistive technologies, named
// by `label`; hidden from them when `label` is empty.
class WeSpinner final : public QWidget, public KitAccessible {
 public:
  // Seconds since 1 January 2001 UTC.
  using Clock = std::function<double()>;

  WeSpinner(qreal size, QColor color, QString label, QWidget* parent = nullptr);

  // Replaces the clock (tests and renderings freeze it).
  void setClock(Clock clock);
  qreal lineWidth() const;
  double angle() const;
  QSize sizeHint() const override;

  QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }
  QString accessibleTitle() const override { return label_; }
  void addAccessibleState(QAccessible::State& state) const override { state.busy = true; }
  bool isAccessibleHidden() const override { return label_.isEmpty(); }
  bool ignoresAccessibleChildren() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void showEvent(QShowEvent* event) override;
  void hideEvent(QHideEvent* event) override;

 private:
  qreal size_;
  QColor color_;
  QString label_;
  Clock clock_;
  QTimer frames_;
};

}  // namespace tolv::app
