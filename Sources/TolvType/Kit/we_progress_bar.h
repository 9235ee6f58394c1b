#pragma once

#include <cstdint>

#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

// A thin determinate bar, 4 points high and as wide as it is given, showing
// `value` out of `total`: a track, and from the leading edge an accent fill
// at least 4 points wide whenever anything is done. No animation and no
// indeterminate mode. Announced as a progress indicator named by `label`.
class WeProgressBar final : public QWidget, public KitAccessible {
 public:
  WeProgressBar(std::int64_t value, std::int64_t total, QString label, QWidget* parent = nullptr);

  void setProgress(std::int64_t value, std::int64_t total);
  // The fill's width in a bar `width` wide; 0 for none.
  qreal fillWidth(qreal width) const;
  QSize sizeHint() const override { return {120, 4}; }

  QAccessible::Role accessibleRole() const override { return QAccessible::ProgressBar; }
  QString accessibleTitle() const override { return label_; }
  std::optional<Range> accessibleRange() const override;
  double accessibleCurrentValue() const override;
  QString accessibleValueText() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::int64_t value_;
  std::int64_t total_;
  QString label_;
};

}  // namespace tolv::app
