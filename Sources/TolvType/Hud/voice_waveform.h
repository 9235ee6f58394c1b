#pragma once

#include <functional>
#include <optional>
#include <vector>

#include <QRectF>
#include <QWidget>

namespace tolv::app {

// The level bars of the voice HUD: one capsule per level in the theme's
// accent colour, centred in the style's waveform box; with reduced motion a
// microphone instead. Hidden from accessibility.
class VoiceWaveform final : public QWidget {
 public:
  // `reducedMotion`, when given, overrides the desktop's wish
  // (`systemReducesMotion`).
  VoiceWaveform(
      std::vector<double> levels, std::optional<bool> reducedMotion,
      std::function<bool()> systemReducesMotion = [] { return false; }, QWidget* parent = nullptr);

  void setLevels(std::vector<double> levels);
  bool showsBars() const;
  // The bars in the view, left to right: (waveformWidth − 12) / 7 wide, 2
  // apart, max(2, waveformHeight × level clamped to 0…1) high (2 for a
  // level that is negative or not a number), centred vertically.
  std::vector<QRectF> bars() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  std::vector<double> levels_;
  std::optional<bool> reducedMotion_;
  std::function<bool()> systemReducesMotion_;
};

}  // namespace tolv::app
