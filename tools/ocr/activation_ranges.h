#pragma once

// The lowest and highest value each named tensor of a model takes over the
// runs of a calibration, the ranges its 8-bit form is made for.

#include <cstddef>
#include <map>
#include <span>
#include <string>
#include <utility>

#include <nlohmann/json_fwd.hpp>

namespace nuvesk::ocr::tools {

class ActivationRanges {
 public:
  // Widens the range of `name` to cover `values`. Values that are not finite
  // are left out: one of them would make the whole range useless.
  void Add(const std::string& name, std::span<const float> values);

  // {"name": [lowest, highest], ...} of every tensor that took a finite value.
  nlohmann::json ToJson() const;
  std::size_t size() const { return ranges_.size(); }

 private:
  std::map<std::string, std::pair<float, float>> ranges_;
};

}  // namespace nuvesk::ocr::tools
