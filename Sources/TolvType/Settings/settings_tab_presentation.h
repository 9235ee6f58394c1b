#pragma once

#include <string_view>

#include <QString>

#include "TolvType/Kit/kit_symbols.h"
#include "TolvType/Settings/settings_tab.h"

namespace tolv::app {

// How the sidebar presents a tab: the localisation key of its title, looked
// up each time it is shown, and its symbol name.
std::string_view settingsTabTitleKey(SettingsTab tab);
KitSymbol settingsTabIcon(SettingsTab tab);

}  // namespace tolv::app
