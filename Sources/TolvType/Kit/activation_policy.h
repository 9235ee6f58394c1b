#pragma once

namespace tolv::app {

// Whether the program shows itself as a regular application, only its
// windows (while a prompt is up), or nothing but its panels (the normal
// state of the input-method server).
enum class ActivationPolicy { regular, accessory, prohibited };

}  // namespace tolv::app
