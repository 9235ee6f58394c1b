#pragma once

#include <cstddef>
#include <span>
#include <string_view>
#include <vector>

#include "base/query_token.h"
#include "base/result.h"
#include "chinese/pinyin/syl_dag.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/engine/engine.h"
#include "engine/zh_realtime/kept_graph.h"

namespace ime::realtime_product {

// Brings a composition's word graph to a word search over `graph`, the
// keys `typed`: the arcs ending before `from` stay as they are, and the
// search's `arcs`, which all end at `from` or later, are made canonical
// and appended by their end, with their rankings and protection. With
// `spans`, the search's span counts, every arc is numbered again in the
// complete canonical list; without, each keeps the number the search
// gave it, else its canonical position among `arcs`. Fails with
// "cancelled" or on a non-finite score, and then holds nothing.
Status update_word_graph(const engine::Engine& engine, zh_realtime::KeptGraph& kept, const pinyin::SylDag& graph,
                         std::string_view typed, std::vector<zh_lattice::WordArc> arcs, std::size_t from,
                         std::span<const engine::ZhSpanCount> spans, const ImeQueryToken* token);

}  // namespace ime::realtime_product
