#pragma once

#include <functional>

#include <QStringList>

#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/Settings/Pages/appearance_choice_parts.h"

namespace tolv::app {

struct BackdropManifest;

// The card of a backdrop: a crop of its picture at the catalog's thumbnail
// size and corners, covering the thumbnail around the picture's focus at the
// view's display scale, over the backdrop's name. A backdrop without a
// picture (none) shows a plain rounded tile in the sidebar colour with a
// hairline border. Identified as "backdrop-" and the backdrop's raw value.
class BackdropCard final : public ChoiceCard {
 public:
  BackdropCard(core::Backdrop backdrop, bool selected, std::function<void()> action,
               QWidget* parent = nullptr);

  core::Backdrop backdrop() const { return backdrop_; }
  // Whether the thumbnail shows a picture, as of its last paint.
  bool showsPicture() const;

  // The width every backdrop card is given: the widest of `labels` in the
  // 12-point system font (each rounded up to a whole point) plus 16, and at
  // least the thumbnail width plus the frame's room on both sides.
  static double cardWidth(const QStringList& labels);
  static double cardWidth(const QStringList& labels, const BackdropManifest& manifest);

 private:
  core::Backdrop backdrop_;
};

}  // namespace tolv::app
