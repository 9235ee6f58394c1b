#pragma once

#include <string>

namespace tolv::core::testing {

// The two bodies the churning peer alternates: large enough that a write
// takes a while, each line telling which body it belongs to.
inline std::string churnBody(int which) {
  std::string body;
  for (int line = 0; line < 40'000; ++line)
    body += (which == 0 ? "alpha\t" : "beta\t") + std::to_string(line) + "\n";
  return body;
}

}  // namespace tolv::core::testing
