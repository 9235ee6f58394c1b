#pragma once

#include <cstddef>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/explanation.h"

namespace ime::realtime_product {

// The texts a first word that starts one of the anchors (the lead, then
// `near`) may have: the shorter starts of their words, at character
// boundaries, of two characters or more unless words show converted (a
// partial of one character is never an anchor's first word).
std::vector<std::string> anchor_first_words(const Decoder& decoder, const Explanation& lead,
                                            std::span<const Explanation> near);

// The index among `partials` of the first that is the first word of an
// anchor (the lead, then `near`), ending where a syllable of the anchor's
// reading ends and typed with the very key pieces the anchor starts with;
// none when no partial is. `keys` are the whole query's keys.
Result<std::optional<std::size_t>> find_lead_partial(const Decoder& decoder, std::string_view keys,
                                                     const Explanation& lead,
                                                     std::span<const Explanation> near,
                                                     std::span<const Partial> partials,
                                                     const ImeQueryToken* token);

}  // namespace ime::realtime_product
