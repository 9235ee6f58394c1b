#pragma once

#include <cstdint>
#include <optional>

#include <nlohmann/json.hpp>

namespace tolv::core {

// A JSON number that is a whole number within 64 bits, written as an integer
// or with a zero fraction ("10.0"); none for anything else, Booleans included.
std::optional<std::int64_t> exactInt64(const nlohmann::json& value);
// The same, with a fraction first truncated toward zero ("10.9" reads 10).
std::optional<std::int64_t> truncatedInt64(const nlohmann::json& value);

}  // namespace tolv::core
