/*
 * Animates a panel's opacity and position frame by frame on a scheduler. Both show and hide build
 * a target and hand it to a HudAnimation, which lives as a child of the panel, so a later call
 * retargets it instead of running beside it. A frame posts the next one until the duration is used
 * up; then the completion runs, which for hide is what hides the panel.
 */
#include "TolvType/Hud/hud_presentation.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <memory>
#include <utility>

#include <QEasingCurve>
#include <QObject>
#include <QPointer>
#include <QWidget>

#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvType/Kit/floating_windows.h"

namespace tolv::app {
namespace {

// The running animation of a panel, kept on the panel itself so that the
// presentation needs no state of its own; a newer animation replaces it.
class HudAnimation final : public QObject {
 public:
  struct Target {
    double opacity = 1;
    QRect frame;
    double durationMs = 0;
    QEasingCurve::Type easing = QEasingCurve::OutQuad;
    std::function<void()> completion;
  };

  static void start(QWidget& panel, Target target, platform::Scheduler& clock) {
    // Found by name: without a meta-object of its own, a typed lookup would
    // match any child object.
    auto* animation =
        dynamic_cast<HudAnimation*>(panel.findChild<QObject*>(kName, Qt::FindDirectChildrenOnly));
    if (animation == nullptr) animation = new HudAnimation(panel);
    animation->run(std::move(target), clock);
  }

 private:
  static constexpr auto kName = "tolv-hud-animation";

  explicit HudAnimation(QWidget& panel) : QObject(&panel), panel_(&panel) { setObjectName(kName); }

  void run(Target target, platform::Scheduler& clock) {
    if (clock_ != nullptr) clock_->cancel(pending_);
    clock_ = &clock;
    fromOpacity_ = panel_->windowOpacity();
    fromFrame_ = panel_->geometry();
    // Overwriting the target also drops the old completion without running it, so a show during a
    // fade-out keeps the panel from being hidden at the end.
    target_ = std::move(target);
    elapsedMs_ = 0;
    ++generation_;
    step(generation_);
  }

  void step(std::uint64_t generation) {
    if (generation != generation_ || panel_.isNull()) return;
    // With a duration of 40 ms the frames fall at 0, 16, 32 and 48 ms, giving progress 0, 0.4, 0.8
    // and 1. A duration of zero or less finishes in the first frame, inside the call that started
    // it.
    const double progress = target_.durationMs <= 0 ? 1 : std::min(1.0, elapsedMs_ / target_.durationMs);
    const double eased = QEasingCurve(target_.easing).valueForProgress(progress);
    const auto mix = [eased](double from, double to) { return from + (to - from) * eased; };
    panel_->setWindowOpacity(mix(fromOpacity_, target_.opacity));
    // hide passes a default QRect, which is not valid, so the panel fades where it stands.
    // Otherwise the position glides, while the size is the target's from the first frame on.
    if (target_.frame.isValid()) {
      panel_->setGeometry(QRect(static_cast<int>(std::lround(mix(fromFrame_.x(), target_.frame.x()))),
                                static_cast<int>(std::lround(mix(fromFrame_.y(), target_.frame.y()))),
                                target_.frame.width(), target_.frame.height()));
    }
    if (progress >= 1) {
      // The completion is taken out of the target first: if it started another animation, that
      // would overwrite the function while it runs.
      if (auto completion = std::exchange(target_.completion, nullptr)) completion();
      return;
    }
    elapsedMs_ += HudPresentation::kFrameMs;
    QPointer<HudAnimation> self(this);
    pending_ = clock_->postAfter(std::chrono::milliseconds(HudPresentation::kFrameMs), [self, generation] {
      if (self) self->step(generation);
    });
  }

  QPointer<QWidget> panel_;
  platform::Scheduler* clock_ = nullptr;
  platform::Scheduler::TaskId pending_ = 0;
  std::uint64_t generation_ = 0;
  double fromOpacity_ = 0;
  QRect fromFrame_;
  Target target_;
  double elapsedMs_ = 0;
};

}  // namespace

void HudPresentation::show(QWidget& panel, QRect frame, const Environment& environment) {
  if (!floatingWindowsMayShow()) return;
  const auto& motion = core::HudStyle::shared().motion;
  const bool reduceMotion = environment.reduceMotion && environment.reduceMotion();
  if (!panel.isVisible()) {
    // Opacity and place are set before the panel is shown, so that it does not flash up opaque,
    // and before the animation starts, which reads them as its starting point.
    panel.setWindowOpacity(0);
    // Screen coordinates grow downwards: lower is a greater y.
    panel.setGeometry(reduceMotion ? frame
                                   : frame.translated(0, static_cast<int>(std::lround(motion.offset))));
  }
  panel.show();
  panel.raise();
  HudAnimation::start(panel, {1, frame, motion.enterMs, QEasingCurve::OutQuad, nullptr}, *environment.clock);
}

void HudPresentation::hide(QWidget& panel, std::function<bool()> current, const Environment& environment) {
  QPointer<QWidget> target(&panel);
  HudAnimation::start(panel,
                      {0, QRect(), core::HudStyle::shared().motion.exitMs, QEasingCurve::InQuad,
                       [target, current = std::move(current)] {
                         if (target && current()) target->hide();
                       }},
                      *environment.clock);
}

}  // namespace tolv::app
