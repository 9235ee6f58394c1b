/*
 * Shows a short hint in a floating pill and hides it again after a fixed time. flash() fills the
 * pill, measures it with size(), positions it with frame() and hands the window to
 * HudPresentation, then schedules the hiding; flashLanguage() is a front end that picks text and
 * symbol. The window is built on the first hint and reused. The counter presentation_ numbers the
 * hints, so that callbacks belonging to an older one can tell that they are out of date.
 */
#include "TolvType/Hud/hint_bar.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>

#include <QGuiApplication>
#include <QVBoxLayout>
#include <QWidget>

#include "Platform/Scheduling/qt_scheduler.h"
#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hud/language_hint_pill.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"

namespace tolv::app {
namespace {

using Key = core::SettingsKey;

// A borderless floating window that never activates the program, takes no
// focus and lets the mouse through, on every workspace.
std::unique_ptr<QWidget> makePanel() {
  auto panel = std::make_unique<QWidget>(
      nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus |
                   Qt::WindowTransparentForInput | Qt::NoDropShadowWindowHint);
  panel->setAttribute(Qt::WA_ShowWithoutActivating);
  panel->setAttribute(Qt::WA_TranslucentBackground);
  panel->setAttribute(Qt::WA_TransparentForMouseEvents);
  panel->setFocusPolicy(Qt::NoFocus);
  auto* layout = new QVBoxLayout(panel.get());
  // Without margins the pill fills the window, so the size measured from the pill can serve as the
  // window's size.
  layout->setContentsMargins(0, 0, 0, 0);
  return panel;
}

}  // namespace

HintBar& HintBar::shared() {
  // Created on the first call and never deleted, so its destructor does not run at program exit.
  // The shared settings are dereferenced here and must exist by then.
  static auto* bar = new HintBar(*core::ImeSettings::shared(),
                                 {CandidatePanel::systemEnvironment(), {&platform::QtScheduler::main()}});
  return *bar;
}

HintBar::HintBar(core::ImeSettings& settings, Environment environment)
    : settings_(settings), environment_(std::move(environment)) {}

HintBar::~HintBar() {
  *alive_ = false;
  if (hideTask_) environment_.presentation.clock->cancel(*hideTask_);
}

QWidget* HintBar::panel() const { return panel_.get(); }

void HintBar::flashLanguage(core::Language language, std::optional<QRectF> anchor) {
  // The setting silences language hints only; a direct call of flash() is shown regardless.
  if (!settings_.get(Key::switchHud)) return;
  if (language == core::Language::latin) {
    flash(core::L10n::t("hud.latin"), KitSymbol("keyboard"), anchor);
  } else {
    flash(core::displayName(language), KitSymbol("globe"), anchor);
  }
}

void HintBar::flash(const std::string& text, std::optional<KitSymbol> symbol, std::optional<QRectF> anchor) {
  // If hint 1 is followed by hint 2 before it is hidden, a callback that captured 1 finds 2 here
  // and does nothing.
  const std::uint64_t generation = ++presentation_;
  if (!panel_) {
    panel_ = makePanel();
    // The panel is the pill's Qt parent and deletes it; pill_ is only a plain pointer to it.
    pill_ = new LanguageHintPill(panel_.get());
    pill_->reduceTransparency = environment_.reduceTransparency;
    panel_->layout()->addWidget(pill_);
  }
  // The text has to be set before measuring, since the window's width and height come from the
  // pill's content.
  pill_->setHint(text, symbol);
  const QSizeF measured = size(*pill_);
  // Read for every hint, so a changed appearance setting takes effect with the next one although
  // the window is reused.
  panel_->setPalette(ZaRI::appearancePalette(settings_.get(Key::appearance)));
  // The interface's direction (a right-to-left interface language mirrors
  // the pill) follows the application's.
  panel_->setLayoutDirection(QGuiApplication::layoutDirection());
  HudPresentation::show(*panel_, frame(measured, anchor), environment_.presentation);

  auto& clock = *environment_.presentation.clock;
  // Dropping the previous timer gives the new hint its full display time.
  if (hideTask_) clock.cancel(*hideTask_);
  hideTask_ = clock.postAfter(std::chrono::milliseconds(kDisplayMs),
                              [this, alive = std::weak_ptr<bool>(alive_), generation] {
                                const auto living = alive.lock();
                                if (!living || !*living || presentation_ != generation) return;
                                // This task has now run, so its id is forgotten and neither the
                                // next flash() nor the destructor cancels it.
                                hideTask_.reset();
                                HudPresentation::hide(
                                    *panel_,
                                    [this, alive, generation] {
                                      // Lets the hiding check that its hint is still the current
                                      // one; it turns false as soon as another flash() begins or
                                      // this object is destroyed.
                                      const auto still = alive.lock();
                                      return still && *still && presentation_ == generation;
                                    },
                                    environment_.presentation);
                              });
}

QSizeF HintBar::size(const LanguageHintPill& pill) {
  // Rounded up before clamping so that the text is not cut: 83.2 becomes 84 when that lies within
  // the limits. The height has no limits.
  const qreal width = std::clamp<qreal>(std::ceil(pill.fittingWidth()), kMinimumWidth, kMaximumWidth);
  return {width, pill.fittingHeight()};
}

QRect HintBar::frame(QSizeF size, std::optional<QRectF> anchor) const {
  const auto screens = environment_.screens.screens();
  QPointF origin;
  // An all-zero rectangle counts as no anchor. A caret of width 0 and height 20 is usable, and so
  // is an empty rectangle away from the origin.
  const bool usable =
      anchor && (anchor->width() > 0 || anchor->height() > 0 || anchor->x() != 0 || anchor->y() != 0);
  if (usable) {
    origin = CandidatePanel::place(size, *anchor, CandidatePanel::screen(anchor->topLeft(), screens));
  } else {
    const QRectF visible = CandidatePanel::screen(environment_.screens.mouseLocation(), screens).visibleFrame;
    // The bottom edge lies 18 % of the height above the bottom; y grows down.
    origin = {visible.center().x() - size.width() / 2,
              visible.bottom() - kBottomFraction * visible.height() - size.height()};
  }
  // The position is rounded to the nearest pixel but the size upwards, so a height of 36.5 gets 37
  // pixels and nothing is clipped.
  return QRect(static_cast<int>(std::lround(origin.x())), static_cast<int>(std::lround(origin.y())),
               static_cast<int>(std::ceil(size.width())), static_cast<int>(std::ceil(size.height())));
}

}  // namespace tolv::app
