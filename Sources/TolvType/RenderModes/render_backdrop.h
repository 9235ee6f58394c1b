#pragma once

#include <optional>
#include <ostream>

#include "TolvCore/Settings/settings_enumerations.h"

namespace tolv::app::RenderBackdrop {

// The backdrop a render draws with: the one TOLV_RENDER_BACKDROP names, else
// (unset or empty) the user's. A named one overrides the setting for every
// read of this process, never for the stored preference. Nothing, after a
// line on `out` that lists the names, when the variable names no backdrop.
std::optional<core::Backdrop> apply(std::ostream& out);

}  // namespace tolv::app::RenderBackdrop
