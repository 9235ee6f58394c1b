#pragma once

#include <cstdint>
#include <functional>

#include <QVariantAnimation>
#include <QWidget>

#include "TolvType/Kit/kit_accessibility.h"
#include "TolvType/Kit/slider_model.h"
#include "TolvType/Kit/we_binding.h"

namespace tolv::app {

// The kit's horizontal slider for integer settings, step 1: a thin track
// with an accent fill, optional step dots and a round white thumb. A press
// anywhere on it, and every drag movement, sets the value under the pointer
// and focuses it; while focused the arrow keys step it. Right to left it
// mirrors itself. It writes its binding only with a value in the range that
// differs from the current one. Announced as a slider named by `label` (the
// row's title when empty) whose value is spoken through `valueText`.
class WeSlider final : public QWidget, public KitAccessible {
 public:
  using ValueText = std::function<QString(std::int64_t)>;

  WeSlider(WeBinding<std::int64_t> value, std::int64_t lower, std::int64_t upper, QString label = {},
           bool showsTicks = false, ValueText valueText = {}, QWidget* parent = nullptr);

  QSize sizeHint() const override;
  SliderModel model() const;
  bool isDragging() const { return dragging_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Slider; }
  QString accessibleTitle() const override;
  QString accessibleValueText() const override;
  std::optional<Range> accessibleRange() const override;
  double accessibleCurrentValue() const override { return static_cast<double>(value_.get()); }
  void setAccessibleCurrentValue(double value) override;

 protected:
  void paintEvent(QPaintEvent* event) override;
  void mousePressEvent(QMouseEvent* event) override;
  void mouseMoveEvent(QMouseEvent* event) override;
  void mouseReleaseEvent(QMouseEvent* event) override;
  void keyPressEvent(QKeyEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // The one writer of the binding.
  void set(std::int64_t candidate);
  void setDragging(bool dragging);

  WeBinding<std::int64_t> value_;
  std::int64_t lower_;
  std::int64_t upper_;
  QString label_;
  bool showsTicks_;
  ValueText valueText_;
  bool dragging_ = false;
  // 0 resting, 1 pressed: the thumb's scale and shadow.
  QVariantAnimation press_;
};

}  // namespace tolv::app
