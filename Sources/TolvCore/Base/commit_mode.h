#pragma once

#include <array>
#include <string>
#include <string_view>
#include <utility>

#include "TolvCore/Base/raw_values.h"

namespace tolv::core {

// intercept: the composition stays marked until a candidate is chosen;
// direct: characters go straight into the client.
enum class CommitMode { intercept, direct };

template <>
struct RawValues<CommitMode> {
  static constexpr std::array<std::pair<CommitMode, std::string_view>, 2> rows{{
      {CommitMode::intercept, "intercept"},
      {CommitMode::direct, "direct"},
  }};
};

std::string displayName(CommitMode mode);
std::string_view chineseName(CommitMode mode);

}  // namespace tolv::core
