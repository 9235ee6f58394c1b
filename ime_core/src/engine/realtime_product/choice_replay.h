#pragma once

// What choice learning asks of the realtime decoder: replays of frozen
// receipts, receipts of whole words, and the observations learning scores.
// None of them decodes the whole input but the training analysis; each fails
// with a message, "cancelled" once the token is set.

#include <cstdint>
#include <string_view>
#include <utility>

#include "base/query_token.h"
#include "base/result.h"
#include "certified/proof_search/arc.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/analysis_page.h"
#include "engine/realtime_product/decoder.h"
#include "learning/choice_observation/observed_choice.h"
#include "learning/choice_receipt/native_choice_path.h"

namespace ime::realtime_product {

// The id a frozen arc's word has now: the user word of its text with its
// reading, else the lexicon word of its text listed under its reading.
Result<std::uint32_t> choice_resolve_word(const engine::Engine& engine, const proof_search::Arc& arc);

// A decoder of the request with its first words and wholes, never decoded.
Result<Decoder> choice_replay_decoder(const engine::Engine& engine, const ZhAnalysisRequest& request,
                                      const ImeQueryToken* token);

// Proves that a frozen receipt still holds under the engine: every word with
// its reading, the arcs connected over the request's graph, the row's text,
// reading and tokens. The result is the receipt with its words' present ids
// and its scores derived again; identity and query unchanged.
Result<choice_receipt::NativeChoicePath> zh_choice_replay_path(const engine::Engine& engine,
                                                               const ZhAnalysisRequest& request,
                                                               const choice_receipt::NativeChoicePath& frozen,
                                                               const ImeQueryToken* token);

// The bound receipt of a word typed as the whole input, known by its text
// and reading: a user word or a lexicon word with that reading.
Result<choice_receipt::NativeChoicePath> zh_choice_registered_whole(const engine::Engine& engine,
                                                                    const ZhAnalysisRequest& request,
                                                                    std::string_view text,
                                                                    std::string_view reading,
                                                                    const ImeQueryToken* token);

// The page of the ordinary request with every retained explanation as
// learning sees it (an empty observation when nothing was selected).
Result<std::pair<ZhAnalysisPage, choice_observation::TrainingObservation>> zh_choice_observe(
    const engine::Engine& engine, const ZhAnalysisRequest& request, const ImeQueryToken* token);

// A receipt replayed as an ordinary row and observed with its program, which
// must give its replayed scores bit for bit; never comparable.
Result<choice_observation::ObservedChoice> zh_choice_observe_fixed(
    const engine::Engine& engine, const ZhAnalysisRequest& request,
    const choice_receipt::NativeChoicePath& path, const ImeQueryToken* token);

}  // namespace ime::realtime_product
