#pragma once

#include <cstdint>
#include <optional>

namespace ime::zh_prediction::search {

inline constexpr const char* kInvalidResourceLimits = "invalid_resource_limits";

// Budgets of one search; an absent one is unlimited, a present one must be
// positive.
struct SearchLimits {
  // Heap entries popped for expansion.
  std::optional<std::uint64_t> max_popped;
  // Tree nodes generated below the root.
  std::optional<std::uint64_t> max_generated;
  // Bit length of any exact integer.
  std::optional<std::uint64_t> max_bits_limit;

  bool valid() const { return max_popped != 0 && max_generated != 0 && max_bits_limit != 0; }
};

}  // namespace ime::zh_prediction::search
