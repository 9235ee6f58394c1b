#pragma once

#include <functional>
#include <memory>
#include <string>

#include "TolvCore/Base/language.h"
#include "TolvType/Hotkeys/desktop_key_combo.h"
#include "TolvType/Settings/settings_tab.h"

namespace tolv::core {
class ClipboardHistory;
class EngineRegistry;
class ImeSettings;
class KeyLayoutStore;
class PhraseStore;
}  // namespace tolv::core

namespace tolv::platform {
class NotificationCenter;
class Scheduler;
struct InputMethodEvent;
}  // namespace tolv::platform

namespace tolv::app {

class ActiveClient;
class CandidatePanel;
class CompositionWindow;
class HintBar;
class LatinMode;
class WeDropdownPresenter;

// Everything an input controller reaches outside itself: the process's own
// services by default, a test's fakes otherwise. Every pointer outlives the
// controllers. The tool hooks reach windows that live elsewhere; an empty
// hook does nothing (a check answers false, a title is empty).
struct InputControllerEnvironment {
  // The voice input, the active tool panel, the tool windows and the status bar.
  struct Tools {
    // Voice input: whether a dictation, a delivery or a speech session runs.
    std::function<bool()> voiceRunning;
    std::function<void(bool commit)> stopVoice;
    // The user's cancel; whether a session was cancelled.
    std::function<bool()> cancelVoice;
    std::function<void()> toggleVoice;
    std::function<std::string()> voiceButtonTitle;

    // The one active tool panel.
    std::function<bool()> toolPanelVisible;
    std::function<void()> hideToolPanel;
    // Whether the visible tool panel took a key.
    std::function<bool(const platform::InputMethodEvent&)> toolPanelKeyDown;
    // Hides the active tool panel and forgets it.
    std::function<void()> dismissToolPanel;

    // Shows the panel, or hides it when it is visible.
    std::function<void()> togglePhrasePanel;
    std::function<void()> toggleClipboardPanel;
    std::function<void()> toggleEmojiPanel;
    std::function<void()> recognizeScreenRegion;
    std::function<void()> showAiPanel;
    std::function<void()> showTranslateWindow;
    std::function<void(SettingsTab)> showSettings;
    // Starts the updater when needed and checks now; none without an updater.
    std::function<void()> checkForUpdates;

    std::function<void(bool active)> setStatusBarActive;
    std::function<void()> refreshStatusBar;
    // Copies the clipboard settings into the history and starts or stops
    // watching the clipboard.
    std::function<void()> applyClipboardSettings;
  };

  std::shared_ptr<core::ImeSettings> settings;
  std::shared_ptr<core::EngineRegistry> registry;
  platform::Scheduler* mainQueue = nullptr;
  // Where the settings and the registry post their notifications.
  platform::NotificationCenter* notifications = nullptr;
  CandidatePanel* candidatePanel = nullptr;
  // Shows the composition of a client that cannot; none shows it nowhere.
  CompositionWindow* compositionWindow = nullptr;
  HintBar* hintBar = nullptr;
  LatinMode* latinMode = nullptr;
  ActiveClient* activeClient = nullptr;
  core::KeyLayoutStore* layouts = nullptr;
  core::ClipboardHistory* clipboard = nullptr;
  // The user phrases offered among the candidates; none offers no phrases.
  core::PhraseStore* phrases = nullptr;
  WeDropdownPresenter* dropdown = nullptr;

  // Whether the application's bundle carries a pack of the language.
  std::function<bool(core::Language)> hasBundledPack;
  // Whether the desktop leaves a combination to us (not one of its own).
  std::function<bool(DesktopKeyCombo)> systemAllows;
  // Whether the frontmost application covers a whole screen (game mode).
  std::function<bool()> isFrontmostAppFullscreen;
  // Plays the key click at a volume of 0…1.
  std::function<void(double volume)> playKeyClick;
  // Asks the client configuration for a refresh, not forced.
  std::function<void()> refreshClientConfig;
  // Told of every key a client hands over and of every field that takes the
  // focus (the memory an idle service gives back follows them); may be empty.
  std::function<void()> keyArrived;
  std::function<void()> fieldFocused;
  // The desktop runs a Wayland session, on which the own candidate window
  // cannot be placed at the caret.
  bool waylandSession = false;
  // The host shows candidates in a panel of its own that its users look to
  // (fcitx5's), the automatic choice there.
  bool hostPanelPreferred = false;
  Tools tools;

  // The process's services.
  static InputControllerEnvironment standard();
};

}  // namespace tolv::app
