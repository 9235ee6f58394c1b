#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QColor>
#include <QImage>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>

class QWidget;

#include "Platform/Notifications/notification_center.h"
#include "Platform/Scheduling/scheduler.h"
#include "TolvCore/Base/language.h"
#include "TolvCore/Settings/settings_enumerations.h"
#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Settings/settings_tab.h"
#include "TolvType/Voice/voice_panel_model.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::app {

class FirstMouseButton;
class StatusBarContainer;
class StatusBarDragHandle;
class StatusBarPanel;
class StatusBarTintView;
class WeDropdownPresenter;

// The floating status bar: a small toolbar above all windows while this
// input method is the selected input source. Compact it shows a grip and the
// mode button (the input language); it expands while the pointer is in it, a
// button has keyboard focus, it is dragged, its language menu is open or
// voice input records, adding the punctuation toggle (Chinese only) and the
// emoji, phrases, screen recognition, batch recognition, translation, voice
// and settings buttons, and collapses 0.7 s after the last of these ends. It
// never takes the keyboard, stays inside a screen's visible area, snaps to an
// edge it is dropped near, grows toward the inside of the screen and
// remembers where its compact form was.
//
// Coordinates are global with y down (see StatusBarGeometry). Main thread
// only; every deferred step and callback holds the bar weakly.
class StatusBar {
 public:
  // What keeps the bar expanded; while any is true it does not collapse.
  struct Interaction {
    bool hovering = false;
    bool focused = false;
    bool dragging = false;
    bool menuOpen = false;
    bool recording = false;
    bool any() const { return hovering || focused || dragging || menuOpen || recording; }
  };

  // What the bar shows; read afresh each time from the settings and Latin mode.
  struct State {
    core::Language language = core::Language::mvf;
    bool latin = false;
    bool zhPunctChinese = true;
  };

  // What voice input tells the bar.
  struct VoiceState {
    // A gesture owns a voice session.
    bool ownsSession = false;
    VoiceModel::Phase phase = VoiceModel::Phase::ready;
    std::string buttonTitle;
  };

  struct ToolTips {
    std::string language;
    std::string punct;
    std::string emoji;
    std::string phrases;
    std::string ocr;
    std::string batchOcr;
    std::string translate;
    std::string voice;
    std::string settings;
  };

  // The sizes of the bar, from the backdrop manifest's status-bar block.
  struct Layout {
    static qreal height();
    static qreal hPadding();
    static qreal dragHandleWidth();
    static qreal gap();
    static qreal iconButtonWidth();
    static qreal cornerRadius();
    static qreal punctPillHeight();
    static qreal punctMinWidth();
  };

  // How the bar's surface is coloured for an appearance and a backdrop.
  struct Chrome {
    QColor background;
    QColor border;
    std::optional<QImage> image;
    QColor tint;
    QColor highlight;
  };

  // Where the buttons lead; each is empty-safe.
  struct Actions {
    // The live input controller toggles; false when there is none.
    std::function<bool()> controllerTogglesPunctuation;
    std::function<bool()> controllerTogglesLatinMode;
    std::function<void(core::Language)> selectInputLanguage;
    std::function<void(const std::string& text)> flashHint;
    std::function<void()> toggleEmojiPanel;
    std::function<void()> togglePhrasePanel;
    std::function<void()> recognizeScreenRegion;
    std::function<void()> showBatchOcr;
    // Closes the visible translation window, else shows it.
    std::function<void()> toggleTranslateWindow;
    std::function<void()> toggleVoice;
    std::function<void(SettingsTab)> showSettings;
  };

  struct Environment {
    std::shared_ptr<core::ImeSettings> settings;
    platform::Scheduler* mainQueue = nullptr;
    // The screens and the pointer.
    CandidatePanel::Environment screens;
    // Whether the left mouse button is down anywhere on the desktop.
    std::function<bool()> leftButtonDown;
    // Seconds of a steady clock, for the resize animation.
    std::function<double()> uptime;
    std::function<bool()> reduceMotion;
    std::function<bool()> latinModeOn;
    std::function<VoiceState()> voice;
    WeDropdownPresenter* dropdown = nullptr;
    // The identifier of the selected input source, none when unknown.
    std::function<std::optional<std::string>()> selectedInputSourceID;
    // Calls the handler whenever the selected input source or the screens
    // change; returns what stops it. Empty: never.
    std::function<std::function<void()>(std::function<void()>)> observeInputSource;
    std::function<std::function<void()>(std::function<void()>)> observeScreens;
    Actions actions;

    // The process's services.
    static Environment standard();
  };

  // This program's input source.
  static constexpr std::string_view kInputSourceID = "cn.sarvelun.inputmethod.TolvType";
  static constexpr std::chrono::milliseconds kHideRecheckDelay{250};
  static constexpr std::chrono::milliseconds kCollapseDelay{700};
  static constexpr std::chrono::milliseconds kDragPollInterval{50};
  static constexpr double kAnimationSeconds = 0.18;
  static constexpr std::chrono::milliseconds kAnimationStep{1000 / 60};

  static StatusBar& shared();

  // Subscribes to input-source and screen changes; shows nothing.
  explicit StatusBar(Environment environment);
  ~StatusBar();
  StatusBar(const StatusBar&) = delete;
  StatusBar& operator=(const StatusBar&) = delete;

  // The input controller began (true) or stopped editing a client.
  void setActive(bool active);
  // Shows the bar when this input method is the selected source and the
  // setting wants it, else hides it.
  void refreshInputSource();
  // Re-labels and re-lays out a visible bar for the current state.
  void refresh();

  // Builds the panel when needed and lays it out for `state` in the compact
  // or the expanded form in the given appearance and backdrop without showing
  // it: the surface to draw, the bar's own; null when the panel could not be
  // built. What the render mode draws.
  QWidget* preview(const State& state, bool dark, core::Backdrop backdrop, bool expanded);

  State currentState() const;
  // The mode button's title: the input language's short name, "En" in
  // Latin mode.
  static std::string modeTitle(const State& state);
  static ToolTips toolTips(const State& state, const core::ImeSettings& settings);
  static std::string formatToolTip(const std::string& text, const std::optional<std::string>& shortcut);
  static Chrome chrome(bool dark, core::AppTheme theme, core::Backdrop backdrop, QSizeF size, qreal scale);
  static void paintChrome(StatusBarContainer& view, StatusBarTintView* tint, bool dark, core::AppTheme theme,
                          core::Backdrop backdrop);

  // The compact bar's size for the mode button's current title.
  QSizeF compactSize() const;
  QRectF workArea(const QRectF& rect) const;

  // Views, none before the first showing.
  StatusBarPanel* panel() const { return panel_.get(); }
  StatusBarContainer* container() const { return container_; }
  StatusBarTintView* tintView() const { return tintView_; }
  StatusBarDragHandle* dragHandle() const { return dragHandle_; }
  FirstMouseButton* modeButton() const { return modeButton_; }
  FirstMouseButton* punctButton() const { return punctButton_; }
  FirstMouseButton* emojiButton() const { return emojiButton_; }
  FirstMouseButton* phrasesButton() const { return phrasesButton_; }
  FirstMouseButton* ocrButton() const { return ocrButton_; }
  FirstMouseButton* batchOcrButton() const { return batchOcrButton_; }
  FirstMouseButton* translateButton() const { return translateButton_; }
  FirstMouseButton* voiceButton() const { return voiceButton_; }
  FirstMouseButton* settingsButton() const { return settingsButton_; }

  const Interaction& interaction() const { return interaction_; }
  bool expanded() const { return expanded_; }
  bool anchorsRight() const { return anchorsRight_; }
  bool isActive() const { return isActive_; }
  bool isLayingOut() const { return isLayingOut_; }
  bool isVisible() const;
  core::Backdrop backdrop() const { return backdrop_; }

  // Replaceable: the identifier of the selected input source.
  std::function<std::optional<std::string>()> selectedInputSourceID;

  // The pointer, focus, drag and menu behaviours the views report to.
  void hoverChanged(bool inside);
  void focusChanged(bool focused);
  void dragStarted();
  void windowDidMove();
  void screenConfigurationChanged();

  // Button actions.
  void showLanguageMenu();
  void togglePunct();
  void openEmoji();
  void openPhrases();
  void openOcr();
  void openBatchOcr();
  void openTranslate();
  void openVoice();
  void openSettings();

 private:
  // Controller.
  void show();
  void hideNow();
  void setExpanded(bool expanded, bool animated);
  void scheduleCollapse();
  void waitForDragEnd();
  void endDrag();
  void saveCompactOrigin(const QRectF& area);
  void applyAppearance();
  void settingsChanged();
  bool voiceRecording() const;
  void plainRelayout();
  // Runs `step` on the main queue after `delay` while the bar lives.
  platform::Scheduler::TaskId later(std::chrono::milliseconds delay, std::function<void(StatusBar&)> step);
  void cancel(std::optional<platform::Scheduler::TaskId>& work);
  bool isDark() const;

  // Buttons and layout.
  void build();
  FirstMouseButton* makeButton(const std::optional<std::string>& title, std::optional<KitSymbol> symbol,
                               void (StatusBar::*action)());
  void relabel(const State& state);
  void layoutButtons(std::optional<bool> expanded, bool animated, const State& state);
  void animationTick(QRectF start, QRectF target, double startTime);
  // The panel at `frame` on its way to `target`, with the items laid out.
  void placeFrames(const QRectF& frame, const QRectF& target);
  void repaintChrome();
  qreal modeButtonWidth() const;

  Environment env_;
  std::unique_ptr<StatusBarPanel> panel_;
  StatusBarContainer* container_ = nullptr;
  StatusBarTintView* tintView_ = nullptr;
  core::Backdrop backdrop_ = core::Backdrop::none;
  StatusBarDragHandle* dragHandle_ = nullptr;
  FirstMouseButton* modeButton_ = nullptr;
  FirstMouseButton* punctButton_ = nullptr;
  FirstMouseButton* emojiButton_ = nullptr;
  FirstMouseButton* phrasesButton_ = nullptr;
  FirstMouseButton* ocrButton_ = nullptr;
  FirstMouseButton* batchOcrButton_ = nullptr;
  FirstMouseButton* translateButton_ = nullptr;
  FirstMouseButton* voiceButton_ = nullptr;
  FirstMouseButton* settingsButton_ = nullptr;
  std::optional<platform::Scheduler::TaskId> hideWork_;
  std::optional<platform::NotificationCenter::ObserverId> settingsObserver_;
  std::function<void()> inputSourceObserver_;
  std::function<void()> screenObserver_;
  std::optional<platform::Scheduler::TaskId> collapseWork_;
  std::optional<platform::Scheduler::TaskId> dragWork_;
  Interaction interaction_;
  bool expanded_ = false;
  bool anchorsRight_ = true;
  std::optional<platform::Scheduler::TaskId> layoutAnimation_;
  bool isLayingOut_ = false;
  bool isActive_ = false;
  // The items of the last layout with their frames in the target size.
  std::vector<std::pair<QWidget*, QRectF>> itemFrames_;
  // Tells deferred steps whether the bar still exists.
  std::shared_ptr<StatusBar*> life_;
};

}  // namespace tolv::app
