#include "chinese/query_observation/query_observation.h"

#include "chinese/input_events/keyboard_layouts.h"

namespace ime::query_observation {

bool Layout::accepts_key(std::uint32_t layout, std::uint8_t key) {
  switch (layout) {
    case input_events::kLayoutFull:
      return key >= 'a' && key <= 'z';
    case input_events::kLayoutT9:
      return key >= '2' && key <= '9';
    case input_events::kLayoutDual:
      return key >= 'a' && key <= 'z' &&
             input_events::kLetterKeys[layout][key - 'a'] == static_cast<char>(key);
    default:
      return false;
  }
}

std::optional<std::size_t> QueryObservation::consumed_encoded(std::size_t keys) const {
  if (keys > key_count) return std::nullopt;
  if (keys < boundaries.size()) return boundaries[keys];
  return encoded_length;
}

}  // namespace ime::query_observation
