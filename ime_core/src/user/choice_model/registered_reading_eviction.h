#pragma once

#include <compare>
#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "base/total_order.h"

namespace ime::choice_model {

// The eviction order of the choice model's registered readings: protected
// texts rank above unprotected ones, then higher personal counts above lower
// (a missing count is +0.0), then bytes. `Protected` is a set and `Counts` a
// map from text to double; both only need `empty`, `find` and `end`.
template <class Protected, class Counts>
std::strong_ordering registered_reading_order(std::string_view a, std::string_view b,
                                              const Protected& protected_texts, const Counts& counts) {
  if (!protected_texts.empty()) {
    const bool a_protected = protected_texts.find(std::string(a)) != protected_texts.end();
    const bool b_protected = protected_texts.find(std::string(b)) != protected_texts.end();
    if (a_protected != b_protected)
      return a_protected ? std::strong_ordering::greater : std::strong_ordering::less;
  }
  if (!counts.empty()) {
    auto count = [&](std::string_view text) {
      const auto entry = counts.find(std::string(text));
      return entry == counts.end() ? 0.0 : entry->second;
    };
    if (const auto order = total_order(count(a), count(b)); order != 0) return order;
  }
  return a.compare(b) <=> 0;
}

// The key to remove from a full table: the smallest under the eviction order,
// scanning `keys` in ascending byte order; nothing for an empty table.
template <class Protected, class Counts>
std::optional<std::string> registered_reading_to_evict(std::span<const std::string> keys,
                                                       const Protected& protected_texts,
                                                       const Counts& counts) {
  if (keys.empty()) return std::nullopt;
  const std::string* choice = &keys.front();
  for (const auto& key : keys.subspan(1)) {
    if (registered_reading_order(key, *choice, protected_texts, counts) < 0) choice = &key;
  }
  return *choice;
}

}  // namespace ime::choice_model
