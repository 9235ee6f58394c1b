#pragma once

#include <cstdint>

namespace tolv::core {

// How many rules of the Mongolian normaliser's two files could be built.
struct VurelRuleStats {
  std::int64_t mainTotal = 0;     // main-file lines that gave a pattern
  std::int64_t mainCompiled = 0;  // rules built from them
  std::int64_t mainRegex = 0;     // of which regular expressions
  std::int64_t postTotal = 0;     // post-file entries with a pattern
  std::int64_t postCompiled = 0;  // rules built from them

  // mainCompiled / mainTotal, 1 without main rules.
  double mainCompileRate() const;
  bool operator==(const VurelRuleStats&) const = default;
};

}  // namespace tolv::core
