#pragma once

#include <QPalette>

#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::app::ZaRI {

// The palette that gives a window the appearance the user chose: a light or
// a dark window colour, or no colour role at all for the system's (the
// window then follows the application's palette).
QPalette appearancePalette(core::AppearanceMode mode);

}  // namespace tolv::app::ZaRI
