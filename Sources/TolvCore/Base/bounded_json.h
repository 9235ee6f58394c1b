#pragma once

#include <cstddef>
#include <string_view>

#include <nlohmann/json.hpp>

namespace tolv::core {

// The deepest nesting of arrays and objects taken from outside the process
// (the service's replies, tokens, frames). Far beyond any real document, and
// shallow enough that code walking a value recursively (writing it out,
// copying or comparing it) stays well within the stack.
inline constexpr std::size_t kMaxJsonDepth = 128;

// `text` parsed as JSON, or a discarded value when it is not JSON or nests
// arrays and objects deeper than `maxDepth` (a top-level array is depth 1).
// A text too deep is refused before any of it is built.
nlohmann::json parseBoundedJson(std::string_view text, std::size_t maxDepth = kMaxJsonDepth);

}  // namespace tolv::core
