#pragma once

#include <ostream>

namespace tolv::app::SettingsSmoke {

// The name of the store the self-check writes into, never the user's own.
inline constexpr const char* kSuiteName = "cn.sarvelun.inputmethod.TolvType.smoke";

// Checks the settings store end to end over a store of its own, emptied
// before and after: factory defaults, write-and-read round trips with their
// clamping, the interface texts, the skin palettes, the recall flags built
// from the recall switches, the change notification and the reset. One line
// per check on `out`, then the outcome; true when every check passed.
bool run(std::ostream& out);

}  // namespace tolv::app::SettingsSmoke
