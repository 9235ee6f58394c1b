/*
 * Keeps a row of levels and paints them as capsules, or a microphone when motion is reduced.
 * setLevels either takes new levels at once or records a start and a target, from which step
 * computes the shown levels frame by frame on the clock. Painting reads just the shown levels, so
 * it needs to know nothing of a running glide. A generation number and the pending task's id keep
 * an older glide from touching newer levels.
 */
#include "TolvType/Hud/voice_waveform.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QEasingCurve>
#include <QPainter>
#include <QPointer>

#include "TolvCore/Catalogs/hud_style.h"
#include "TolvType/Hud/hud_presentation.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_symbols.h"

namespace tolv::app {
namespace {

constexpr qreal kBarGap = 2;
constexpr qreal kMinimumBar = 2;
constexpr double kLevelGlideMs = 100;

}  // namespace

VoiceWaveform::VoiceWaveform(std::vector<double> levels, std::optional<bool> reducedMotion,
                             std::function<bool()> systemReducesMotion, QWidget* parent)
    : QWidget(parent),
      levels_(std::move(levels)),
      reducedMotion_(reducedMotion),
      systemReducesMotion_(std::move(systemReducesMotion)) {
  setAttribute(Qt::WA_TranslucentBackground);
}

void VoiceWaveform::setLevels(std::vector<double> levels) {
  ++generation_;
  if (pending_) clock_->cancel(*std::exchange(pending_, std::nullopt));
  // A glide pairs old and new levels by index, so it needs equal counts; step relies on this when
  // it indexes both lists by the number of shown levels.
  if (clock_ == nullptr || levels.size() != levels_.size()) {
    levels_ = std::move(levels);
    update();
    return;
  }
  // Levels outside 0…1 (or not numbers) glide as the bar they draw.
  const auto drawn = [](double level) { return std::isnan(level) ? 0.0 : std::clamp(level, 0.0, 1.0); };
  from_.clear();
  target_.clear();
  for (std::size_t i = 0; i < levels.size(); ++i) {
    // Starts from what is shown now, so new levels that arrive during a glide continue from the
    // halfway values without a jump.
    from_.push_back(drawn(levels_[i]));
    target_.push_back(drawn(levels[i]));
  }
  elapsedMs_ = 0;
  step(generation_);
}

void VoiceWaveform::step(std::uint64_t generation) {
  if (generation != generation_) return;
  // Frames fall at 0, 16, 32 and so on up to 112 ms, where progress is capped at 1. At 48 ms the
  // eased value is 1 − 0.52² = 0.73, so a bar going from 0 to 1 stands at 0.73.
  const double progress = std::min(1.0, elapsedMs_ / kLevelGlideMs);
  const double eased = QEasingCurve(QEasingCurve::OutQuad).valueForProgress(progress);
  for (std::size_t i = 0; i < levels_.size(); ++i) levels_[i] = from_[i] + (target_[i] - from_[i]) * eased;
  update();
  if (progress >= 1) {
    pending_.reset();
    return;
  }
  elapsedMs_ += HudPresentation::kFrameMs;
  QPointer<VoiceWaveform> self(this);
  pending_ = clock_->postAfter(std::chrono::milliseconds(HudPresentation::kFrameMs), [self, generation] {
    if (self) self->step(generation);
  });
}

VoiceWaveform::~VoiceWaveform() {
  // The clock must still exist here if a frame is pending.
  if (pending_) clock_->cancel(*pending_);
}

bool VoiceWaveform::showsBars() const {
  // value_or evaluates its argument first, so the system's wish is asked for even when the
  // override decides. An empty function counts as no wish.
  return !reducedMotion_.value_or(systemReducesMotion_ && systemReducesMotion_());
}

std::vector<QRectF> VoiceWaveform::bars() const {
  const auto& recording = core::HudStyle::shared().recording;
  // Seven bars and six gaps fill the width exactly.
  const qreal barWidth = (recording.waveformWidth - 12) / 7;
  // The count is raised to at least 1 before subtracting, because it is unsigned and 0 − 1 would
  // wrap to a huge number of gaps. With other than seven levels the bars keep their width and the
  // row is centred, wider or narrower than the waveform box.
  const qreal total = static_cast<qreal>(levels_.size()) * barWidth +
                      static_cast<qreal>(std::max<std::size_t>(levels_.size(), 1) - 1) * kBarGap;
  qreal left = (width() - total) / 2;
  std::vector<QRectF> rects;
  for (const double level : levels_) {
    // clamp passes a NaN through unchanged, hence the separate test.
    const double clamped = std::isnan(level) ? 0 : std::clamp(level, 0.0, 1.0);
    const qreal height = std::max(kMinimumBar, recording.waveformHeight * clamped);
    rects.emplace_back(left, (this->height() - height) / 2, barWidth, height);
    left += barWidth + kBarGap;
  }
  return rects;
}

QSize VoiceWaveform::sizeHint() const {
  const auto& recording = core::HudStyle::shared().recording;
  return {static_cast<int>(std::ceil(recording.waveformWidth)),
          static_cast<int>(std::ceil(recording.waveformHeight))};
}

void VoiceWaveform::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const QColor accent = resolved(kitPalette().accent, *this);
  if (!showsBars()) {
    const qreal side = core::HudStyle::shared().typography.size;
    paintKitSymbol(painter, "mic.fill", QRectF((width() - side) / 2, (height() - side) / 2, side, side),
                   accent);
    return;
  }
  painter.setPen(Qt::NoPen);
  painter.setBrush(accent);
  for (const auto& bar : bars()) {
    // Half the shorter side gives full round ends, and a bar lower than it is wide gets a radius
    // that still fits its height.
    const qreal radius = std::min(bar.width(), bar.height()) / 2;
    painter.drawRoundedRect(bar, radius, radius);
  }
}

}  // namespace tolv::app
