#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "TolvCore/Engine/zh_inline_mix_plan.h"

namespace tolv::core::ZhInlineMix {

// How the core asks the engine for a plan: the engine library's planner, or a
// stand-in in tests.
struct PlannerFunctions {
  // The reply to a NUL-terminated JSON request, released with releaseText, or
  // null with the reason in lastError.
  char* (*plan)(const char* request);
  void (*releaseText)(char* text);
  // The calling thread's last engine error, or null.
  const char* (*lastError)();

  // The engine library's functions.
  static const PlannerFunctions& engine();
};

// Asks the engine where English words (when `english`) and emoji (when
// `emoji`) go among the Chinese candidates `words` of the pinyin `keys` typed
// on `layout`. Never fails loudly: on any fault it logs one warning under
// the engine category and gives nothing, and the caller keeps its list.
std::optional<Plan> plan(std::string_view keys, std::int64_t layout, std::span<const std::string> words,
                         bool english, bool emoji, const PlannerFunctions& functions = PlannerFunctions::engine());

// Builds the engine's planning tables, which it otherwise builds on the first
// keystroke, by asking once with nothing typed.
void warmUp(const PlannerFunctions& functions = PlannerFunctions::engine());

}  // namespace tolv::core::ZhInlineMix
