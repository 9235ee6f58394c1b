#pragma once

#include <optional>

#include <QWidget>

#include "TolvCore/Catalogs/skin_colors.h"

namespace tolv::app {

// The candidate panel's content: the skin's rounded surface over its shadow,
// with the body (the scroll view) inset by the surface's margin and cut to
// the rounded corners.
class CandidateChromeView final : public QWidget {
 public:
  // Takes `body` as its only child.
  explicit CandidateChromeView(QWidget* body, QWidget* parent = nullptr);

  QWidget* body() const { return body_; }
  double radius() const { return radius_; }
  void setRadius(double radius);
  const std::optional<core::SkinColors>& colors() const { return colors_; }
  // Repaints only when the colours change.
  void setColors(const std::optional<core::SkinColors>& colors);

 protected:
  void resizeEvent(QResizeEvent* event) override;
  void paintEvent(QPaintEvent* event) override;

 private:
  void layoutBody();

  QWidget* body_;
  double radius_ = 8;
  std::optional<core::SkinColors> colors_;
};

}  // namespace tolv::app
