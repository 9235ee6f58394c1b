#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tolv::platform {

// The text-input protocols the session's Wayland compositor offers its
// clients, by their interface names ("zwp_text_input_manager_v3", ...): how
// a toolkit without an input-method module of its own reaches the input
// method. None outside a Wayland session or when the compositor does not
// answer.
std::optional<std::vector<std::string>> waylandTextInputProtocols();

}  // namespace tolv::platform
