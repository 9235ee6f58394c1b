/*
 * Keeps one running lowest and highest value per tensor name, widened call by call, and returns
 * them as JSON.
 */
#include "activation_ranges.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include <nlohmann/json.hpp>

namespace nuvesk::ocr::tools {

void ActivationRanges::Add(const std::string& name, std::span<const float> values) {
  // The range starts inverted, so the first finite value sets both ends. If it is still inverted
  // after the loop, nothing finite came and the name gets no entry.
  auto lowest = std::numeric_limits<float>::infinity();
  auto highest = -std::numeric_limits<float>::infinity();
  for (const float value : values) {
    if (!std::isfinite(value)) continue;
    lowest = std::min(lowest, value);
    highest = std::max(highest, value);
  }
  if (lowest > highest) return;
  const auto [found, added] = ranges_.try_emplace(name, lowest, highest);
  if (added) return;
  found->second.first = std::min(found->second.first, lowest);
  found->second.second = std::max(found->second.second, highest);
}

nlohmann::json ActivationRanges::ToJson() const {
  nlohmann::json ranges = nlohmann::json::object();
  for (const auto& [name, range] : ranges_) ranges[name] = {range.first, range.second};
  return ranges;
}

}  // namespace nuvesk::ocr::tools
