#pragma once

#include <string_view>

namespace tolv::platform {

// The input-method frameworks TolvType serves.
enum class InputFramework { none, ibus, fcitx5 };

// The framework of the session: fcitx5 when it owns its name on the session
// bus (it also answers on IBus's name, but takes no IBus engines), else
// IBus when its daemon answers, else none.
InputFramework runningInputFramework();

// "IBus", "fcitx5"; for none both, as messages name what is missing.
std::string_view nameOf(InputFramework framework);

}  // namespace tolv::platform
