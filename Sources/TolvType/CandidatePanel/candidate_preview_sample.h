#pragma once

#include <QRectF>
#include <QSizeF>
#include <QWidget>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvType/Kit/kit_accessibility.h"

namespace tolv::app {

class CandidateChromeView;
class CandidateContentView;

// The thumbnail of a skin chip: the candidate window's own bar (`sample`)
// on its own surface (`chrome`) showing two Chinese candidates in one skin.
// The bar keeps the factory metrics whatever the user's font size, padding
// and corner radius, so every skin's sample has the same natural size. It is
// drawn at that size and scaled down uniformly to fit the view, centred;
// never enlarged. It recolours itself when the view's light or dark
// appearance changes. Decoration only: it takes no clicks and is hidden from
// assistive technologies.
class CandidateSkinSample final : public QWidget, public KitAccessible {
 public:
  // The widest the two candidates are laid out in, in points.
  static constexpr double kMaxWidth = 220;

  explicit CandidateSkinSample(core::CandidateSkin skin, QWidget* parent = nullptr);

  core::CandidateSkin skin() const { return skin_; }
  // Shows another skin.
  void setSkin(core::CandidateSkin skin);

  CandidateContentView& sample() const { return *sample_; }
  CandidateChromeView& chrome() const { return *chrome_; }
  // The surface's size at scale 1: the bar's fitting size and the surface's
  // inset on every side.
  QSizeF naturalSize() const { return naturalSize_; }
  // Where the surface is drawn in the view.
  QRectF chromeFrame() const { return fitted(naturalSize_, QSizeF(size())); }
  // The largest factor up to 1 that fits `natural` in `bounds`; a natural
  // side of at most 1 point counts as 1.
  static double fittingScale(QSizeF natural, QSizeF bounds);
  // `natural` scaled by that factor, centred in `bounds`.
  static QRectF fitted(QSizeF natural, QSizeF bounds);

  QAccessible::Role accessibleRole() const override { return QAccessible::Graphic; }
  QString accessibleTitle() const override { return {}; }
  bool isAccessibleHidden() const override { return true; }

 protected:
  void paintEvent(QPaintEvent* event) override;
  void changeEvent(QEvent* event) override;

 private:
  // Takes the skin, measures the bar again and recolours the surface for
  // the view's appearance.
  void refresh();

  CandidateContentView* sample_;
  CandidateChromeView* chrome_;
  QSizeF naturalSize_;
  core::CandidateSkin skin_ = core::CandidateSkin::paper;
};

}  // namespace tolv::app
