// The status bar's panel and buttons: building them, their titles, tips and
// colours for a state, the compact and expanded layouts with their resize
// animation, and the language menu of the mode button.
#include <algorithm>
#include <cmath>
#include <utility>

#include <QPainter>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/tolv_edition.h"
#include "TolvCore/Settings/ime_settings.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"
#include "TolvType/Kit/Dropdown/we_dropdown_presenter.h"
#include "TolvType/Kit/ZaRI/appearance_palette.h"
#include "TolvType/Kit/ZaRI/shell_palette.h"
#include "TolvType/Kit/kit_fonts.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Kit/we_hover_tip.h"
#include "TolvType/StatusBar/status_bar.h"
#include "TolvType/StatusBar/status_bar_geometry.h"
#include "TolvType/StatusBar/status_bar_views.h"

namespace tolv::app {
namespace {

using core::Language;
using core::SettingsKey;

// Creates a drag handle and nine buttons inside a floating panel, and keeps their text, colours
// and places in step with a State. build() makes the widgets; relabel() then writes titles, tips
// and tints, and layoutButtons() measures those titles, so relabel() has to come first for the
// widths to fit. layoutButtons() stores final item frames in itemFrames_, which placeFrames()
// applies at once or step by step as animationTick() re-arms layoutAnimation_. relabel() and
// layoutButtons() return at once while panel_ is null. Callbacks hold life_ weakly and do nothing
// once the bar is gone.
constexpr qreal kButtonFontSize = 12.5;
// What a title adds to its width: the mode and punctuation buttons, the
// other titled buttons.
constexpr qreal kTitlePadding = 12;
constexpr qreal kContentPadding = 14;

const BackdropManifest::StatusBar& metrics() { return BackdropManifest::shared().statusBar; }

QString qt(const std::string& text) { return QString::fromStdString(text); }

// The label of an action's shortcut.
std::string shortcutLabel(DesktopShortcut shortcut, const core::ImeSettings& settings) {
  return combo(shortcut, settings).label();
}

// The shortcut label unless the action's shortcut is turned off.
std::optional<std::string> labelUnlessDisabled(DesktopShortcut shortcut, const core::ImeSettings& settings) {
  // A shortcut is turned off by an entry in the same list that holds the combos: a raw value of 3
  // is off when the list contains "disabled:3".
  const auto combos = settings.get(SettingsKey::shortcutCombos);
  const std::string marker = "disabled:" + std::to_string(rawValue(shortcut));
  if (std::ranges::find(combos, marker) != combos.end()) return std::nullopt;
  return shortcutLabel(shortcut, settings);
}

// Text widths are fractional; rounding up (32.3 gives 33) keeps the end of a title from being cut.
qreal roundedUp(qreal width) { return std::ceil(width); }

}  // namespace

// Latin mode wins over the chosen language, which stays in the state untouched.
std::string StatusBar::modeTitle(const State& state) {
  return std::string(core::shortLabel(state.latin ? Language::latin : state.language));
}

qreal StatusBar::Layout::height() { return metrics().height; }
qreal StatusBar::Layout::hPadding() { return metrics().horizontalPadding; }
qreal StatusBar::Layout::dragHandleWidth() { return metrics().dragHandleWidth; }
qreal StatusBar::Layout::gap() { return metrics().gap; }
qreal StatusBar::Layout::iconButtonWidth() { return metrics().iconButtonWidth; }
qreal StatusBar::Layout::cornerRadius() { return metrics().cornerRadius; }
qreal StatusBar::Layout::punctPillHeight() { return metrics().punctPillHeight; }
qreal StatusBar::Layout::punctMinWidth() { return metrics().punctMinWidth; }

qreal StatusBar::modeButtonWidth() const {
  if (modeButton_ == nullptr) return kTitlePadding;
  return std::max(Layout::iconButtonWidth(), roundedUp(modeButton_->titleWidth() + kTitlePadding));
}

// Has to stay the same sum that layoutButtons() reaches for the compact form: two items, hence a
// single gap between them.
QSizeF StatusBar::compactSize() const {
  return {2 * Layout::hPadding() + Layout::dragHandleWidth() + Layout::gap() + modeButtonWidth(),
          Layout::height()};
}

// An empty label counts as no shortcut, so a tip never ends in "()". "Emoji" with "Ctrl+E" gives
// "Emoji (Ctrl+E)".
std::string StatusBar::formatToolTip(const std::string& text, const std::optional<std::string>& shortcut) {
  if (!shortcut || shortcut->empty()) return text;
  return text + " (" + *shortcut + ")";
}

StatusBar::ToolTips StatusBar::toolTips(const State&, const core::ImeSettings& settings) {
  // Control+period takes precedence when both punctuation settings are on, and with both off the
  // tip names no shortcut. Punctuation and translate have on/off settings of their own, while the
  // other shortcuts are checked against the "disabled:" entries.
  std::optional<std::string> punct;
  if (settings.get(SettingsKey::zhPunctCtrlPeriod)) {
    punct = kControlPeriod.label();
  } else if (settings.get(SettingsKey::hotkeyZhPunctEnabled)) {
    punct = shortcutLabel(DesktopShortcut::punctuation, settings);
  }
  std::optional<std::string> translate;
  if (settings.get(SettingsKey::hotkeyTranslateEnabled)) {
    translate = shortcutLabel(DesktopShortcut::translate, settings);
  }
  using core::L10n;
  // Filled by position: the order has to match the fields of ToolTips, or buttons would show each
  // other's tips without a compile error.
  return {
      formatToolTip(L10n::t("statusbar.tip.language"), std::nullopt),
      formatToolTip(L10n::t("statusbar.tip.punct"), punct),
      formatToolTip(L10n::t("statusbar.tip.emoji"), labelUnlessDisabled(DesktopShortcut::emoji, settings)),
      formatToolTip(L10n::t("phrase.panel.title"), labelUnlessDisabled(DesktopShortcut::phrases, settings)),
      formatToolTip(L10n::t("menu.ocr"), labelUnlessDisabled(DesktopShortcut::ocr, settings)),
      formatToolTip(L10n::t("membership.batchOcr") + " (PDF)", std::nullopt),
      formatToolTip(L10n::t("translate.title"), translate),
      formatToolTip(L10n::t("menu.voice"), labelUnlessDisabled(DesktopShortcut::voice, settings)),
      formatToolTip(L10n::t("statusbar.tip.settings"), std::nullopt),
  };
}

// --- Building.

void StatusBar::build() {
  // life_ shares a pointer to the bar, not the bar itself, so a callback needs two checks: that
  // the shared pointer still exists and that the pointer in it is not null. withBar wraps both
  // around a step and passes the bar in, which spares the steps from capturing `this`.
  const std::weak_ptr<StatusBar*> life = life_;
  const auto withBar = [life](auto step) {
    return [life, step](auto... arguments) {
      if (auto bar = life.lock(); bar && *bar) step(**bar, arguments...);
    };
  };
  auto panel = std::make_unique<StatusBarPanel>();
  panel->resize(160, static_cast<int>(Layout::height()));
  panel->setObjectName(QStringLiteral("tolv-floating-toolbar"));
  panel->onMove = withBar([](StatusBar& bar) { bar.windowDidMove(); });

  // Made before the tint, the handle and the buttons, as each of them is constructed on
  // container_.
  container_ = new StatusBarContainer(panel.get());
  container_->onHover = withBar([](StatusBar& bar, bool inside) { bar.hoverChanged(inside); });
  container_->onDrag = withBar([](StatusBar& bar) { bar.dragStarted(); });

  tintView_ = new StatusBarTintView(container_);
  tintView_->setObjectName(QStringLiteral("tolv-floating-toolbar-tint"));

  dragHandle_ = new StatusBarDragHandle(container_);
  dragHandle_->onDrag = withBar([](StatusBar& bar) { bar.dragStarted(); });
  dragHandle_->setAccessibleName(qt(core::L10n::t("statusbar.title")));
  dragHandle_->setObjectName(QStringLiteral("tolv-floating-toolbar-drag-handle"));

  // The titles given here only last until relabel() writes those of the current state and
  // interface language. The mode and punctuation buttons then replace the font makeButton() chose
  // with a larger one.
  modeButton_ = makeButton("中", std::nullopt, &StatusBar::showLanguageMenu);
  modeButton_->setFont(kitSystemFont(14, QFont::DemiBold));
  punctButton_ = makeButton("，。", std::nullopt, &StatusBar::togglePunct);
  punctButton_->setFont(kitSystemFont(14, QFont::Medium));
  punctButton_->pillInsetX = 5;
  punctButton_->pillHeight = Layout::punctPillHeight();
  punctButton_->pillRadius = 6;
  emojiButton_ = makeButton(std::nullopt, std::nullopt, &StatusBar::openEmoji);
  emojiButton_->setImage(&paintEmojiIcon, 20);
  phrasesButton_ = makeButton(std::nullopt, KitSymbol("text.bubble"), &StatusBar::openPhrases);
  ocrButton_ = makeButton(core::L10n::t("menu.ocr"), KitSymbol("viewfinder"), &StatusBar::openOcr);
  // relabel() does not touch this title, so "PDF" stays the same in every interface language.
  batchOcrButton_ = makeButton("PDF", KitSymbol("doc.on.doc"), &StatusBar::openBatchOcr);
  batchOcrButton_->setObjectName(QStringLiteral("tolv-floating-toolbar-batch-ocr"));
  // The kit draws no "translate" symbol; the closed book stands in for it.
  translateButton_ = makeButton(core::L10n::t("translate.title"), KitSymbol("character.book.closed"),
                                &StatusBar::openTranslate);
  voiceButton_ = makeButton(core::L10n::t("menu.voice"), KitSymbol("mic"), &StatusBar::openVoice);
  settingsButton_ =
      makeButton(core::L10n::t("statusbar.tip.settings"), KitSymbol("gearshape"), &StatusBar::openSettings);

  // Handed over only when the widgets are complete: a non-null panel_ is what tells relabel() and
  // layoutButtons() that they can use the button pointers.
  panel_ = std::move(panel);
  settingsObserver_ = env_.settings->notificationCenter().addObserver(
      std::string(core::ImeSettings::didChangeNotification), env_.settings.get(),
      withBar([](StatusBar& bar, const platform::Notification&) { bar.settingsChanged(); }), env_.mainQueue);
}

FirstMouseButton* StatusBar::makeButton(const std::optional<std::string>& title,
                                        std::optional<KitSymbol> symbol, void (StatusBar::*action)()) {
  auto* button = new FirstMouseButton(container_);
  button->setText(title ? qt(*title) : QString());
  button->setFont(kitSystemFont(kButtonFontSize, QFont::Medium));
  // The symbol is captured by value because the painter outlives this call. An icon beside a title
  // is drawn at 13.5, one standing alone at 15.
  if (symbol) {
    button->setImage([symbol = *symbol](QPainter& painter, const QRectF& box,
                                        const QColor& color) { paintKitSymbol(painter, symbol, box, color); },
                     title ? 13.5 : 15);
  }
  const std::weak_ptr<StatusBar*> life = life_;
  // The button is also the connection's context, so Qt drops the connection with the button; the
  // check of life covers a bar that goes first.
  QObject::connect(button, &QAbstractButton::clicked, button, [life, action] {
    if (auto bar = life.lock(); bar && *bar) ((**bar).*action)();
  });
  button->onFocus = [life](bool focused) {
    if (auto bar = life.lock(); bar && *bar) (*bar)->focusChanged(focused);
  };
  return button;
}

// --- Labelling.

void StatusBar::relabel(const State& state) {
  if (panel_ == nullptr) return;
  const core::ImeSettings& settings = *env_.settings;
  const ToolTips tips = toolTips(state, settings);
  const Language shown = state.latin ? Language::latin : state.language;
  modeButton_->setText(qt(modeTitle(state)));
  modeButton_->tipText = qt(tips.language + " · " + core::displayName(shown));

  punctButton_->setText(state.zhPunctChinese ? QStringLiteral("，。") : QStringLiteral(",."));
  punctButton_->tipText = qt(tips.punct);
  emojiButton_->tipText = qt(tips.emoji);
  phrasesButton_->tipText = qt(tips.phrases);
  ocrButton_->setText(qt(core::L10n::t("menu.ocr")));
  ocrButton_->tipText = qt(tips.ocr);
  batchOcrButton_->tipText = qt(tips.batchOcr);
  translateButton_->setText(qt(core::L10n::t("translate.title")));
  translateButton_->tipText = qt(tips.translate);

  // Without a voice service the button shows its plain label in the ready phase and stays enabled.
  const VoiceState voice =
      env_.voice ? env_.voice() : VoiceState{false, VoiceModel::Phase::ready, core::L10n::t("menu.voice")};
  // While a session is owned, recording or finishing, the tip repeats the button's current title
  // instead of naming the shortcut. Only the finishing phase disables the button, so a recording
  // can still be clicked.
  const bool voiceBusy = voice.ownsSession || voice.phase == VoiceModel::Phase::recording ||
                         voice.phase == VoiceModel::Phase::finishing;
  voiceButton_->setText(qt(voice.buttonTitle));
  voiceButton_->setEnabled(voice.phase != VoiceModel::Phase::finishing);
  voiceButton_->tipText = qt(voiceBusy ? voice.buttonTitle : tips.voice);
  settingsButton_->setText(qt(core::L10n::t("statusbar.tip.settings")));
  settingsButton_->tipText = qt(tips.settings);

  const ZaRI::ShellPalette palette = ZaRI::palette(settings.get(SettingsKey::appTheme));
  // The filled pill marks Chinese punctuation. The loop below gives this button accentFg in the
  // same case, so that its text stands out on the accent; the two conditions have to change
  // together.
  punctButton_->pillColor = state.zhPunctChinese ? std::optional(palette.accent) : std::nullopt;
  punctButton_->setBaselineOffset(3);
  dragHandle_->dotColor = palette.textSecondary;
  dragHandle_->update();
  for (FirstMouseButton* button : {modeButton_, punctButton_, emojiButton_, phrasesButton_, ocrButton_,
                                   batchOcrButton_, translateButton_, voiceButton_, settingsButton_}) {
    // A tip shown while the label changes shows the new text.
    if (button->isHovering && button->tipText) WeHoverTip::show(*button->tipText, button, std::nullopt);
    button->setAccessibleName(button->tipText.value_or(QString()));
    const bool onAccent = button == punctButton_ && state.zhPunctChinese;
    button->setContentTint(onAccent ? palette.accentFg : palette.textPrimary);
    button->hoverFill = palette.chipBG;
    button->pressedFill = palette.buttonBorder;
  }
}

// --- Layout.

void StatusBar::layoutButtons(std::optional<bool> expandedForm, bool animated, const State& state) {
  if (panel_ == nullptr || container_ == nullptr) return;
  // A caller can ask for a form without changing expanded_, as preview() does; with no value the
  // bar's own form is used.
  const bool form = expandedForm.value_or(expanded_);
  const bool emojiOn = env_.settings->get(SettingsKey::emojiPanel);
  // Depends on the language alone: state.latin is not consulted, so the button stays in the
  // expanded bar while Latin mode is on over Chinese.
  punctButton_->setVisible(form && state.language == Language::zh);
  emojiButton_->setVisible(form && emojiOn);
  for (auto* button :
       {phrasesButton_, ocrButton_, batchOcrButton_, translateButton_, voiceButton_, settingsButton_}) {
    button->setVisible(form);
  }
  dragHandle_->setVisible(true);
  modeButton_->setVisible(true);

  // The order here is the order on screen, counted from the anchored edge.
  std::vector<std::pair<QWidget*, qreal>> items{{dragHandle_, Layout::dragHandleWidth()},
                                                {modeButton_, modeButtonWidth()}};
  // isHidden() reports what setVisible() asked for above. isVisible() would be false for every
  // button while the panel itself is not shown, and the width would come out too small.
  if (!punctButton_->isHidden()) {
    items.emplace_back(punctButton_, std::max(Layout::punctMinWidth(),
                                              roundedUp(punctButton_->titleWidth() + kTitlePadding)));
  }
  if (!emojiButton_->isHidden()) items.emplace_back(emojiButton_, Layout::iconButtonWidth());
  if (form) {
    items.emplace_back(phrasesButton_, Layout::iconButtonWidth());
    for (auto* button : {ocrButton_, batchOcrButton_, translateButton_, voiceButton_, settingsButton_}) {
      items.emplace_back(button, std::max(Layout::iconButtonWidth(),
                                          roundedUp(button->intrinsicContentWidth() + kContentPadding)));
    }
  }
  // Gaps lie only between items: ten items take nine gaps, and the padding is added once at each
  // end.
  qreal width = 2 * Layout::hPadding() + Layout::gap() * static_cast<qreal>(items.size() - 1);
  for (const auto& item : items) width += item.second;
  const QSizeF size(width, Layout::height());

  // QRectF on purpose: its right() and bottom() are x + width and y + height, whereas those of an
  // integer QRect are one less, which would shift the bar by a pixel at each layout.
  const QRectF frame(panel_->geometry());
  QRectF target(frame.topLeft(), size);
  // A shown panel keeps its bottom edge and its anchored side. Anchored right, a frame from 1000
  // to 1100 that grows to 400 wide starts at 700; the result is then clamped to the work area. A
  // hidden panel just keeps its top left corner.
  if (panel_->isVisible()) {
    const qreal x = anchorsRight_ ? frame.right() - size.width() : frame.left();
    target.moveTopLeft(
        StatusBarGeometry::clamped({x, frame.bottom() - size.height()}, size, workArea(frame)));
  }

  itemFrames_.clear();
  // Anchored right, the row is mirrored: the cursor starts at the right padding and moves left,
  // which puts the drag handle at the far right. With a width of 200, a padding of 8 and a handle
  // of 12, the handle's x is 180. The frames are relative to the target size, not to the current
  // one.
  qreal cursor = anchorsRight_ ? width - Layout::hPadding() : Layout::hPadding();
  for (const auto& [view, itemWidth] : items) {
    const qreal x = anchorsRight_ ? cursor - itemWidth : cursor;
    itemFrames_.emplace_back(view, QRectF(x, 0, itemWidth, size.height()));
    cursor += (anchorsRight_ ? -1 : 1) * (Layout::gap() + itemWidth);
  }

  // An earlier run must stop before this one places anything, or two runs would pull the panel to
  // different targets. `frame` was read from the panel as it stands, so an interrupted animation
  // continues from where it was.
  cancel(layoutAnimation_);
  // Stays set for the whole run: cleared below when the frames are placed at once, otherwise by
  // the last animationTick().
  isLayingOut_ = true;
  const bool reduceMotion = env_.reduceMotion && env_.reduceMotion();
  if (animated && panel_->isVisible() && !reduceMotion) {
    const double startTime = env_.uptime ? env_.uptime() : 0;
    placeFrames(frame, target);
    layoutAnimation_ = later(kAnimationStep, [frame, target, startTime](StatusBar& bar) {
      bar.animationTick(frame, target, startTime);
    });
  } else {
    placeFrames(target, target);
    isLayingOut_ = false;
  }
  tintView_->setGeometry(container_->rect());
  repaintChrome();
}

void StatusBar::placeFrames(const QRectF& frame, const QRectF& target) {
  panel_->setGeometry(frame.toRect());
  container_->setGeometry(QRectF(QPointF(0, 0), frame.size()).toRect());
  // Anchored right, the items keep their place from the right edge.
  const qreal shift = anchorsRight_ ? frame.width() - target.width() : 0;
  for (const auto& [view, itemFrame] : itemFrames_)
    view->setGeometry(itemFrame.translated(shift, 0).toRect());
  tintView_->setGeometry(container_->rect());
}

void StatusBar::animationTick(QRectF start, QRectF target, double startTime) {
  // The step that called this is spent; the handle is cleared so that it stands only for a step
  // still to come.
  layoutAnimation_.reset();
  // Without a clock the first tick counts as the last one, and the bar jumps to its target.
  const double now = env_.uptime ? env_.uptime() : startTime + kAnimationSeconds;
  // Progress comes from elapsed time, not from a count of ticks, so late ticks skip ahead instead
  // of lengthening the run, and the cap at 1 prevents overshooting.
  const double progress = std::min((now - startTime) / kAnimationSeconds, 1.0);
  // Fast at first, then slowing: halfway through the time, 1 - 0.5³ = 0.875 of the way is done, so
  // an x going from 1000 to 700 is at 737.5.
  const double eased = 1 - std::pow(1 - progress, 3);
  const auto along = [eased](qreal from, qreal to) { return from + (to - from) * eased; };
  const QRectF frame(along(start.x(), target.x()), along(start.y(), target.y()),
                     along(start.width(), target.width()), along(start.height(), target.height()));
  placeFrames(frame, target);
  if (progress >= 1) {
    isLayingOut_ = false;
    // The container has its final size only now, and the backdrop picture is made to fit that
    // size.
    repaintChrome();
    return;
  }
  layoutAnimation_ = later(kAnimationStep, [start, target, startTime](StatusBar& bar) {
    bar.animationTick(start, target, startTime);
  });
}

// --- The language menu.

void StatusBar::showLanguageMenu() {
  // Set before the bar expands and cleared by the dropdown's first callback, which then schedules
  // the collapse.
  interaction_.menuOpen = true;
  setExpanded(true, false);
  if (env_.dropdown == nullptr) return;
  const auto languages = core::TolvEdition::current().languages();
  std::vector<WeDropdownItem> items;
  for (const Language language : languages) items.push_back({qt(core::displayName(language)), false, false});
  // Latin comes after the languages, so its index equals their count: with three languages it is
  // row 3. The selection below and the choice callback both rely on this.
  items.push_back({qt(core::L10n::t("hud.latin")), false, true});
  std::optional<int> selected;
  const int count = static_cast<int>(languages.size());
  if (env_.latinModeOn && env_.latinModeOn()) {
    selected = count;
  } else {
    const auto found = std::ranges::find(languages, env_.settings->inputLanguage());
    // A current language that is not offered leaves no row selected.
    if (found != languages.end()) selected = static_cast<int>(found - languages.begin());
  }
  const std::weak_ptr<StatusBar*> life = life_;
  // The callback keeps its own copy, so an index still refers to the list that was shown.
  std::vector<Language> offered(languages.begin(), languages.end());
  env_.dropdown->present(
      std::move(items), selected, WeAnchorHandle{modeButton_, std::nullopt}, 0, true,
      [life](bool) {
        if (auto bar = life.lock(); bar && *bar) {
          (*bar)->interaction_.menuOpen = false;
          (*bar)->scheduleCollapse();
        }
      },
      [life, offered](int index) {
        auto bar = life.lock();
        if (!bar || !*bar) return;
        StatusBar& self = **bar;
        const auto& actions = self.env_.actions;
        if (index == static_cast<int>(offered.size())) {
          // The action toggles, so it is called only when Latin mode is off; choosing the row
          // again would otherwise switch the mode off.
          const bool latinOn = self.env_.latinModeOn && self.env_.latinModeOn();
          if (!latinOn && actions.controllerTogglesLatinMode) actions.controllerTogglesLatinMode();
        } else if (index >= 0 && index < static_cast<int>(offered.size())) {
          if (actions.selectInputLanguage)
            actions.selectInputLanguage(offered[static_cast<std::size_t>(index)]);
        }
        self.refresh();
      });
}

// --- Previews.

QWidget* StatusBar::preview(const State& state, bool dark, core::Backdrop backdrop, bool expandedForm) {
  // Works on the bar's own widgets: the returned container still belongs to its panel, and a later
  // preview changes the same one. The backdrop is set before layoutButtons(), which ends by
  // repainting the chrome, and the layout is not animated, so the frames are final on return.
  if (panel_ == nullptr) build();
  if (panel_ == nullptr || container_ == nullptr) return nullptr;
  panel_->setPalette(
      ZaRI::appearancePalette(dark ? core::AppearanceMode::dark : core::AppearanceMode::light));
  backdrop_ = backdrop;
  relabel(state);
  layoutButtons(expandedForm, false, state);
  return container_;
}

}  // namespace tolv::app
