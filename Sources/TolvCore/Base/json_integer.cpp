/*
 * Reads JSON numbers as 64-bit integers, checking the range before each cast that could overflow.
 */
#include "TolvCore/Base/json_integer.h"

#include <cmath>
#include <limits>

namespace tolv::core {

std::optional<std::int64_t> exactInt64(const nlohmann::json& value) {
  // Tested first because is_number_integer is also true for unsigned values: 2^63 would otherwise
  // skip the range check and turn negative.
  if (value.is_number_unsigned()) {
    const auto number = value.get<std::uint64_t>();
    if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max())) return std::nullopt;
    return static_cast<std::int64_t>(number);
  }
  if (value.is_number_integer()) return value.get<std::int64_t>();
  if (value.is_number_float()) {
    const double number = value.get<double>();
    // -2^63 fits, 2^63 does not.
    if (std::trunc(number) == number && number >= -9223372036854775808.0 && number < 9223372036854775808.0) {
      return static_cast<std::int64_t>(number);
    }
  }
  return std::nullopt;
}

std::optional<std::int64_t> truncatedInt64(const nlohmann::json& value) {
  // -0.5 reads 0. Infinity and NaN stay what they are under trunc, and exactInt64 refuses them.
  if (value.is_number_float()) return exactInt64(nlohmann::json(std::trunc(value.get<double>())));
  return exactInt64(value);
}

}  // namespace tolv::core
