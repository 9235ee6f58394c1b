/*
 * Groups words by the digits of their readings, finds the highest-valued word of a group and
 * raises at most one other member past it. The evidence decides who may pass, the stored values
 * what must be passed. Groups share no word, so the hash map's order cannot change the result.
 */
#include "zh_keypad_words.h"

#include <algorithm>
#include <limits>
#include <unordered_map>
#include <vector>

#include "chinese/pinyin/keys.h"
#include "text/utf8.h"

namespace tolv::langdata {
namespace {

// The digits a reading is typed with on the keypad.
std::string digits_of(std::string_view reading) {
  std::string digits;
  for (const char c : reading)
    if (const auto digit = ime::pinyin::t9_digit(c)) digits += *digit;
  return digits;
}

}  // namespace

std::size_t lift_keypad_words(std::span<tools::WordValue> words, std::span<const KeypadEvidence> evidence,
                              double ratio) {
  std::unordered_map<std::string, std::vector<std::size_t>> by_key;
  // `evidence` is indexed without a check, so it must be at least as long as `words`.
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (evidence[i].reading.empty() || ime::utf8::count(words[i].text) < 2) continue;
    by_key[digits_of(evidence[i].reading)].push_back(i);
  }
  const auto weighs_above = [&](std::size_t word, std::size_t other) {
    return evidence[word].essay > ratio * evidence[other].essay &&
           evidence[word].second_model > ratio * evidence[other].second_model;
  };
  std::size_t lifted = 0;
  for (const auto& [key, members] : by_key) {
    std::size_t top = members.front();
    for (const std::size_t i : members)
      if (words[i].value > words[top].value) top = i;
    // One more than the maximum would wrap to 0.
    if (words[top].value == std::numeric_limits<std::uint32_t>::max()) continue;
    const auto preferred = [&](std::size_t word) {
      return std::ranges::all_of(members, [&](std::size_t other) {
        return other == word || (other != top && words[other].value <= words[word].value) ||
               weighs_above(word, other);
      });
    };
    std::size_t best = top;
    // `best == top` means none found yet; on equal essay weights the earlier word stays.
    for (const std::size_t i : members)
      if (i != top && (best == top || evidence[i].essay > evidence[best].essay) && preferred(i)) best = i;
    if (best == top) continue;
    words[best].value = words[top].value + 1;
    ++lifted;
  }
  return lifted;
}

}  // namespace tolv::langdata
