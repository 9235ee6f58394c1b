#pragma once

#include "engine/engine/engine.h"

namespace tolv::langdata {

// The engine of the Chinese folder built from real data, opened once for the
// whole test program; a test that changes its engine opens its own.
const ime::engine::Engine& chinese();
ime::engine::Engine open_chinese();

}  // namespace tolv::langdata
