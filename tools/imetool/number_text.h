#pragma once

#include <charconv>
#include <string>

namespace imetool {

// The shortest text that reads back as the same double.
inline std::string shortest(double value) {
  char buffer[32];
  const auto end = std::to_chars(buffer, buffer + sizeof buffer, value).ptr;
  return std::string(buffer, end);
}

}  // namespace imetool
