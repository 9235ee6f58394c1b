/*
 * Draws the press-and-hold button and decides when a press begins and ends. A left press records a
 * Press with its own id and installs an application-wide filter; the mouse-up reaches release()
 * from that filter or from the widget's own handler, and the first accepted one runs the stop
 * callback. The host pushes its state in through VoiceHoldControl::apply(), where a new generation
 * or a disabled state drops the press without that callback. cancelPress() clears the press and
 * its filter together.
 */
#include "TolvType/Voice/hold_to_talk_control.h"

#include <algorithm>

#include <QApplication>
#include <QEnterEvent>
#include <QFontMetricsF>
#include <QMouseEvent>
#include <QPainter>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/we_hover_tip.h"

namespace tolv::app {
namespace {

constexpr qreal kDisabledOpacity = 0.45;
constexpr qreal kHoverBlend = 0.35;
constexpr qreal kMargins = 24;
constexpr qreal kIconSide = 14;
constexpr qreal kIconGap = 6;
constexpr qreal kLeastLeft = 12;

double seconds(const QMouseEvent& event) { return static_cast<double>(event.timestamp()) / 1000.0; }

bool isLeftRelease(const QEvent& event) {
  return event.type() == QEvent::MouseButtonRelease &&
         static_cast<const QMouseEvent&>(event).button() == Qt::LeftButton;
}

// Mixes each channel, alpha included, in a straight line: 0 gives from, 1 gives to. With
// kHoverBlend at 0.35, a red of 0.8 going to 0.6 becomes 0.8 - 0.2 * 0.35 = 0.73.
QColor blend(const QColor& from, const QColor& to, qreal fraction) {
  return QColor::fromRgbF(from.redF() + (to.redF() - from.redF()) * fraction,
                          from.greenF() + (to.greenF() - from.greenF()) * fraction,
                          from.blueF() + (to.blueF() - from.blueF()) * fraction,
                          from.alphaF() + (to.alphaF() - from.alphaF()) * fraction);
}

QFont labelFont() { return kitSystemFont(13, QFont::DemiBold); }

}  // namespace

// Sees every left mouse-up of the application before its target does and
// passes it on unchanged, so a release outside the control still ends the
// press it was made for.
class NativeVoiceHoldControl::ReleaseMonitor final : public QObject {
 public:
  ReleaseMonitor(NativeVoiceHoldControl& control, std::uint64_t press) : control_(&control), press_(press) {
    qApp->installEventFilter(this);
  }
  ~ReleaseMonitor() override { qApp->removeEventFilter(this); }

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    // The id names the press this filter was made for, so release() can ignore a mouse-up passed
    // on for any other press.
    if (control_ && isLeftRelease(*event)) control_->release(static_cast<QMouseEvent&>(*event), press_);
    return false;
  }

 private:
  QPointer<NativeVoiceHoldControl> control_;
  std::uint64_t press_;
};

NativeVoiceHoldControl::NativeVoiceHoldControl(QWidget* parent) : QWidget(parent) {
  installKitAccessibility();
  setFocusPolicy(Qt::NoFocus);
  setAttribute(Qt::WA_Hover);
  setMouseTracking(true);
  setCursor(Qt::PointingHandCursor);
  setAccessibleDescription(QString::fromStdString(hintText(*core::ImeSettings::shared())));
}

NativeVoiceHoldControl::~NativeVoiceHoldControl() { WeHoverTip::hide(this); }

void NativeVoiceHoldControl::setLabel(std::string label) {
  label_ = std::move(label);
  setAccessibleName(QString::fromStdString(label_));
}

std::string NativeVoiceHoldControl::hintText(const core::ImeSettings& settings) {
  std::string hint = core::L10n::t("voice.hotkeyMode.push");
  if (app::isEnabled(DesktopShortcut::voice, settings)) {
    hint += " · " + combo(DesktopShortcut::voice, settings).label();
  }
  return hint;
}

void NativeVoiceHoldControl::cancelPress() {
  press_.reset();
  releaseMonitor_.reset();
  update();
}

void NativeVoiceHoldControl::mousePressEvent(QMouseEvent* event) {
  if (!isEnabled() || press_ || event->button() != Qt::LeftButton) return;
  ++sequence_;
  // The press copies the generation and the stop callback, so an apply() that swaps onStop_ while
  // the button is held does not change what this press ends with.
  press_ = Press{sequence_, seconds(*event), cancellation_, onStop_};
  releaseMonitor_ = std::make_unique<ReleaseMonitor>(*this, sequence_);
  update();
  // Runs last, so a callback that leads to cancelPress() finds the press already recorded and can
  // clear it.
  onStart_();
}

void NativeVoiceHoldControl::mouseReleaseEvent(QMouseEvent* event) {
  if (event->button() == Qt::LeftButton) release(*event, std::nullopt);
}

void NativeVoiceHoldControl::release(QMouseEvent& event, std::optional<std::uint64_t> monitoredPress) {
  // After the filter has ended a press, the same mouse-up still goes on to its target; press_ is
  // empty by then, so the stop callback does not run twice.
  if (!press_ || (monitoredPress && *monitoredPress != press_->id)) return;
  // A mouse-up stamped before the press cannot end it: with the press at 12.5 s, one at 12.48 s is
  // ignored.
  if (!isEnabled() || press_->cancellation != cancellation_ || seconds(event) < press_->timestamp) return;
  // Copied out first, because cancelPress() destroys the Press that holds it; the callback then
  // runs with isPressed() already false.
  const auto onStop = press_->onStop;
  cancelPress();
  onStop();
}

bool NativeVoiceHoldControl::event(QEvent* event) {
  switch (event->type()) {
    case QEvent::ParentChange:
    case QEvent::Show:
      windowMayHaveChanged();
      break;
    case QEvent::EnabledChange:
      setCursor(isEnabled() ? Qt::PointingHandCursor : Qt::ArrowCursor);
      break;
    default:
      break;
  }
  return QWidget::event(event);
}

void NativeVoiceHoldControl::windowMayHaveChanged() {
  // A control without a parent counts as having no window, although window() would then return the
  // control itself.
  QWidget* current = parentWidget() ? window() : nullptr;
  if (current == window_) return;
  window_ = current;
  cancelPress();
  if (hovered_) setHovered(false);
}

void NativeVoiceHoldControl::enterEvent(QEnterEvent*) { setHovered(true); }

void NativeVoiceHoldControl::leaveEvent(QEvent*) { setHovered(false); }

void NativeVoiceHoldControl::setHovered(bool hovered) {
  hovered_ = hovered;
  update();
  if (hovered) {
    WeHoverTip::show(QString::fromStdString(hintText(*core::ImeSettings::shared())), this, std::nullopt);
  } else {
    WeHoverTip::hide(this);
  }
}

void NativeVoiceHoldControl::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  const auto palette = kitPalette();
  const QColor accent = resolved(palette.accent, *this);
  const QColor pressed = resolved(palette.accentPressed, *this);
  QColor fill = accent;
  if (press_) {
    fill = pressed;
  } else if (hovered_ && isEnabled()) {
    fill = blend(accent, pressed, kHoverBlend);
  }
  const qreal opacity = isEnabled() ? 1.0 : kDisabledOpacity;
  const QRectF bounds = rect();
  const qreal radius = bounds.height() / 2;
  painter.setPen(Qt::NoPen);
  painter.setBrush(withOpacity(fill, opacity));
  painter.drawRoundedRect(bounds, radius, radius);

  const QFont font = labelFont();
  const QFontMetricsF metrics(font);
  const QString text = QString::fromStdString(label_);
  // The text gets what margins, icon and gap leave, but not less than zero. At width 200 that is
  // 200 - 24 - 14 - 6 = 156, so an 80-wide title makes content 100 and x 50; at width 100 only 56
  // remain, content is 76 and x is 12, the least left edge.
  const qreal available = std::max<qreal>(0, bounds.width() - kMargins - kIconSide - kIconGap);
  const qreal content = std::min(metrics.horizontalAdvance(text), available) + kIconSide + kIconGap;
  const qreal x = std::max(kLeastLeft, (bounds.width() - content) / 2);
  const qreal centre = bounds.center().y();
  const QColor ink = withOpacity(resolved(palette.accentFg, *this), opacity);
  paintKitSymbol(painter, "mic.fill", QRectF(x, centre - kIconSide / 2, kIconSide, kIconSide), ink);
  const qreal lineHeight = metrics.ascent() + metrics.descent() + metrics.leading();
  painter.setFont(font);
  painter.setPen(ink);
  painter.drawText(QRectF(x + kIconSide + kIconGap, centre - lineHeight / 2, available, lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter, metrics.elidedText(text, Qt::ElideRight, available));
}

NativeVoiceHoldControl* VoiceHoldControl::make(QWidget* parent) const {
  auto* control = new NativeVoiceHoldControl(parent);
  control->setGeometry(0, 0, 0, 0);
  apply(*control);
  return control;
}

void VoiceHoldControl::apply(NativeVoiceHoldControl& control) const {
  // Compared before setCancellation() stores the new generation; afterwards the two would be equal
  // and the change would go unnoticed.
  if (control.cancellation() != cancelGeneration || !enabled) control.cancelPress();
  control.setCancellation(cancelGeneration);
  control.setLabel(title);
  control.setEnabled(enabled);
  // An empty std::function throws when called, and the control calls its callbacks untested, so a
  // missing one becomes a no-op.
  control.setOnStart(onStart ? onStart : [] {});
  control.setOnStop(onStop ? onStop : [] {});
  control.setAccessibleDescription(
      QString::fromStdString(NativeVoiceHoldControl::hintText(*core::ImeSettings::shared())));
  control.update();
}

}  // namespace tolv::app
