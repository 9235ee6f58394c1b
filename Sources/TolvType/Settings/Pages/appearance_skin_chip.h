#pragma once

#include <functional>

#include "TolvCore/Base/candidate_skin.h"
#include "TolvType/Settings/Pages/appearance_choice_parts.h"

namespace tolv::app {

// The chip of a candidate skin: a small candidate bar in the skin, on the
// chip colour or, for a prominent chip, on a swatch of the skin's own
// colours, in a tile with 8-point corners over the skin's name. A prominent tile
// is 66 points high, a regular one 44; both take the full width offered.
// Identified as "candidate-skin-" and the skin's raw value.
class SkinChip final : public ChoiceCard {
 public:
  static constexpr int kHeight = 44;
  static constexpr int kProminentHeight = 66;

  SkinChip(core::CandidateSkin skin, const QString& name, bool selected, bool prominent,
           std::function<void()> action, QWidget* parent = nullptr);

  core::CandidateSkin skin() const { return skin_; }
  bool isProminent() const { return canvas_ != nullptr; }
  QWidget* sample() const { return sample_; }
  // The swatch behind a prominent chip's sample; none for a regular chip.
  QWidget* canvas() const { return canvas_; }

 private:
  core::CandidateSkin skin_;
  QWidget* sample_ = nullptr;
  QWidget* canvas_ = nullptr;
};

}  // namespace tolv::app
