#pragma once

#include <map>
#include <set>
#include <utility>
#include <vector>

#include "TolvType/Hotkeys/hotkey_registry.h"

namespace tolv::app::testing {

// A hot-key register in memory: it refuses, as a system would, a
// combination that another program holds or that is registered under
// another id, and lets a test press and release registered combinations.
class FakeHotkeyRegistry final : public HotkeyRegistry {
 public:
  static constexpr Status kHeldElsewhere = -9878;

  void installHandler(Handler handler) override {
    handler_ = std::move(handler);
    ++handlerInstalls;
  }
  void removeHandler() override { handler_ = nullptr; }
  Status registerHotkey(std::uint32_t id, DesktopKeyCombo combo) override {
    if (heldByOthers.contains({combo.code, combo.modifiers})) return kHeldElsewhere;
    for (const auto& [other, held] : registered) {
      if (other != id && held == combo) return kHeldElsewhere;
    }
    registered[id] = combo;
    order.push_back(id);
    return 0;
  }
  void unregisterHotkey(std::uint32_t id) override { registered.erase(id); }
  std::optional<nlohmann::json> systemHotkeys() const override { return system; }

  bool hasHandler() const { return static_cast<bool>(handler_); }
  // What the system delivers for a combination: nothing unless registered.
  void deliver(std::uint32_t id, EventKind kind) {
    if (handler_) handler_(id, kind);
  }

  std::map<std::uint32_t, DesktopKeyCombo> registered;
  std::vector<std::uint32_t> order;                                // every successful registration
  std::set<std::pair<std::uint32_t, std::uint32_t>> heldByOthers;  // (code, modifiers)
  std::optional<nlohmann::json> system = nlohmann::json::array();
  int handlerInstalls = 0;

 private:
  Handler handler_;
};

}  // namespace tolv::app::testing
