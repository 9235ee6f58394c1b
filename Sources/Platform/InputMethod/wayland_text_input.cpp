/*
 * Connects to the compositor for a moment, collects the announced interface names that contain
 * "text_input" through a registry listener, and disconnects.
 */
#include "Platform/InputMethod/wayland_text_input.h"

#include <cstdint>
#include <string_view>

#include <wayland-client.h>

namespace tolv::platform {
namespace {

void globalAnnounced(void* data, wl_registry*, std::uint32_t, const char* interface, std::uint32_t) {
  const std::string_view name = interface;
  if (name.find("text_input") != std::string_view::npos)
    static_cast<std::vector<std::string>*>(data)->emplace_back(name);
}

// Globals that vanish during the short connection are ignored, but the listener slot still needs a
// function to call.
void globalRemoved(void*, wl_registry*, std::uint32_t) {}

constexpr wl_registry_listener kListener{globalAnnounced, globalRemoved};

}  // namespace

std::optional<std::vector<std::string>> waylandTextInputProtocols() {
  wl_display* display = wl_display_connect(nullptr);
  if (display == nullptr) return std::nullopt;
  std::vector<std::string> protocols;
  wl_registry* registry = wl_display_get_registry(display);
  wl_registry_add_listener(registry, &kListener, &protocols);
  // The compositor announces its globals before it answers the roundtrip, so the list is complete
  // once this returns.
  const bool answered = wl_display_roundtrip(display) >= 0;
  wl_registry_destroy(registry);
  wl_display_disconnect(display);
  if (!answered) return std::nullopt;
  return protocols;
}

}  // namespace tolv::platform
