#pragma once

#include <string_view>

namespace tolv::platform {

// The input-method frameworks TolvType serves.
enum class InputFramework { none, ibus, fcitx5 };

// Whether a framework serves this session, as its host finds out.
using FrameworkPresence = bool (*)();

// The framework of the session: fcitx5 when it owns its name on the session
// bus (it also answers on IBus's name, but takes no IBus engines), else
// IBus when its daemon answers, else none. Each host tells of its own
// framework (fcitx5OwnsItsName, ibusDaemonAnswers), so that this choice
// links no host's library.
InputFramework runningInputFramework(FrameworkPresence fcitx5OwnsItsName, FrameworkPresence ibusDaemonAnswers);

// "IBus", "fcitx5"; for none both, as messages name what is missing.
std::string_view nameOf(InputFramework framework);

}  // namespace tolv::platform
