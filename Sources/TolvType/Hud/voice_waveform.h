#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <vector>

#include <QRectF>
#include <QWidget>

#include "Platform/Scheduling/scheduler.h"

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
  ~VoiceWaveform() override;

  // New levels glide from the shown ones over 0.1 s, easing out, on
  // `clock` (the main queue) when one is set and the number of bars stays;
  // otherwise they show at once.
  void setLevels(std::vector<double> levels);
  void setClock(platform::Scheduler* clock) { clock_ = clock; }
  bool showsBars() const;
  // The bars in the view, left to right: (waveformWidth − 12) / 7 wide, 2
  // apart, max(2, waveformHeight × level clamped to 0…1) high (2 for a
  // level that is negative or not a number), centred vertically.
  std::vector<QRectF> bars() const;

  QSize sizeHint() const override;

 protected:
  void paintEvent(QPaintEvent* event) override;

 private:
  void step(std::uint64_t generation);

  std::vector<double> levels_;  // as shown now
  std::vector<double> from_;
  std::vector<double> target_;
  double elapsedMs_ = 0;
  std::uint64_t generation_ = 0;
  platform::Scheduler* clock_ = nullptr;
  std::optional<platform::Scheduler::TaskId> pending_;
  std::optional<bool> reducedMotion_;
  std::function<bool()> systemReducesMotion_;
};

}  // namespace tolv::app
