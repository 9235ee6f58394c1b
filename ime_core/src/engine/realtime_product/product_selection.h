#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/realtime_product/explanation.h"
#include "engine/zh_realtime/complete_filter.h"

namespace ime::realtime_product {

// Which readings lead a page: the literal reading of the keys or a swapped
// one, the ordered anchors (the lead first, one per word), and the rule by
// which the page admits further readings.
struct ProductSelection {
  std::vector<Explanation> anchors;
  std::optional<Explanation> selected;
  std::optional<Explanation> alternate;  // the swapped reading that lost but stays close
  bool exclude_edited = false;
  std::uint8_t admission = zh_realtime::kAdmitUnswapped;
  std::set<std::string, std::less<>> anchor_words;
};

// The gate's decision between the best literal reading and the best swapped
// one (within 1.0 of the literal): the swap leads only when it beats the
// literal by 3.0, by 1.5 when it crosses a syllable boundary, by nothing when
// the literal is itself inexact; a losing swap stays as the alternate. No
// anchors yet.
ProductSelection gate_readings(std::optional<Explanation> literal, std::optional<Explanation> swapped);

// The literal reading the swap gate weighs: the best unswapped reading, unless
// it corrects a typo (a doubled or swapped letter) while a reading of the keys
// as typed exists. Over a reading with no abbreviation a correction never
// leads; over one with an abbreviation only by the swap's margin of 3.0.
std::optional<Explanation> literal_reading(std::optional<Explanation> best,
                                           std::optional<Explanation> as_typed);

}  // namespace ime::realtime_product
