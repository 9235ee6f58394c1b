#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tolv::app::StatusBarRenderer {

// `TolvType --render-statusbar DIR`: draws the floating status bar off screen
// into DIR, expanded for a fixed set of languages, appearances and every
// backdrop, then compact in both appearances, printing a line for each
// picture. The first argument is the folder; the others are ignored. True
// when every picture was written; without a folder, or when
// TOLV_RENDER_BACKDROP names no backdrop, nothing is drawn.
bool run(std::span<const std::string> arguments, std::ostream& out);

}  // namespace tolv::app::StatusBarRenderer
