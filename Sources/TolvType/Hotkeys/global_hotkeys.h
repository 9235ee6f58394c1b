#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "Platform/Notifications/notification_center.h"
#include "TolvCore/Settings/settings_keys.h"
#include "TolvType/Hotkeys/desktop_shortcut.h"

namespace tolv::core {
class ImeSettings;
}  // namespace tolv::core

namespace tolv::platform {
class Scheduler;
}  // namespace tolv::platform

namespace tolv::app {

class HotkeyRegistry;

// The system-wide hot keys of the ten tool shortcuts: registered with the
// system's hot-key register so that they work whatever application is in
// front; a press (and, for voice input, a release) runs its action on a
// later turn of the main queue, never inside the register's call. The
// input-mode shortcut is never registered here: the input controller handles
// it. Main thread only.
class GlobalHotkeys {
 public:
  // What the hot keys do; an empty action does nothing. The three output
  // toggles (traditional Chinese, full-width, Chinese punctuation) are done
  // here and only show their hint through `flash`.
  struct Actions {
    std::function<void()> toggleClipboardPanel;
    std::function<void()> beginVoiceInput;
    std::function<void()> endVoicePush;
    std::function<void()> recognizeScreenRegion;
    std::function<void()> togglePhrasePanel;
    std::function<void()> toggleEmojiPanel;
    std::function<void()> toggleAiPanel;
    std::function<void()> toggleTranslationWindow;
    // Shows a hint near the bottom of the screen under the pointer.
    std::function<void(const std::string& text)> flash;
  };

  // A candidate for registration; the id is the action's.
  struct Entry {
    std::uint32_t id = 0;
    DesktopShortcut shortcut = DesktopShortcut::clipboard;
    std::function<void()> action;
    std::function<void()> onRelease;
  };

  // `mainQueue` runs the actions and the re-registration after a settings
  // change; the register, the settings and the queue outlive this object.
  GlobalHotkeys(HotkeyRegistry& registry, core::ImeSettings& settings, Actions actions,
                platform::Scheduler& mainQueue);
  // Removes every hot key.
  ~GlobalHotkeys();
  GlobalHotkeys(const GlobalHotkeys&) = delete;
  GlobalHotkeys& operator=(const GlobalHotkeys&) = delete;

  // Installs the event handler when none is, then registers every present
  // entry in order; a refused combination is logged and left out.
  void install();
  // Unregisters everything and registers again from the current settings;
  // the handler stays.
  void reinstall();
  // Unregisters everything, forgets the labels and removes the handler.
  void uninstall();
  // From now on, every settings change re-registers on the main queue.
  void reinstallOnSettingsChanges();

  // The entries the current settings ask for, in registration order.
  std::vector<Entry> entries() const;
  // Each registered hot key's combination label, a space and its title, in
  // registration order.
  const std::vector<std::string>& currentLabels() const { return labels_; }
  bool hasHandler() const { return handlerInstalled_; }

  // False when the desktop keeps the combination for an enabled shortcut of
  // its own, or when its list cannot be read.
  bool systemAllows(DesktopKeyCombo combo) const;
  // The same over a list as HotkeyRegistry::systemHotkeys gives it: every
  // entry must be an object with "enabled" (Boolean), "code" and "modifiers"
  // (numbers); the Caps Lock (0x400) and Num Lock (0x10000) bits of an
  // entry's modifiers are ignored.
  static bool systemAllows(DesktopKeyCombo combo, const std::optional<nlohmann::json>& systemHotkeys);

  // The macOS virtual key code (US ANSI layout) of a letter a to z or one of
  // the hot-key punctuation keys . , / ; ' — the keys a key setting may hold;
  // the text is lower-cased first. None for any other text.
  static std::optional<std::uint32_t> keyCode(std::string_view letter);

 private:
  struct Registration {
    std::function<void()> action;
    std::function<void()> onRelease;
  };
  void registerEntries();
  void unregisterAll();
  void handle(std::uint32_t id, bool released);
  void toggle(core::BoolKey key, std::string_view onHint, std::string_view offHint) const;

  HotkeyRegistry& registry_;
  core::ImeSettings& settings_;
  Actions actions_;
  platform::Scheduler& mainQueue_;
  bool handlerInstalled_ = false;
  std::map<std::uint32_t, Registration> registered_;
  std::vector<std::string> labels_;
  std::optional<platform::NotificationCenter::ObserverId> settingsObserver_;
  // Events queued on the main queue check it, so none runs after this object.
  std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace tolv::app
