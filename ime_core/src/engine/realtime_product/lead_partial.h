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

// Whether the first arc may be the first word of one of the anchors (the
// lead, then `near`): its text a shorter start of an anchor's.
std::function<bool(const zh_realtime::WordArc&)> may_start_anchor(const Decoder& decoder,
                                                                  const Explanation& lead,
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
