#pragma once

#include <optional>
#include <string_view>

#include "text/json/json_value.h"

namespace ime::json {

// Reads one JSON document of the engine's dialect (objects, strings, numbers,
// true, false, null; no arrays, no repeated keys). Gives nothing for any text
// that is not acceptable, including text that is not valid UTF-8; callers
// word their own messages. Never recurses, whatever the nesting depth.
std::optional<Value> parse(std::string_view text);

}  // namespace ime::json
