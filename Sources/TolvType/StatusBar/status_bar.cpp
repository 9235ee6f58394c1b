/*
 * Decides when the status bar is shown, expanded, moved and hidden. Activation and input-source
 * changes lead to show() or hideNow(); pointer, focus, dragging and recording set flags in
 * interaction_, and the bar collapses only once none of them is left. Hiding, collapsing and drag
 * polling are deferred steps whose task ids double as "pending" marks: a step resets its id when
 * it runs, and cancel() clears it otherwise. Labels and layout are derived from currentState()
 * each time instead of being cached.
 */
#include "TolvType/StatusBar/status_bar.h"

#include <utility>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/Kit/floating_windows.h"
#include "TolvType/StatusBar/status_bar_geometry.h"
#include "TolvType/StatusBar/status_bar_views.h"

namespace tolv::app {

using core::SettingsKey;

StatusBar& StatusBar::shared() {
  // Never released: its window must not outlive the application object at exit.
  static auto* bar = new StatusBar(Environment::standard());
  return *bar;
}

// selectedInputSourceID is declared before env_, so it is copied out before the environment is
// moved from. The handlers capture only the weak life token, never the bar itself.
StatusBar::StatusBar(Environment environment)
    : selectedInputSourceID(environment.selectedInputSourceID),
      env_(std::move(environment)),
      life_(std::make_shared<StatusBar*>(this)) {
  const std::weak_ptr<StatusBar*> life = life_;
  if (env_.observeInputSource) {
    inputSourceObserver_ = env_.observeInputSource([life] {
      if (auto bar = life.lock(); bar && *bar) (*bar)->refreshInputSource();
    });
  }
  if (env_.observeScreens) {
    screenObserver_ = env_.observeScreens([life] {
      if (auto bar = life.lock(); bar && *bar) (*bar)->screenConfigurationChanged();
    });
  }
}

// The pointer inside the token is nulled first: life_ still exists while this body runs, so a
// callback arriving now could lock it, and the null tells it that the bar is gone.
StatusBar::~StatusBar() {
  *life_ = nullptr;
  if (inputSourceObserver_) inputSourceObserver_();
  if (screenObserver_) screenObserver_();
  if (settingsObserver_) env_.settings->notificationCenter().removeObserver(*settingsObserver_);
  for (auto* work : {&hideWork_, &collapseWork_, &dragWork_, &layoutAnimation_}) cancel(*work);
}

platform::Scheduler::TaskId StatusBar::later(std::chrono::milliseconds delay,
                                             std::function<void(StatusBar&)> step) {
  const std::weak_ptr<StatusBar*> life = life_;
  // The step is dropped silently if the bar has gone by the time the delay ends.
  return env_.mainQueue->postAfter(delay, [life, step = std::move(step)] {
    if (auto bar = life.lock(); bar && *bar) step(**bar);
  });
}

// Clears the id as well as the task, since scheduleCollapse() takes a set id to mean that a
// collapse is already on its way.
void StatusBar::cancel(std::optional<platform::Scheduler::TaskId>& work) {
  if (work) env_.mainQueue->cancel(*work);
  work.reset();
}

bool StatusBar::isVisible() const { return panel_ != nullptr && panel_->isVisible(); }

StatusBar::State StatusBar::currentState() const {
  return {env_.settings->inputLanguage(), env_.latinModeOn && env_.latinModeOn(),
          env_.settings->get(SettingsKey::zhPunctChinese)};
}

// The finishing phase and a session owned by a gesture count as recording too, so the bar stays
// expanded until voice input is completely over.
bool StatusBar::voiceRecording() const {
  if (!env_.voice) return false;
  const VoiceState voice = env_.voice();
  return voice.ownsSession || voice.phase == VoiceModel::Phase::recording ||
         voice.phase == VoiceModel::Phase::finishing;
}

QRectF StatusBar::workArea(const QRectF& rect) const {
  const auto screens = env_.screens.screens();
  return StatusBarGeometry::workArea(rect, screens, env_.screens.mouseLocation());
}

// --- Showing and hiding.

void StatusBar::setActive(bool active) {
  isActive_ = active;
  cancel(hideWork_);
  if (active) {
    if (env_.settings->get(SettingsKey::statusBar)) {
      show();
    } else {
      hideNow();
    }
    return;
  }
  // Moving to another field deactivates and activates again at once: only a
  // deactivation that lasts hides the bar, and only when another input
  // source took over.
  hideWork_ = later(kHideRecheckDelay, [](StatusBar& bar) {
    bar.hideWork_.reset();
    if (!bar.isActive_) bar.refreshInputSource();
  });
}

void StatusBar::refreshInputSource() {
  cancel(hideWork_);
  const auto id = selectedInputSourceID ? selectedInputSourceID() : std::nullopt;
  // An unknown source compares unequal and hides the bar. The assignment also overrides
  // setActive(): if this input method is still selected after a deactivation, the bar counts as
  // active again and stays.
  isActive_ = id == kInputSourceID;
  if (isActive_ && env_.settings->get(SettingsKey::statusBar)) {
    show();
  } else {
    hideNow();
  }
}

void StatusBar::show() {
  if (!floatingWindowsMayShow()) return;
  if (panel_ == nullptr) build();
  // Building can fail; the bar then stays absent, and the next show() tries again.
  if (panel_ == nullptr) return;
  interaction_.recording = voiceRecording();
  const bool wasVisible = panel_->isVisible();
  // Only a bar that was hidden starts afresh, compact unless voice input is recording. One already
  // on screen keeps its form.
  if (!wasVisible) expanded_ = interaction_.recording;
  applyAppearance();
  // Labels come before any measuring, because the compact size depends on the mode button's title.
  relabel(currentState());
  plainRelayout();
  // A visible bar keeps its place; the rest positions one that is about to appear.
  if (wasVisible) return;

  const QSizeF compact = compactSize();
  const auto screens = env_.screens.screens();
  const auto saved = env_.settings->statusBarOrigin();
  const QPointF origin = StatusBarGeometry::resolvedOrigin(
      compact, saved ? std::optional<QPointF>(QPointF(saved->x, saved->y)) : std::nullopt, screens,
      env_.screens.mouseLocation());
  const QRectF compactRect(origin, compact);
  const QRectF area = workArea(compactRect);
  // The half of the work area that holds the compact bar decides which edge stays fixed, so that
  // expanding grows toward the middle.
  anchorsRight_ = compactRect.center().x() > area.center().x();
  const QSizeF size = panel_->size();
  // With a compact bar from 1700 to 1800 in an area centred on 960, the right edge is fixed, and a
  // panel 400 wide starts at 1400. The bottom edges coincide in either form.
  const qreal x = anchorsRight_ ? compactRect.right() - size.width() : compactRect.left();
  const QPointF placed = StatusBarGeometry::clamped({x, compactRect.bottom() - size.height()}, size, area);
  panel_->setGeometry(QRectF(placed, size).toRect());
  // Laid out again because the first pass ran before the side and the place were known.
  plainRelayout();
  panel_->show();
}

void StatusBar::hideNow() {
  if (!isVisible()) return;
  cancel(collapseWork_);
  // A drag still in progress is abandoned: the bar neither snaps nor saves its position.
  cancel(dragWork_);
  cancel(layoutAnimation_);
  isLayingOut_ = false;
  interaction_ = {};
  expanded_ = false;
  if (env_.dropdown != nullptr) {
    const auto& anchor = env_.dropdown->anchor();
    // The presenter's menu is dismissed only when it hangs from this bar's mode button; a menu
    // anchored elsewhere stays open.
    if (anchor && anchor->view == modeButton_) env_.dropdown->dismiss(false);
  }
  panel_->hide();
}

void StatusBar::refresh() {
  if (!isVisible()) return;
  interaction_.recording = voiceRecording();
  // Set directly instead of through setExpanded(), since the labels and layout are redone just
  // below anyway.
  if (interaction_.recording) expanded_ = true;
  relabel(currentState());
  plainRelayout();
  if (!interaction_.recording) scheduleCollapse();
}

void StatusBar::settingsChanged() {
  if (!env_.settings->get(SettingsKey::statusBar)) {
    hideNow();
    return;
  }
  if (isActive_ && !isVisible()) show();
  applyAppearance();
  refresh();
}

// --- Expanding and collapsing.

void StatusBar::plainRelayout() { layoutButtons(std::nullopt, false, currentState()); }

// Any pending collapse is cancelled even when the form does not change, so a pointer that returns
// within the delay keeps the bar open.
void StatusBar::setExpanded(bool expanded, bool animated) {
  cancel(collapseWork_);
  if (expanded == expanded_) {
    // An animated request for the form already in effect leaves the layout alone; a plain one
    // still lays the buttons out again.
    if (!animated) plainRelayout();
    return;
  }
  expanded_ = expanded;
  const State state = currentState();
  relabel(state);
  layoutButtons(std::nullopt, animated, state);
}

void StatusBar::scheduleCollapse() {
  // A collapse already pending is not restarted, so repeated calls do not push it back.
  if (!expanded_ || interaction_.any() || collapseWork_) return;
  collapseWork_ = later(kCollapseDelay, [](StatusBar& bar) {
    bar.collapseWork_.reset();
    // Checked again because refresh() can start recording in the meantime without cancelling this
    // step.
    if (!bar.interaction_.any()) bar.setExpanded(false, true);
  });
}

void StatusBar::hoverChanged(bool inside) {
  interaction_.hovering = inside;
  if (inside) {
    setExpanded(true, true);
  } else {
    scheduleCollapse();
  }
}

void StatusBar::focusChanged(bool focused) {
  interaction_.focused = focused;
  if (focused) {
    setExpanded(true, true);
  } else {
    scheduleCollapse();
  }
}

// --- Dragging.

void StatusBar::dragStarted() {
  interaction_.dragging = true;
  // Expanded without animation, so that no resize runs while the pointer is moving the window.
  setExpanded(true, false);
  waitForDragEnd();
}

// Looks for the button's release every 50 ms. Each move of the window restarts the wait, so the
// drag ends at the first check after the last move that finds the button up. Without a
// leftButtonDown hook, that first check ends it.
void StatusBar::waitForDragEnd() {
  cancel(dragWork_);
  dragWork_ = later(kDragPollInterval, [](StatusBar& bar) {
    bar.dragWork_.reset();
    if (bar.panel_ == nullptr) return;
    if (bar.env_.leftButtonDown && bar.env_.leftButtonDown()) {
      bar.waitForDragEnd();
    } else {
      bar.endDrag();
    }
  });
}

void StatusBar::windowDidMove() {
  // Moves the bar makes itself while laying out must not pass for the user's dragging.
  if (!isLayingOut_ && isVisible() && interaction_.dragging) waitForDragEnd();
}

// Needs an existing panel, which the polling step checks. The flag is cleared first, so the moves
// made by snapping do not start the polling again.
void StatusBar::endDrag() {
  interaction_.dragging = false;
  const QRectF frame(panel_->geometry());
  const QRectF area = workArea(frame);
  const QRectF snapped = StatusBarGeometry::snappedFrame(frame, area);
  // The side is taken from the snapped frame, not from where the pointer let go, and is set before
  // the relayout and the saving that use it.
  anchorsRight_ = area.center().x() < snapped.center().x();
  isLayingOut_ = true;
  panel_->setGeometry(snapped.toRect());
  isLayingOut_ = false;
  plainRelayout();
  saveCompactOrigin(area);
  // Snapping may have pulled the bar from under the pointer, so hovering is worked out from the
  // final frame before deciding whether to collapse.
  interaction_.hovering = QRectF(panel_->geometry()).contains(env_.screens.mouseLocation());
  scheduleCollapse();
}

// Stores where the compact form would sit inside the current frame, never the expanded origin. A
// frame from 1400 to 1800 anchored right, with a compact width of 100, saves x as 1700, which
// show() turns back into 1400.
void StatusBar::saveCompactOrigin(const QRectF& area) {
  if (panel_ == nullptr) return;
  const QRectF frame(panel_->geometry());
  const QSizeF compact = compactSize();
  const qreal x = anchorsRight_ ? frame.right() - compact.width() : frame.left();
  const QPointF origin = StatusBarGeometry::clamped({x, frame.bottom() - compact.height()}, compact, area);
  env_.settings->setStatusBarOrigin(core::ImeSettings::Point{origin.x(), origin.y()});
}

// The compact form is placed first, using the side that held until now. Its new position then
// decides the side, and the frame at its current size is derived from it.
void StatusBar::screenConfigurationChanged() {
  if (!isVisible()) return;
  const QRectF frame(panel_->geometry());
  const QSizeF compact = compactSize();
  const QPointF corner(anchorsRight_ ? frame.right() - compact.width() : frame.left(),
                       frame.bottom() - Layout::height());
  const QRectF area = workArea(QRectF(corner, QSizeF(compact.width(), Layout::height())));
  const QRectF compactRect(StatusBarGeometry::clamped(corner, compact, area), compact);
  const bool right = compactRect.center().x() > area.center().x();
  const QSizeF size = panel_->size();
  const QPointF origin = StatusBarGeometry::clamped(
      {right ? compactRect.right() - size.width() : compactRect.left(), compactRect.bottom() - size.height()},
      size, area);
  isLayingOut_ = true;
  panel_->setGeometry(QRectF(origin, size).toRect());
  anchorsRight_ = right;
  plainRelayout();
  saveCompactOrigin(area);
}

// --- Appearance.

bool StatusBar::isDark() const {
  // Reads the palette last given to the panel, not the setting, so it is right only after the
  // palette has been applied.
  return panel_ != nullptr && ZaRI::appearanceOf(panel_->palette()) == ZaRI::Appearance::darkAqua;
}

void StatusBar::applyAppearance() {
  if (panel_ == nullptr || container_ == nullptr) return;
  // The palette goes first because repaintChrome() asks isDark(), which reads it.
  panel_->setPalette(ZaRI::appearancePalette(env_.settings->get(SettingsKey::appearance)));
  backdrop_ = env_.settings->get(SettingsKey::backdrop);
  repaintChrome();
}

void StatusBar::repaintChrome() {
  if (container_ == nullptr) return;
  paintChrome(*container_, tintView_, isDark(), env_.settings->get(SettingsKey::appTheme), backdrop_);
}

// --- Button actions.

void StatusBar::togglePunct() {
  const auto& actions = env_.actions;
  // The live controller gets the first chance. Only when there is none, or it reports false, does
  // the bar flip the setting and flash the hint itself.
  if (!(actions.controllerTogglesPunctuation && actions.controllerTogglesPunctuation())) {
    // This is the new value: with Chinese punctuation on, it becomes false, and the hint shown is
    // "hint.zhpunct.en".
    const bool chinese = !env_.settings->get(SettingsKey::zhPunctChinese);
    env_.settings->set(SettingsKey::zhPunctChinese, chinese);
    if (actions.flashHint) actions.flashHint(core::L10n::t(chinese ? "hint.zhpunct.zh" : "hint.zhpunct.en"));
  }
  // Needed on both paths, so that the button shows the new state whoever changed it.
  refresh();
}

// Like the actions below, it does nothing when its hook is empty.
void StatusBar::openEmoji() {
  if (env_.actions.toggleEmojiPanel) env_.actions.toggleEmojiPanel();
}

void StatusBar::openPhrases() {
  if (env_.actions.togglePhrasePanel) env_.actions.togglePhrasePanel();
}

void StatusBar::openOcr() {
  if (env_.actions.recognizeScreenRegion) env_.actions.recognizeScreenRegion();
}

void StatusBar::openBatchOcr() {
  if (env_.actions.showBatchOcr) env_.actions.showBatchOcr();
}

void StatusBar::openTranslate() {
  if (env_.actions.toggleTranslateWindow) env_.actions.toggleTranslateWindow();
}

void StatusBar::openVoice() {
  if (env_.actions.toggleVoice) env_.actions.toggleVoice();
}

void StatusBar::openSettings() {
  if (env_.actions.showSettings) env_.actions.showSettings(SettingsTab::input);
}

}  // namespace tolv::app
