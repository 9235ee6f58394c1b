#pragma once

#include <cstdint>
#include <string>

namespace tolv::core {

// One syllable the engine offers for the first ambiguous stretch of typed
// keys (read from its "w", "s", "start" and "end").
struct ChineseSyllable {
  std::string text;  // as shown
  double score = 0;
  std::int64_t start = 0;  // UTF-8 byte offset into the query's keys
  std::int64_t end = 0;    // one past the last byte

  // Exact, scores included (NaN never equals).
  friend bool operator==(const ChineseSyllable&, const ChineseSyllable&) = default;
};

}  // namespace tolv::core
