#pragma once

#include <compare>
#include <string>
#include <vector>

#include "certified/zh_prediction/exact/rank.h"

namespace ime::zh_prediction::exact {

// One exact decision between two words, kept as evidence of a choice.
struct Comparison {
  Rank left_rank;
  Rank right_rank;
  std::string left;
  std::string right;
  std::strong_ordering order = std::strong_ordering::equal;  // greater: left ranks above right
  DecidingKey deciding_key = DecidingKey::kGain;

  // {"left":…,"right":…,"left_rank":…,"right_rank":…,"order":…,"deciding_key":…}
  // with the order as "less", "equal" or "greater".
  std::string json() const;
};

// Why a word was chosen exactly: its rank and the comparisons made while
// choosing it, in the order they were made.
struct Proof {
  Rank rank;
  std::vector<Comparison> comparisons;

  // {"rank":…,"comparisons":[…]}
  std::string json() const;
};

}  // namespace ime::zh_prediction::exact
