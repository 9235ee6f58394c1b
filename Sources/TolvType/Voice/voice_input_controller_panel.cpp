/*
 * Places, shows, resizes and hides the floating voice panel beside the caret of the client that
 * receives the text. The window is built on the first show and then kept, and its view calls back
 * into the controller through a weak hold on life_, so a late callback does nothing once that is
 * gone. showPanel and hidePanelAnimated each raise panelPresentation_, and a hide still pending
 * compares the number it remembered with the current one to tell whether something newer has
 * overtaken it.
 */
#include <algorithm>
#include <cmath>

#include <QLayout>

#include "TolvCore/Catalogs/hud_style.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Controller/imk_client_adapter.h"
#include "TolvType/Hud/hud_presentation.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Voice/held_voice_request.h"
#include "TolvType/Voice/voice_input_controller.h"
#include "TolvType/Voice/voice_panel_view.h"

namespace tolv::app {

void VoiceInputController::showPanel() {
  ++panelPresentation_;
  if (!window_) {
    const auto life = std::weak_ptr<VoiceInputController*>(life_);
    const auto call = [life](void (VoiceInputController::*operation)()) {
      return [life, operation] {
        if (const auto self = life.lock()) ((**self).*operation)();
      };
    };
    VoicePanelView::Callbacks callbacks{
        .onStart = call(&VoiceInputController::panelPushBegan),
        .onStop = call(&VoiceInputController::panelPushEnded),
        .onCancel =
            [life] {
              const auto self = life.lock();
              if (!self) return;
              (*self)->cancelExplicitly();
              // The result of the cancel is ignored, so the close button also dismisses a panel
              // that has no session behind it.
              if ((*self)->window_) (*self)->hidePanelAnimated();
            },
        .onToggle = call(&VoiceInputController::toggleFromButton),
        .onErrorAction = call(&VoiceInputController::handleErrorAction),
    };
    window_ = std::make_unique<VoiceOverlayPanel>();
    window_->onClose = call(&VoiceInputController::windowWillClose);
    auto* view =
        new VoicePanelView(model_, std::move(callbacks), std::nullopt, env_.reduceMotion, window_.get());
    window_->layout()->addWidget(view);
    window_->adjustSize();
    window_->move(panelFrame(window_->size()).topLeft());
  }
  window_->setPalette(ZaRI::appearancePalette(env_.settings->get(core::SettingsKey::appearance)));
  // Comes before the show so that geometry() is already the new frame; during a hold on the
  // panel's own button it changes nothing and the existing frame is shown again.
  resizePanelWhenReleased(false);
  HudPresentation::show(*window_, window_->geometry(), {env_.mainQueue, env_.reduceMotion});
}

QRect VoiceInputController::panelFrame(QSize size) {
  // A running session is placed by its stored target, not by whichever client is active now.
  std::optional<ActiveClient::InputTarget> target =
      (owner_ || asr_) ? inputTarget_ : env_.activeClient->inputTarget();
  const auto adapter = target ? target->adapter() : nullptr;
  if (adapter && target->isCurrent()) {
    if (const auto caret = env_.candidatePanel->caretAnchor(adapter.get())) {
      const auto screens = CandidatePanel::systemEnvironment().screens();
      const auto screen = CandidatePanel::screen(caret->topLeft(), screens);
      return QRect(CandidatePanel::place(QSizeF(size), *caret, screen).toPoint(), size);
    }
  }
  // Without a current target or a caret the panel keeps its position, or takes the origin when no
  // window exists; the requested size applies either way.
  return QRect(window_ ? window_->pos() : QPoint(), size);
}

void VoiceInputController::resizePanelWhenReleased(bool animate) {
  // While the panel's own hold button is held the panel stays put.
  if (!window_ || panelRequest_) return;
  int height = static_cast<int>(std::ceil(core::HudStyle::shared().recording.height));
  if (auto* layout = window_->layout()) {
    // Activating the layout first makes its hint reflect the latest content, which may then exceed
    // the style's height.
    layout->activate();
    height = std::max(height, layout->sizeHint().height());
  }
  const int width = static_cast<int>(VoicePanelView::panelWidth(model_));
  const QRect frame = panelFrame(QSize(width, height));
  if (animate && window_->isVisible() && !env_.reduceMotion()) {
    HudPresentation::show(*window_, frame, {env_.mainQueue, env_.reduceMotion});
  } else {
    window_->setGeometry(frame);
  }
  window_->update();
}

void VoiceInputController::hidePanelAnimated() {
  if (!window_) return;
  // With the counter at 4 this hide remembers 5; a showPanel before it ends makes it 6 and the
  // predicate answers false.
  const std::uint64_t generation = ++panelPresentation_;
  HudPresentation::hide(*window_,
                        [life = std::weak_ptr<VoiceInputController*>(life_), generation] {
                          const auto self = life.lock();
                          return self && (*self)->panelPresentation_ == generation;
                        },
                        {env_.mainQueue, env_.reduceMotion});
}

void VoiceInputController::hidePanelSoon() {
  // Held weakly so that the delayed step does not keep the request alive. If it has expired,
  // lock() gives null, and the extra test of request_ keeps two nulls from passing as the same
  // request.
  const std::weak_ptr<HeldVoiceRequest> remembered = request_;
  const bool hadRequest = request_ != nullptr;
  const std::uint64_t presentation = panelPresentation_;
  later(
      [remembered, hadRequest, presentation](VoiceInputController& self) {
        const bool sameRequest =
            hadRequest ? remembered.lock() == self.request_ && self.request_ : !self.request_;
        if (!sameRequest || self.panelPresentation_ != presentation ||
            self.model_.phase() == VoiceModel::Phase::recording || self.owner_ || self.asr_) {
          return;
        }
        self.hidePanelAnimated();
        self.asr_.reset();
      },
      kHideDelay);
}

}  // namespace tolv::app
