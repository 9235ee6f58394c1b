#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tolv::core {

// The nine case-suffix groups of traditional Mongolian (genitive to
// ablative), each with its written forms. The input session offers them after
// a stem; a candidate that is such a suffix shows its group as its label.
namespace MvfSuffixGroups {

// Joins a suffix to its stem in running text.
inline constexpr std::string_view joiner = "\u202F";

// The forms of group 1...9 in their stored order; empty for any other number.
std::vector<std::string> forms(int group);

// The first group that lists the text after a leading joiner; none when the
// text does not start with the joiner or no group lists the rest.
std::optional<int> groupOfJoinedSuffix(std::string_view text);

}  // namespace MvfSuffixGroups

}  // namespace tolv::core
