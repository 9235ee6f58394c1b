#pragma once

#include <memory>

#include <ime_core.h>

namespace tolv::core {

struct EngineStringRelease {
  void operator()(char* text) const { ime_free_string(text); }
};

// A text the engine handed over to the caller, released exactly once with
// the engine's own free function.
using EngineString = std::unique_ptr<char, EngineStringRelease>;

}  // namespace tolv::core
