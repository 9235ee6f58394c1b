#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>

namespace ime::zh_realtime {

// Admission of readings by their swap marker.
inline constexpr std::uint8_t kAdmitUnswapped = 0;
inline constexpr std::uint8_t kAdmitSwapped = 1;
inline constexpr std::uint8_t kAdmitAny = 2;

// Which decoded readings a search of the decoder accepts.
struct CompleteFilter {
  using WordSet = std::set<std::string, std::less<>>;

  // A reading below `value` passes only when its word is admitted; without
  // an admitted set the floor is not applied at all.
  struct Floor {
    double value = 0;
    std::optional<WordSet> admitted;
  };

  std::optional<std::string> word;  // the reading's word must be this one
  std::optional<std::string> keys;  // the reading must be typed with these keys
  WordSet excluded;
  std::optional<Floor> floor;
  bool exclude_edited = false;  // refuse swapped and corrected readings
  std::uint8_t admission = kAdmitAny;
};

}  // namespace ime::zh_realtime
