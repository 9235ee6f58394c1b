/*
 * Draws the voice panel and turns clicks on it into the controller's callbacks. The view builds
 * its widgets once, then hooks itself to the model's onPublish, and each published change runs
 * refresh, which derives visibility, texts and sizes afresh from the model. The status line and
 * the error row are rebuilt only when their content differs, since refresh also runs for every new
 * sound level. The overlay window around the view leaves its frame to its owner and reports its
 * closing through onClose.
 */
#include "TolvType/Voice/voice_panel_view.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>
#include <QVBoxLayout>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvType/Hud/hud_material.h"
#include "TolvType/Hud/hud_text.h"
#include "TolvType/Hud/voice_waveform.h"
#include "TolvType/Kit/Mongol/mongol_vertical_paragraph.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/Kit/kit_colors.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/we_spinner.h"
#include "TolvType/Voice/hold_to_talk_control.h"
#include "TolvType/Voice/voice_panel_model.h"

namespace tolv::app {
namespace {

using Phase = VoiceModel::Phase;

constexpr qreal kRowSpacing = 10;
constexpr qreal kStatusPadding = 16;
constexpr int kReadyButtonWidth = 96;
constexpr qreal kButtonPadding = 12;
constexpr qreal kSpinnerSize = 18;
constexpr qreal kCloseWidth = 18;
constexpr qreal kErrorFontSize = 11;
constexpr qreal kMongolianErrorFontSize = 12;
constexpr qreal kMongolianErrorMaxHeight = 160;

struct WidthRule {
  qreal least;
  qreal most;
};

// The default covers ready, failed and completed, which share the widest range; finishing may
// shrink furthest because it has no button beside the status.
WidthRule widthRule(Phase phase) {
  switch (phase) {
    case Phase::recording:
      return {220, 320};
    case Phase::finishing:
      return {170, 320};
    default:
      return {280, 360};
  }
}

// The hold-to-talk button while the panel is offered, the stop button while
// recording, nothing otherwise.
int buttonAreaWidth(Phase phase) {
  // The same sum sizes the stop button in the constructor, so the area fits that button exactly;
  // change both together.
  const int side = static_cast<int>(std::ceil(core::HudStyle::shared().recording.stopSize + kButtonPadding));
  if (phase == Phase::ready) return kReadyButtonWidth;
  return phase == Phase::recording ? side : 0;
}

// What the main row holds besides the status line: the insets, the
// indicator, the button area, the close button and the spacing between the
// four. The panel is this much wider than its status, so the status shows
// whole.
qreal chromeWidth(Phase phase) {
  // When ready, the parts with fixed widths come to 96 + 18 + 3 × 10 = 144; when finishing, the
  // button area drops out and they come to 48. Insets and waveform are added to that.
  const auto& recording = core::HudStyle::shared().recording;
  return 2 * recording.inset + std::ceil(recording.waveformWidth) + buttonAreaWidth(phase) + kCloseWidth +
         3 * kRowSpacing;
}

// The error row's font: the Tibetan family for a Tibetan interface when one
// is shipped, else the system font.
QFont errorFont() {
  if (core::L10n::current() == core::UiLanguage::bo) {
    if (FontProvider::shared().familyName(core::Language::bo)) {
      return FontProvider::shared().ctFont(core::Language::bo, kErrorFontSize);
    }
  }
  return FontProvider::systemFont(kErrorFontSize);
}

// A borderless button that draws itself with `paint`.
class PlainButton final : public QAbstractButton {
 public:
  using Paint = std::function<void(QPainter&, const PlainButton&)>;
  PlainButton(QString label, QSize size, Paint paint, std::function<void()> onClick, QWidget* parent)
      : QAbstractButton(parent), paint_(std::move(paint)) {
    setFixedSize(size);
    // Without a focus policy a click does not move the keyboard focus to the button.
    setFocusPolicy(Qt::NoFocus);
    setCursor(Qt::PointingHandCursor);
    setAccessibleName(label);
    setToolTip(label);
    connect(this, &QAbstractButton::clicked, this, [onClick = std::move(onClick)] {
      if (onClick) onClick();
    });
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (!isEnabled()) painter.setOpacity(0.45);
    paint_(painter, *this);
  }

 private:
  // Called unconditionally on each paint, so it must not be empty, unlike the click handler, which
  // is tested.
  Paint paint_;
};

// The symbol of the idle and failed phases, in the accent colour.
class PhaseSymbol final : public QWidget {
 public:
  using QWidget::QWidget;
  void setSymbol(KitSymbol symbol) {
    symbol_ = symbol;
    update();
  }

 protected:
  void paintEvent(QPaintEvent*) override {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    const qreal side = core::HudStyle::shared().typography.size;
    const QRectF box((width() - side) / 2, (height() - side) / 2, side, side);
    paintKitSymbol(painter, symbol_, box, resolved(kitPalette().accent, *this));
  }

 private:
  KitSymbol symbol_ = "mic.fill";
};

}  // namespace

// Keeps a reference to the model, and the destructor writes to it, so the model must outlive the
// view. The widgets all have to exist before the first refresh, which uses them without null
// checks; only the status line and the error widgets are created later, on demand.
VoicePanelView::VoicePanelView(VoiceModel& model, Callbacks callbacks, std::optional<bool> reducedMotion,
                               std::function<bool()> systemReducesMotion, QWidget* parent)
    : QWidget(parent),
      model_(model),
      callbacks_(std::move(callbacks)),
      reducedMotion_(reducedMotion),
      systemReducesMotion_(std::move(systemReducesMotion)) {
  setAttribute(Qt::WA_TranslucentBackground);
  const auto& style = core::HudStyle::shared();
  const auto& recording = style.recording;
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(static_cast<int>(recording.inset), 0, static_cast<int>(recording.inset), 0);
  column->setSpacing(0);

  mainRow_ = new QWidget(this);
  mainLayout_ = new QHBoxLayout(mainRow_);
  mainLayout_->setContentsMargins(0, 0, 0, 0);
  mainLayout_->setSpacing(static_cast<int>(kRowSpacing));
  column->addWidget(mainRow_);

  // The waveform, the spinner and the symbol share this box of fixed size, and refresh shows one
  // of them at a time, so the status line does not shift when the phase changes.
  auto* indicator = new QWidget(mainRow_);
  indicator->setFixedSize(static_cast<int>(std::ceil(recording.waveformWidth)),
                          static_cast<int>(std::ceil(recording.waveformHeight)));
  auto* indicatorLayout = new QHBoxLayout(indicator);
  indicatorLayout->setContentsMargins(0, 0, 0, 0);
  waveform_ = new VoiceWaveform(model_.levels(), reducedMotion_, systemReducesMotion_, indicator);
  spinner_ = new WeSpinner(kSpinnerSize, resolved(kitPalette().accent, *this), QString(), indicator);
  auto* symbol = new PhaseSymbol(indicator);
  // PhaseSymbol is local to this source, so the member holds it under a more general type and
  // refresh casts it back.
  symbol_ = symbol;
  // The bars and the symbol fill the indicator; the spinner keeps its size.
  indicatorLayout->addWidget(waveform_);
  indicatorLayout->addWidget(spinner_, 0, Qt::AlignCenter);
  indicatorLayout->addWidget(symbol_);
  mainLayout_->addWidget(indicator, 0, Qt::AlignVCenter);

  const int buttonSide = static_cast<int>(std::ceil(recording.stopSize + kButtonPadding));
  // The hold control and the stop button lie in this area without a layout; refresh positions them
  // by hand because they overlap.
  buttonArea_ = new QWidget(mainRow_);
  buttonArea_->setFixedHeight(buttonSide);
  mainLayout_->addWidget(buttonArea_, 0, Qt::AlignVCenter);
  holdControl_ = VoiceHoldControl{}.make(buttonArea_);
  stopButton_ = new PlainButton(
      QString::fromStdString(core::L10n::t("voice.click.stop")), QSize(buttonSide, buttonSide),
      [](QPainter& painter, const PlainButton& button) {
        const auto palette = kitPalette();
        // Takes off half the padding on each side, which leaves a circle of about the style's stop
        // size inside a larger click target: a stop size of 24 would give a button of 36 and a
        // circle of 24.
        const QRectF circle =
            QRectF(button.rect())
                .adjusted(kButtonPadding / 2, kButtonPadding / 2, -kButtonPadding / 2, -kButtonPadding / 2);
        painter.setPen(Qt::NoPen);
        painter.setBrush(resolved(palette.accent, button));
        painter.drawEllipse(circle);
        const qreal side = 12 * 0.7;  // the stop square of a 12-point symbol
        painter.setBrush(resolved(palette.accentFg, button));
        painter.drawRoundedRect(
            QRectF(circle.center().x() - side / 2, circle.center().y() - side / 2, side, side), 1.5, 1.5);
      },
      [this] {
        if (callbacks_.onToggle) callbacks_.onToggle();
      },
      buttonArea_);
  stopButton_->setObjectName(QStringLiteral("voice-hud-stop"));
  closeButton_ = new PlainButton(
      QString::fromStdString(core::L10n::t("common.close")),
      QSize(static_cast<int>(kCloseWidth), static_cast<int>(std::ceil(recording.stopSize))),
      [](QPainter& painter, const PlainButton& button) {
        QPen pen(resolved(kitPalette().textSecondary, button), 1.6);
        pen.setCapStyle(Qt::RoundCap);
        painter.setPen(pen);
        const QPointF centre = QRectF(button.rect()).center();
        const qreal half = 4;  // a 10-point cross
        painter.drawLine(centre + QPointF(-half, -half), centre + QPointF(half, half));
        painter.drawLine(centre + QPointF(-half, half), centre + QPointF(half, -half));
      },
      [this] {
        if (callbacks_.onCancel) callbacks_.onCancel();
      },
      mainRow_);
  closeButton_->setObjectName(QStringLiteral("voice-hud-close"));
  mainLayout_->addWidget(closeButton_, 0, Qt::AlignVCenter);

  errorRow_ = new QWidget(this);
  errorLayout_ = new QHBoxLayout(errorRow_);
  errorLayout_->setContentsMargins(0, 0, 0, 12);
  errorLayout_->setSpacing(8);
  errorLayout_->setAlignment(Qt::AlignTop);
  column->addWidget(errorRow_);

  // The model has room for one observer, so a second view on the same model would replace this
  // one. The direct call afterwards fills the panel from the state the model already has.
  model_.onPublish = [this] { refresh(); };
  refresh();
}

// The hook captures this view, so it is cleared before the view goes; a later publish would
// otherwise call into a destroyed object.
VoicePanelView::~VoicePanelView() { model_.onPublish = nullptr; }

// Gives the text of the main row. A failure shows only the general voice title here, because its
// message goes to the error row; the recording and finishing texts likewise ignore the model's own
// status.
std::string VoicePanelView::status(const VoiceModel& model) {
  switch (model.phase()) {
    case Phase::recording:
      return core::L10n::t("hud.recording");
    case Phase::finishing:
      return core::L10n::t("hud.finishing");
    case Phase::failed:
      return core::L10n::t("menu.voice");
    case Phase::ready:
    case Phase::completed:
      return model.status();
  }
  // Reached only if the phase holds none of the listed values.
  return model.status();
}

// Needs only the model, so the controller can size the window by the same rule that refresh
// applies to the view. When ready, a sum of 200 is raised to 280 and one of 410 is cut to 360, in
// which case the status gets less room than it measured.
qreal VoicePanelView::panelWidth(const VoiceModel& model) {
  const HudText text(status(model), core::HudStyle::shared().typography.size);
  const qreal measured = std::ceil(text.measuredSize().width());
  const auto rule = widthRule(model.phase());
  return std::clamp(measured + chromeWidth(model.phase()), rule.least, rule.most);
}

void VoicePanelView::refresh() {
  const auto& style = core::HudStyle::shared();
  const Phase phase = model_.phase();
  waveform_->setVisible(phase == Phase::recording);
  waveform_->setLevels(model_.levels());
  spinner_->setVisible(phase == Phase::finishing);
  symbol_->setVisible(phase != Phase::recording && phase != Phase::finishing);
  static_cast<PhaseSymbol*>(symbol_)->setSymbol(phase == Phase::failed ? KitSymbol("exclamationmark.circle")
                                                                       : KitSymbol("mic.fill"));
  // Must precede the height calculation, which measures the line that this call creates or
  // replaces. A status 40 high asks for a row of 56, and the style's height wins if it is greater.
  refreshStatusLine(status(model_));
  const qreal statusHeight = statusLine_->measuredSize().height();
  mainRow_->setFixedHeight(
      static_cast<int>(std::ceil(std::max(style.recording.height, statusHeight + kStatusPadding))));

  const int buttonSide = buttonArea_->height();
  buttonArea_->setFixedWidth(buttonAreaWidth(phase));
  // The control stays present through recording and finishing of a held session, though it shows
  // only in the ready phase; a session started by a click has none at all.
  const bool holdPresent = phase != Phase::completed && phase != Phase::failed && !model_.clickActive();
  // A press is cancelled while the control is still visible, before the next line can hide it.
  if (!holdPresent && holdControl_->isVisible()) holdControl_->cancelPress();
  holdControl_->setVisible(holdPresent);
  // The whole description is applied again on each refresh, which is how the control learns of a
  // new cancel generation and is disabled while finishing.
  VoiceHoldControl{core::L10n::t("voice.hotkeyMode.push"), phase != Phase::finishing,
                   model_.cancelGeneration(), callbacks_.onStart, callbacks_.onStop}
      .apply(*holdControl_);
  // While recording the hold control stays, invisible and untouchable, under
  // the stop button, so the press it carries is not lost.
  const bool holdShows = phase != Phase::recording && phase != Phase::finishing;
  holdControl_->setAttribute(Qt::WA_TransparentForMouseEvents, !holdShows);
  holdControl_->setGeometry(holdShows ? QRect(0, 0, buttonArea_->width(), buttonSide) : QRect(0, 0, 0, 0));
  stopButton_->setVisible(phase == Phase::recording);
  stopButton_->setEnabled(phase != Phase::finishing);
  stopButton_->move(0, 0);

  refreshErrorRow();
  setLayoutDirection(core::L10n::current().isRTL() ? Qt::RightToLeft : Qt::LeftToRight);
  // The width is fixed before the height is asked for, because a wrapped error message needs more
  // lines in a narrower panel. The height then follows from the visible rows at that width.
  const int width = static_cast<int>(panelWidth(model_));
  setFixedWidth(width);
  auto* column = layout();
  column->activate();
  setFixedHeight(column->hasHeightForWidth() ? column->totalHeightForWidth(width)
                                             : column->totalSizeHint().height());
  update();
}

void VoicePanelView::refreshStatusLine(const std::string& text) {
  // Unchanged text keeps its widget, so a stream of sound levels does not rebuild the line.
  if (statusLine_ && statusLine_->text() == text) return;
  auto* line = new HudText(text, core::HudStyle::shared().typography.size, mainRow_);
  // With no minimum and an ignored width hint, a long status cannot push the row beyond the
  // clamped panel width.
  line->setMinimumWidth(0);
  line->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
  if (statusLine_) {
    // The layout hands back the old line's item.
    delete mainLayout_->replaceWidget(statusLine_, line);
    // The old line is deleted only after the swap, since the layout finds the place of the new one
    // by it.
    delete statusLine_;
  } else {
    // Index 1 lies between the indicator and the button area, and the stretch of 1 gives the line
    // the width the other parts leave over.
    mainLayout_->insertWidget(1, line, 1, Qt::AlignVCenter);
  }
  statusLine_ = line;
}

// Shows the failure message, with a login button where the error calls for one, and removes both
// in the other phases.
void VoicePanelView::refreshErrorRow() {
  const bool failed = model_.phase() == Phase::failed;
  errorRow_->setVisible(failed);
  const std::string message = failed ? model_.status() : std::string();
  const std::optional<int> action =
      failed ? std::optional<int>(static_cast<int>(model_.errorAction())) : std::nullopt;
  // Both message and action are compared, because the same text may come with a different action.
  // Outside a failure the action is empty, so entering the failed phase differs even when the
  // message is empty.
  if (message == shownError_ && action == shownErrorAction_ && (errorMessage_ || !failed)) return;
  shownError_ = message;
  shownErrorAction_ = action;
  delete errorMessage_;
  delete errorAction_;
  // Cleared at once, because the early return below would otherwise leave pointers to deleted
  // widgets for the next pass.
  errorMessage_ = nullptr;
  errorAction_ = nullptr;
  if (!failed) return;
  const QString text = QString::fromStdString(message);
  // Traditional Mongolian runs in vertical columns, which QLabel does not lay out, so it gets its
  // own widget with a height limit of 160.
  if (HudText::isTraditionalMongolian(message)) {
    errorMessage_ =
        new MongolVerticalParagraph(text, kMongolianErrorFontSize, kMongolianErrorMaxHeight, errorRow_);
  } else {
    auto* label = new QLabel(text, errorRow_);
    label->setWordWrap(true);
    label->setFont(errorFont());
    QPalette palette = label->palette();
    // The colour is resolved once, when the label is built, while the plain buttons resolve theirs
    // on each paint.
    palette.setColor(QPalette::WindowText, resolved(kitPalette().textSecondary, *this));
    label->setPalette(palette);
    // The label ignores its preferred width and wraps to what the row gives it, so a long message
    // grows downwards.
    label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    errorMessage_ = label;
  }
  errorLayout_->addWidget(errorMessage_, 1, Qt::AlignTop);
  // Other error actions get no button, and the message then has the row to itself.
  if (model_.errorAction() == core::AiErrorAction::reLogin) {
    const QString title = QString::fromStdString(core::L10n::t("ai.err.reLogin"));
    const QFont font = errorFont();
    // The button is as wide as its title plus 2 pixels: a title 60 wide gives 62.
    const QSize size(QFontMetrics(font).horizontalAdvance(title) + 2, QFontMetrics(font).height());
    // The title and the font are captured by value, since painting happens long after these locals
    // are gone.
    errorAction_ = new PlainButton(
        title, size,
        [title, font](QPainter& painter, const PlainButton& button) {
          painter.setFont(font);
          painter.setPen(resolved(kitPalette().accent, button));
          painter.drawText(button.rect(), Qt::AlignLeft | Qt::AlignVCenter, title);
        },
        [this] {
          if (callbacks_.onErrorAction) callbacks_.onErrorAction();
        },
        errorRow_);
    errorLayout_->addWidget(errorAction_, 0, Qt::AlignTop);
  }
}

void VoicePanelView::paintEvent(QPaintEvent*) {
  QPainter painter(this);
  painter.setRenderHint(QPainter::Antialiasing);
  paintHudMaterial(painter, *this, QRectF(rect()), core::HudStyle::shared().recording.radius, false);
}

// The flags and the attribute together keep the panel above other windows without activating it,
// so the client being dictated into keeps the keyboard focus.
VoiceOverlayPanel::VoiceOverlayPanel()
    : QWidget(nullptr,
              Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus) {
  setAttribute(Qt::WA_ShowWithoutActivating);
  setAttribute(Qt::WA_TranslucentBackground);
  setFocusPolicy(Qt::NoFocus);
  setObjectName(QStringLiteral("tolv-voice-overlay"));
  setWindowTitle(QString::fromStdString(core::L10n::t("menu.voice")));
  auto* layout = new QVBoxLayout(this);
  layout->setContentsMargins(0, 0, 0, 0);
  // The controller sizes the window: while the hold button is held it keeps
  // its frame, whatever the content asks.
  layout->setSizeConstraint(QLayout::SetNoConstraint);
}

// The owner is told before the base class handles the event, so the window still exists during
// onClose. A plain QWidget::hide sends no close event and does not come through here.
void VoiceOverlayPanel::closeEvent(QCloseEvent* event) {
  if (onClose) onClose();
  QWidget::closeEvent(event);
}

}  // namespace tolv::app
