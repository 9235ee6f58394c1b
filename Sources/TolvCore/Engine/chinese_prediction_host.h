#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace tolv::core {

// What a Chinese prediction is asked about: the text before the caret in the
// host's own UTF-16 code units, and whether that text reaches back to the
// start of the document.
struct ChinesePredictionHost {
  std::vector<std::uint16_t> units;
  bool documentStart = false;

  ChinesePredictionHost(std::vector<std::uint16_t> units, bool documentStart);
  ChinesePredictionHost(std::string_view text, bool documentStart);

  friend bool operator==(const ChinesePredictionHost&, const ChinesePredictionHost&) = default;
};

}  // namespace tolv::core
