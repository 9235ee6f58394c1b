#pragma once

#include <ostream>

#include "learning/choice_projection/rat.h"

namespace ime::choice_projection {

// Lets GoogleTest show rationals as "n/d" in failure messages.
inline void PrintTo(const Rat& value, std::ostream* out) { *out << value.to_string(); }

}  // namespace ime::choice_projection
