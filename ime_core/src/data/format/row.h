#pragma once

#include <cstdint>

namespace ime::format {

// One stored n-gram row: the following word and its value (a corpus count, or
// a probability coefficient over the scale in a probability lexicon).
struct Row {
  std::uint32_t word_id;
  std::uint32_t value;
};
static_assert(sizeof(Row) == 8);

}  // namespace ime::format
