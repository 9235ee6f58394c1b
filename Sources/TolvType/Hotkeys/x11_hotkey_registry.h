#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "TolvType/Hotkeys/hotkey_registry.h"

namespace tolv::app {

// Global hot keys as passive key grabs on the root window of the X display:
// a grab that another client holds already is refused with the X error's
// code. Each combination is grabbed with and without Caps Lock and Num Lock,
// so that the lock keys do not disarm it. Command is the Super modifier and
// Option the Alt one. Events are read on the Qt main loop.
class X11HotkeyRegistry final : public HotkeyRegistry {
 public:
  // None when no X display can be opened (no DISPLAY, a Wayland-only
  // session); `error` then says why.
  static std::unique_ptr<X11HotkeyRegistry> open(std::string* error = nullptr);
  ~X11HotkeyRegistry() override;

  void installHandler(Handler handler) override;
  void removeHandler() override;
  Status registerHotkey(std::uint32_t id, DesktopKeyCombo combo) override;
  void unregisterHotkey(std::uint32_t id) override;
  // X keeps no list of the desktop's own shortcuts: a held combination shows
  // as a refused grab instead, so the list is empty.
  std::optional<nlohmann::json> systemHotkeys() const override;

 private:
  struct Display;
  explicit X11HotkeyRegistry(std::unique_ptr<Display> display);
  void readEvents();

  std::unique_ptr<Display> display_;
  Handler handler_;
  std::map<std::uint32_t, DesktopKeyCombo> grabbed_;
  std::optional<std::uint32_t> pressed_;
};

}  // namespace tolv::app
