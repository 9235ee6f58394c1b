#pragma once

#include <utility>

#include "engine/engine/engine.h"
#include "ime_core.h"

// The C handle of an engine: one engine view, owned by the handle.
struct ImeEngine {
  explicit ImeEngine(ime::engine::Engine view) : engine(std::move(view)) {}

  ime::engine::Engine engine;
};
