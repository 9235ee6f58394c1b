#pragma once

#include <QWidget>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

// A flat swatch of one skin's colours in the view's appearance: the skin's
// background running diagonally through a faint wash of its highlight, under
// a hairline of that highlight with 12-point corners. The wash fills the
// whole view; a caller that wants round corners clips it. Decoration only:
// it takes no clicks and is hidden from assistive technologies.
class CandidatePreviewCanvas final : public QWidget, public KitAccessible {
 public:
  explicit CandidatePreviewCanvas(core::CandidateSkin skin, QWidget* parent = nullptr);

  core::CandidateSkin skin() const { return skin_; }

  QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
  QString accessibleTitle() const override { return {}; }
  bool isAccessibleHidden() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  core::CandidateSkin skin_;
};

}  // namespace tolv::app
