/*
 * Keeps the suffix forms in one table and reads it in two directions, from group number to forms
 * and from joined text to group number. Group numbers start at 1 at the interface, while the array
 * starts at 0, so both directions subtract one when they index.
 */
#include "TolvCore/Base/mvf_suffix_groups.h"

#include <array>

namespace tolv::core::MvfSuffixGroups {
namespace {

constexpr int kGroupCount = 9;

using SuffixGroups = std::array<std::vector<std::string>, kGroupCount>;

// The table is built on the first call and then shared, and the reference stays valid while the
// program runs.
const SuffixGroups& suffixGroups() {
  static const SuffixGroups groups{{
      {"\u1836\u1822\u1828", "\u1824\u1828", "\u1824", "\u1826\u1828", "\u1826"},  // 1 genitive
      {"\u1836\u1822", "\u1822"},                                                  // 2 accusative
      {"\u1833\u1824", "\u1832\u1824", "\u1833\u1826", "\u1832\u1826"},            // 3 dative-locative
      {"\u182A\u1820\u1837", "\u1822\u1836\u1820\u1837", "\u182A\u1821\u1837",
       "\u1822\u1836\u1821\u1837"},  // 4 instrumental
      {"\u182A\u1820\u1828", "\u1822\u1836\u1820\u1828", "\u182A\u1821\u1828",
       "\u1822\u1836\u1821\u1828"},  // 5 reflexive possessive
      {"\u1833\u1820\u182D\u1820\u1828", "\u1832\u1820\u182D\u1820\u1828", "\u1833\u1821\u182D\u1821\u1828",
       "\u1832\u1821\u182C\u1821\u1828"},  // 6 terminative
      {"\u1828\u1824\u182D\u1824\u1833", "\u1824\u1833", "\u1828\u1826\u182D\u1826\u1833",
       "\u1826\u1833"},  // 7 plural
      {"\u1833\u1820\u182C\u1822", "\u1832\u1820\u182C\u1822", "\u1833\u1821\u182C\u1822",
       "\u1832\u1821\u182C\u1822"},                  // 8 attributive locative
      {"\u1820\u1834\u1820", "\u1821\u1834\u1821"},  // 9 ablative
  }};
  return groups;
}

}  // namespace

// The caller gets its own copy of the list. Group 9 reads index 8; 0 and 10 give an empty list.
std::vector<std::string> forms(int group) {
  if (group < 1 || group > kGroupCount) return {};
  return suffixGroups()[static_cast<std::size_t>(group - 1)];
}

std::optional<int> groupOfJoinedSuffix(std::string_view text) {
  if (!text.starts_with(joiner)) return std::nullopt;
  // The joiner is three bytes long in UTF-8. Text that is just the joiner leaves an empty suffix,
  // which equals no form.
  const std::string_view suffix = text.substr(joiner.size());
  for (int group = 1; group <= kGroupCount; ++group) {
    for (const std::string& form : suffixGroups()[static_cast<std::size_t>(group - 1)]) {
      if (form == suffix) return group;
    }
  }
  return std::nullopt;
}

}  // namespace tolv::core::MvfSuffixGroups
