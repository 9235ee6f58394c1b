#pragma once

#include <cstdint>
#include <limits>

namespace ime {

// counter += amount, stopping at the largest unsigned 64-bit value instead of
// wrapping: a total or a statistic is never smaller than what went into it.
inline void saturating_add(std::uint64_t& counter, std::uint64_t amount = 1) {
  counter = amount > std::numeric_limits<std::uint64_t>::max() - counter
                ? std::numeric_limits<std::uint64_t>::max()
                : counter + amount;
}

}  // namespace ime
