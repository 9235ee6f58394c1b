#pragma once

#include <optional>

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

// The sizes and gaps of the candidate view, in points; the defaults are those
// of the factory settings (padding 10, corner radius 8, font size 18).
struct CandidateMetrics {
  double hPadding = 10;
  double vPadding = 5;
  double itemGap = 12;
  double indexGap = 4;
  double cornerRadius = 8;
  double fontSize = 18;
  double indexFontSize = 12;
  // The gap between vertical Mongolian columns, and their longest natural
  // length before they wrap.
  double stripGap = 10;
  double stripMaxLength = 360;
  // The most vertical Mongolian columns side by side in the expanded view.
  int gridStripsPerBand = 10;

  // The metrics of the panel padding, corner radius and candidate font size
  // in `settings`; `fontSize`, when given, takes the place of the font size
  // setting (the settings page previews other sizes).
  static CandidateMetrics from(const core::ImeSettings& settings, std::optional<int> fontSize);

  bool operator==(const CandidateMetrics&) const = default;
};

}  // namespace tolv::app
