#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/zh_lattice/zh_cand.h"
#include "engine/engine/candidate_map.h"

namespace ime::capi {

// The JSON texts that the query functions return: compact, keys in a fixed
// order, strings escaped so that no text ever holds a NUL byte, scores with
// exactly 12 decimals (`zh_lattice::score_text`). Chinese candidate rows and
// compositions are written by their own modules.

using engine::ScoredWord;

using zh_lattice::ZhRowSource;
using zh_lattice::ZhSyllableItem;

// [{"w":word,"s":score},...]
std::string to_json(std::span<const ScoredWord> candidates);

// As to_json, each object ending with "t": the word's space-separated
// pieces, empty ones dropped, joined with U+001F.
std::string predict_json_with_tokens(std::span<const ScoredWord> candidates);

// Chinese analysis rows, each ending with "source". The rows, their sources
// and their native choice paths (of which only the count matters here) run in
// parallel; differing lengths or a fired token fail.
Result<std::string> zh_analysis_candidates_json_controlled(std::span<const zh_lattice::ZhCand> rows,
                                                           std::span<const ZhRowSource> sources,
                                                           std::size_t native_path_count,
                                                           const ImeQueryToken* token);

// [{"w":..,"s":..,"start":..,"end":..},...]; QueryCancelled when the token
// fired.
Result<std::string, QueryCancelled> zh_syllables_json_controlled(std::span<const ZhSyllableItem> items,
                                                                 const ImeQueryToken* token);

}  // namespace ime::capi
