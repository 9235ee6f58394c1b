#pragma once

// Which of the rows that spell one word a candidate page keeps: a word with
// an admitted full reading shows as that reading, or as its best partial
// word when no unedited full reading of it exists; anchors close to the lead
// stay near it.

#include <cstddef>
#include <functional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/explanation.h"
#include "engine/realtime_product/product_selection.h"

namespace ime::realtime_product {

using WordSet = std::set<std::string, std::less<>>;

// At most this many readings follow the lead before the first words.
inline constexpr std::size_t kNearAnchors = 6;

// The selection's marker rule admits the reading.
bool admits(const ProductSelection& selection, const Explanation& reading);
// The reading is the selection's alternate: the same whole, or the same
// sentence path of the same class.
bool is_alternate(const ProductSelection& selection, const Explanation& reading);

// Each of `words`, with whether some full reading of it is admitted and
// whether an admitted one is neither swapped nor corrected.
Result<MembershipMap> collect_membership(const Decoder& decoder, const ProductSelection& selection,
                                         std::span<const std::string_view> words, const ImeQueryToken* token);

// The words with an admitted full reading whose admitted readings are all
// edited, the lead's word aside: the only words `choose_partials` may show as
// their best partial.
Result<WordSet> edited_only_words(const Decoder& decoder, const ProductSelection& selection,
                                  const Explanation* lead, const ImeQueryToken* token);

struct PartialChoice {
  std::vector<Partial> kept;
  WordSet kept_words;  // admitted words shown as their best partial
};

// Keeps the partials whose word has no admitted full reading, and for a word
// whose admitted readings are all edited its best clean partial (never the
// lead's word). Fails for a partial word the map does not hold.
Result<PartialChoice> choose_partials(std::vector<Partial> partials, const MembershipMap& membership,
                                      const Explanation* lead, const ImeQueryToken* token);

// The words of the whole-input readings the selection admits.
WordSet admitted_whole_words(const Decoder& decoder, const ProductSelection& selection);

struct AnchorSplit {
  std::vector<Explanation> near;  // right after the lead
  std::vector<Explanation> far;   // after the first words and single characters
};

// The anchors after the lead: those shown as a kept partial are dropped, the
// first few admitted whole words or readings within reach of the lead floor
// are near, the rest far.
AnchorSplit split_anchors(const ProductSelection& selection, const WordSet& kept_words,
                          const WordSet& admitted_wholes, double lead_floor);

}  // namespace ime::realtime_product
