#pragma once

#include <span>
#include <string_view>
#include <vector>

namespace ime::engine::confusion_pairs {

// A letter users type in place of another, and what the mix-up costs.
struct ConfusionPair {
  char32_t from;
  char32_t to;
  double cost;
};

// The mix-ups of a language, in a fixed order; none for a language without
// a table ("mn_cyrl", "kk_arab", "mvf", "bo" and "ug" have one).
std::span<const ConfusionPair> for_language(std::string_view lang);

// The Tibetan table: aspirated and unaspirated letters, the two vowel
// carriers, two vowel signs one way only, and every consonant with its
// subjoined form; built on first use and shared by the whole process.
const std::vector<ConfusionPair>& bo_pairs();

}  // namespace ime::engine::confusion_pairs
