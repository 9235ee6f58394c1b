#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>

#include <QObject>
#include <QPointF>
#include <QRectF>
#include <QSize>

#include "TolvType/CandidatePanel/candidate_panel.h"
#include "TolvType/Panels/panel_chrome_panel.h"
#include "TolvType/Panels/panel_pick_delivery.h"
#include "TolvType/Panels/tool_panel_coordinator.h"

class QKeyEvent;
class QWidget;

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class ActiveClient;
class PanelChrome;
class WeOutsideClickSource;

// The base of the floating tool panels (phrases, clipboard, emoji): a small
// window in the panel frame that opens at the mouse pointer above the
// application the user types in without taking the focus from it, so that
// a pick lands where the user was typing. It captures that client when it
// shows, writes a pick into it on the next turn of the main queue after
// leaving the screen, and goes away on a click outside it, Escape and the
// close shortcut. Keys typed into the client while it is up reach it through
// the input controller. Main thread only.
class NonActivatingToolPanel : public QObject, public AnyNonActivatingToolPanel {
 public:
  struct Environment {
    ActiveClient* tracker = nullptr;
    platform::Scheduler* mainQueue = nullptr;
    std::shared_ptr<core::ImeSettings> settings;
    // The screens and the pointer.
    CandidatePanel::Environment screens;
    // Clicks in other applications; none leaves those to the controller.
    WeOutsideClickSource* outsideClicks = nullptr;

    // The process's services.
    static Environment standard();
  };

  // `size` is that of the content below the title bar; no window is built
  // until the first show.
  NonActivatingToolPanel(std::string titleKey, QSize size, Environment environment);
  ~NonActivatingToolPanel() override;
  NonActivatingToolPanel(const NonActivatingToolPanel&) = delete;
  NonActivatingToolPanel& operator=(const NonActivatingToolPanel&) = delete;

  bool handleKeyDown(const platform::InputMethodEvent& event) override;
  bool isVisible() const override;
  void hide() override;
  void toggle();
  virtual void show();
  void applyAppearance(core::AppearanceMode mode);
  void refreshContent();
  // The frame as a showing fills it: the title, the title accessory and
  // fresh content; its close button calls `onClose`.
  std::unique_ptr<PanelChrome> makeChrome(std::function<void()> onClose);

  // None before the first show; then kept and only hidden.
  PanelChromePanel* window() const { return window_.get(); }
  PanelChrome* chrome() const { return chrome_; }
  const std::shared_ptr<PanelPickDelivery>& pickDelivery() const { return pickDelivery_; }

  // The window is this much taller than the content: the title bar.
  static constexpr int kTitleBarHeight = 40;
  // Where the panel opens relative to the pointer, and how far it keeps
  // from the screen's edges.
  static constexpr int kBelowPointer = 12;
  static constexpr int kAbovePointer = 20;
  static constexpr int kScreenMargin = 8;
  // The frame of a panel of `size` opened with the pointer at `mouse` on a
  // screen whose free area is `visible`.
  static QRectF placement(QSize size, QPointF mouse, QRectF visible);

 protected:
  // The content, built anew for every showing; it takes its pick action
  // from makePickAction so that picks belong to that showing.
  virtual QWidget* makeContent() = 0;
  // Placed in the title bar before the close button; none by default.
  virtual QWidget* makeTitleAccessory() { return nullptr; }
  // Ends editing in the panel (a field commits its value); false when a
  // field refuses, which keeps the panel up.
  virtual bool finishPanelEditing();
  // The pick action of the current showing; `onAccepted` runs after a
  // confirmed insertion.
  PanelPickDelivery::PickAction makePickAction(std::function<void(const std::string& text)> onAccepted);

  bool eventFilter(QObject* watched, QEvent* event) override;

 private:
  void buildWindow();
  void place();
  void installDismissMonitors();
  void removeDismissMonitors();
  void takeOffScreen();
  bool keyOfPanel(QKeyEvent& event);
  // What a close of the window by other means asks and does.
  bool windowShouldClose();
  void windowWillClose();

  std::string titleKey_;
  QSize size_;
  Environment environment_;
  std::shared_ptr<PanelPickDelivery> pickDelivery_ = PanelPickDelivery::make();
  std::unique_ptr<PanelChromePanel> window_;
  PanelChrome* chrome_ = nullptr;  // owned by the window
  bool monitoring_ = false;
  // A field of the panel shows an input method's composition: its keys
  // belong to that composition.
  bool composing_ = false;
  // Tells deferred hides whether the panel still exists.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
