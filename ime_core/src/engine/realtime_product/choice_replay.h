#pragma once

#include <span>
#include <string>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_search/arc.h"
#include "engine/realtime_product/decoder.h"
#include "learning/choice_receipt/native_choice_path.h"

namespace ime::realtime_product {

// What a row made of the arcs holds before display conversion: the words end
// to end, their readings joined by apostrophes, the words joined by U+001F.
struct ArcsRow {
  std::string text;
  std::string reading;
  std::string tokens;
};
ArcsRow arcs_row(std::span<const proof_search::Arc> arcs);

// The path score of a receipt's arcs (their words as the engine knows them
// now) on the decoder's cached model, added in the decoder's own order: a
// whole word's transition from the query's context plus its bonus; a
// sentence's transitions and bonuses one arc after the other, each arc after
// the two words before it. Every context it needs is prepared on the way, so
// score programs can read them afterwards.
Result<double> replayed_path_score(Decoder& decoder, std::span<const proof_search::Arc> arcs,
                                   choice_receipt::ChoiceOrigin origin, const ImeQueryToken* token);

}  // namespace ime::realtime_product
