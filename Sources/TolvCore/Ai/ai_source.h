#pragma once

#include <array>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// Where an AI request was served.
enum class AiSource { local, cloud };

template <>
struct RawValues<AiSource> {
  static constexpr std::array<std::pair<AiSource, std::string_view>, 2> rows{{
      {AiSource::local, "local"},
      {AiSource::cloud, "cloud"},
  }};
};

}  // namespace tolv::core
