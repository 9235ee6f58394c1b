#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

namespace ime::query_observation {

// The keys each layout takes as typed input.
struct Layout {
  // Full keyboard: a to z. Keypad: the digits 2 to 9. Shared-letter keys:
  // the letters that name their own key. No key on an unknown layout.
  static bool accepts_key(std::uint32_t layout, std::uint8_t key);
};

// How much of a query's encoded form its observed keys consumed.
struct QueryObservation {
  std::size_t key_count = 0;
  std::vector<std::size_t> boundaries;  // encoded length after key i, as recorded
  std::size_t encoded_length = 0;

  // The encoded length consumed after `keys` keys: none past the key count;
  // the recorded boundary while one is recorded; else the whole length.
  std::optional<std::size_t> consumed_encoded(std::size_t keys) const;
};

}  // namespace ime::query_observation
