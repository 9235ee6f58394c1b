#pragma once

#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "engine/realtime_product/decoder.h"
#include "engine/realtime_product/publication.h"

namespace ime::realtime_product {

// The rows of a page that offers single characters only: each unswapped
// first word of one character that the user has not rejected, in the order
// of the first words, scored against the best first word (which scores
// exactly 1), each with its native path.
Result<std::vector<Publication>> character_rows(Decoder& decoder, const ImeQueryToken* token);

}  // namespace ime::realtime_product
