#pragma once

#include "TolvCore/Engine/native_choice_page.h"

namespace tolv::core {

// The engine owner's own page functions, for every page a real analysis made.
extern const NativePageFunctions engineOwnerPageFunctions;

}  // namespace tolv::core
