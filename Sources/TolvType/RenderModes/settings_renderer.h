#pragma once

#include <ostream>
#include <span>
#include <string>
#include <vector>

#include "TolvType/Settings/settings_tab.h"

// Draws every page of the settings window, off screen and in the real
// window with its chrome, over the user's settings, into one PNG file per
// tab: "--render-settings <dir> [tab…]". The appearance, the window's height
// and the backdrop come from TOLV_RENDER_DARK, TOLV_RENDER_HEIGHT and
// TOLV_RENDER_BACKDROP. Nothing stored is written.
namespace tolv::app::SettingsRenderer {

// `args` are the arguments after the flag: the output folder, then tab
// names. True when every requested tab was written; false without a folder,
// when no tab name is known or the backdrop name is not.
bool run(std::span<const std::string> args, std::ostream& out);

// The tabs `names` ask for, in their order and repeats: the names that are
// tabs; names beginning with "-" are options, not names. Every tab when no
// name is given; empty when names were given but none is a tab.
std::vector<SettingsTab> requestedTabs(std::span<const std::string> names);

// The window's height from TOLV_RENDER_HEIGHT's value (null when unset): a
// decimal number of points, else 720.
int windowHeight(const char* value);

}  // namespace tolv::app::SettingsRenderer
