#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include <nlohmann/json.hpp>

#include "TolvType/Hotkeys/desktop_key_combo.h"

namespace tolv::app {

// The system's register of global hot keys: combinations held for this
// program whatever application is in front. The production register grabs
// keys on the X display; tests use a fake of their own. Main thread only.
class HotkeyRegistry {
 public:
  enum class EventKind : std::uint32_t { pressed = 5, released = 6 };
  // The id a combination was registered under and what happened to it.
  using Handler = std::function<void(std::uint32_t id, EventKind kind)>;
  // 0 for success; anything else is the system's reason for a refusal.
  using Status = std::int32_t;

  virtual ~HotkeyRegistry() = default;

  // Where presses and releases of registered combinations go from now on.
  virtual void installHandler(Handler handler) = 0;
  virtual void removeHandler() = 0;
  // Refused with a non-zero status when the combination is held elsewhere
  // (by another program or under another id) or cannot be expressed.
  virtual Status registerHotkey(std::uint32_t id, DesktopKeyCombo combo) = 0;
  // Nothing for an id that is not registered.
  virtual void unregisterHotkey(std::uint32_t id) = 0;
  // The shortcuts the desktop keeps for itself: a list of objects with
  // "enabled" (Boolean), "code" and "modifiers" (numbers, in the encoding of
  // DesktopKeyCombo); none when it cannot be read.
  virtual std::optional<nlohmann::json> systemHotkeys() const = 0;
};

}  // namespace tolv::app
