/*
 * Turns the panel padding, corner radius and font size settings into the measures the candidate
 * view lays out with. The other values are fixed or derived from those three.
 */
#include "TolvType/CandidatePanel/candidate_metrics.h"

#include <cmath>

#include "TolvCore/Settings/ime_settings.h"

namespace tolv::app {

CandidateMetrics CandidateMetrics::from(const core::ImeSettings& settings, std::optional<int> fontSize) {
  using Key = core::ImeSettings::Key;
  const auto padding = static_cast<double>(settings.get(Key::panelPadding));
  const double size = fontSize ? *fontSize : static_cast<double>(settings.candidateFontSize());
  CandidateMetrics metrics;
  metrics.hPadding = padding;
  // Padding 10 gives 4.5, which rounds to 5.
  metrics.vPadding = std::round(padding * 0.45);
  metrics.itemGap = padding + 2;
  metrics.indexGap = 4;
  metrics.cornerRadius = static_cast<double>(settings.get(Key::panelCornerRadius));
  metrics.fontSize = size;
  // Size 27 gives 18 here and a strip length of 540.
  metrics.indexFontSize = 12 * (size / 18);
  metrics.stripGap = 10;
  metrics.stripMaxLength = size / 18 * 360;
  metrics.gridStripsPerBand = 10;
  return metrics;
}

}  // namespace tolv::app
