#pragma once

#include <ostream>
#include <span>
#include <string>

namespace tolv::app::PanelChromeRenderer {

// "--render-panels <dir>": every tool panel in its frame with fixture
// content, in the light and then the dark appearance, each written as
// "<case>.png" or "<case>_dark.png": the panel with its shadow, 36 points
// from every edge of a plain canvas, at twice the point resolution. Prints
// one line per picture and the folder on `out`; true when all twenty were
// written. Without a folder it prints its usage and returns false.
bool run(std::span<const std::string> args, std::ostream& out);

}  // namespace tolv::app::PanelChromeRenderer
