// The Chinese word search: every lexicon and user word that a stretch of a
// syllable graph may stand for, found by a best-first walk per start node.

#include <algorithm>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <unordered_map>
#include <unordered_set>
#include <utility>
#include <vector>

#include "base/fatal.h"
#include "base/total_order.h"
#include "engine/engine/engine.h"
#include "engine/zh_query/edge_scores.h"
#include "engine/zh_query/span_words.h"

namespace ime::engine {
namespace {

using lexical_prefix_index::Cursor;
using lexical_prefix_index::EntryRange;
using lexical_prefix_index::SidMask;
using zh_composition::InputPiece;
using zh_lattice::PathFlags;
using zh_lattice::SharedPieces;
using zh_lattice::SpanEntry;
using zh_lattice::SpanTable;
using zh_lattice::WordArc;
using zh_span_words::Offer;
using zh_span_words::SpanOffers;

// The walk of one start ends after this many distinct states; a state with
// more syllables than kExpandedSyllables is not expanded, so exact words
// have at most 8 syllables.
constexpr std::size_t kStatesPerStart = 8192;
constexpr std::size_t kExpandedSyllables = 7;
// Continuation masks pay off only at busy nodes.
constexpr std::size_t kMaskThreshold = 5;

constexpr std::size_t kParallelStarts = 12;

// One state of the walk: a path of syllables from the start node.
struct Prefix {
  std::string code;  // spellings joined by apostrophes
  Cursor cursor;     // where the code stands in the lexical prefix index
  SharedPieces pieces;
  std::uint16_t node = 0;
  zh_lattice::SyllableBounds bounds{};
  double score = 0;  // the edge penalties so far
  double priority = 0;
  std::size_t count = 0;  // syllables taken
  EntryRange range;       // codes that continue the code past an apostrophe
  PathFlags flags;
  std::uint8_t match_class = 0;
};

// Heap order, greatest on top: higher priority, then the later node, then
// the smaller code.
bool lower_priority(const Prefix& a, const Prefix& b) {
  if (const auto order = total_order(a.priority, b.priority); order != 0) return order < 0;
  if (a.node != b.node) return a.node < b.node;
  return a.code > b.code;
}

std::string visited_key(const Prefix& state) {
  std::string key = state.code;
  key.push_back('\0');
  key.push_back(static_cast<char>(state.node >> 8));
  key.push_back(static_cast<char>(state.node & 0xff));
  key.push_back(static_cast<char>((state.flags.swapped ? 1 : 0) | (state.flags.cross_left ? 2 : 0) |
                                  (state.match_class << 2)));
  return key;
}

void add_sid(SidMask& mask, pinyin::Sid sid) {
  if (sid >= lexical_prefix_index::kMaxSyllables) fatal("syllable id beyond the mask");
  mask[sid / 64] |= std::uint64_t{1} << (sid % 64);
}

bool has_sid(const SidMask& mask, pinyin::Sid sid) {
  if (sid >= lexical_prefix_index::kMaxSyllables) fatal("syllable id beyond the mask");
  return (mask[sid / 64] >> (sid % 64) & 1) != 0;
}

SharedPieces with_piece(const SharedPieces& pieces, InputPiece piece) {
  auto grown = pieces ? std::make_shared<std::vector<InputPiece>>(*pieces)
                      : std::make_shared<std::vector<InputPiece>>();
  grown->push_back(std::move(piece));
  return grown;
}

// The offers of one start node, by span.
using StartOffers = std::map<zh_lattice::Span, SpanOffers>;

struct ChunkArcs {
  std::vector<WordArc> all;  // numbered within their spans
  std::vector<WordArc> from_start;
  std::vector<std::pair<zh_lattice::Span, std::uint32_t>> span_counts;
  ZhSearchCounters counters;
};

// The search of the start nodes of one chunk. The memo tables serve every
// start of the chunk; they only save work and never change a result.
class ChunkSearch {
 public:
  ChunkSearch(const Engine& engine, const pinyin::SylDag& graph, const ZhArcDemand& demand,
              const ImeQueryToken* token)
      : engine_(engine),
        graph_(graph),
        table_(*engine.assets().zh->table),
        users_(engine.zh_user_words()),
        demand_(demand),
        token_(token),
        end_node_(static_cast<std::uint16_t>(graph.end_node())),
        completion_penalty_(zh_completion_penalty(graph)) {}

  Result<ChunkArcs, QueryCancelled> run(std::span<const std::uint16_t> starts) {
    ChunkArcs arcs;
    for (const std::uint16_t start : starts) {
      if (cancelled(token_)) return QueryCancelled{};
      StartOffers offers;
      if (!complete_from_start(start, offers) || !walk(start, offers)) return QueryCancelled{};
      for (const auto& [span, span_offers] : offers) {
        auto made = zh_span_words::span_arcs(engine_, span, span_offers, demand_, counters_, token_);
        if (!made) return QueryCancelled{};
        arcs.all.insert(arcs.all.end(), std::make_move_iterator(made->arcs.begin()),
                        std::make_move_iterator(made->arcs.end()));
        arcs.from_start.insert(arcs.from_start.end(), std::make_move_iterator(made->from_start.begin()),
                               std::make_move_iterator(made->from_start.end()));
        arcs.span_counts.emplace_back(span, made->count);
      }
    }
    arcs.counters = counters_;
    return arcs;
  }

 private:
  // A completion's words, each one offer, in the order it found them.
  bool complete(const ZhPrefixQuery& query, StartOffers& offers, bool swapped) {
    SpanTable found;
    if (!engine_.zh_collect_prefix_words_controlled(query, found, token_)) return false;
    for (const auto& [span, group] : found) {
      std::vector<Offer>& target = swapped ? offers[span].swapped : offers[span].plain;
      for (const auto& [key, entry] : group) {
        Offer offer;
        offer.entry = entry;
        offer.words.push_back(key.first);
        offer.completion = true;
        target.push_back(std::move(offer));
      }
    }
    return true;
  }

  bool complete_from_start(std::uint16_t start, StartOffers& offers) {
    for (const std::string& expansion : pinyin::tail_expansions(table_, graph_, start)) {
      if (cancelled(token_)) return false;
      ZhPrefixQuery query;
      query.code = expansion;
      query.start = start;
      query.end = end_node_;
      query.lo = 0;
      query.hi = engine_.assets().translit.size();
      query.base_score = completion_penalty_;
      query.per_byte_penalty = completion_penalty_;
      query.match_class = zh_lattice::kMatchAmbiguous;
      query.pieces = with_piece(nullptr, graph_.open_input(table_, start, expansion));
      if (!complete(query, offers, false)) return false;
    }
    return true;
  }

  bool complete_from_state(std::uint16_t start, const Prefix& state, StartOffers& offers) {
    for (const std::string& expansion : pinyin::tail_expansions(table_, graph_, state.node)) {
      if (cancelled(token_)) return false;
      const std::string code = state.code + '\'' + expansion;
      ZhPrefixQuery query;
      query.code = code;
      query.start = start;
      query.end = end_node_;
      query.lo = state.range.start;
      query.hi = state.range.end;
      query.base_score = state.score + completion_penalty_;
      query.per_byte_penalty = completion_penalty_;
      query.bounds = std::span(state.bounds).first(state.count);
      query.flags = state.flags;
      query.match_class = state.match_class | zh_lattice::kMatchAmbiguous;
      query.pieces = with_piece(state.pieces, graph_.open_input(table_, state.node, expansion));
      if (!complete(query, offers, state.flags.swapped)) return false;
    }
    return true;
  }

  // The syllables that may follow the state's code in some lexicon or user
  // reading; none when every syllable may.
  Result<std::optional<SidMask>, QueryCancelled> continuation_mask(const Prefix& state) {
    if (state.count == 0 || graph_.edges_from(state.node).size() < kMaskThreshold)
      return std::optional<SidMask>();
    const auto lexical_key = std::tuple(state.range.start, state.range.end, state.code.size() + 1);
    auto lexical = lexical_masks_.find(lexical_key);
    if (lexical == lexical_masks_.end()) {
      auto mask = engine_.indexed_translit_mask_controlled(state.cursor, token_);
      if (!mask) return QueryCancelled{};
      lexical = lexical_masks_.emplace(lexical_key, *mask).first;
    }
    SidMask mask = lexical->second;
    if (!users_.entries().empty()) {
      auto user = user_masks_.find(state.code);
      if (user == user_masks_.end()) {
        SidMask made{};
        const std::string prefix = state.code + '\'';
        const auto& codes = users_.code_index();
        auto entry =
            std::lower_bound(codes.begin(), codes.end(), prefix,
                             [](const auto& item, const std::string& text) { return item.first < text; });
        for (; entry != codes.end() && entry->first.starts_with(prefix); ++entry) {
          if (cancelled(token_)) return QueryCancelled{};
          const std::string_view rest = std::string_view(entry->first).substr(prefix.size());
          for (const pinyin::Sid sid :
               table_.ids_by_keys(rest.substr(0, rest.find('\'')), pinyin::kLayoutFull))
            add_sid(made, sid);
        }
        user = user_masks_.emplace(state.code, made).first;
      }
      for (std::size_t i = 0; i < mask.size(); ++i) mask[i] |= user->second[i];
    }
    return std::optional<SidMask>(mask);
  }

  Result<double, QueryCancelled> range_prior(EntryRange range) {
    const auto key = std::pair(range.start, range.end);
    if (const auto known = range_priors_.find(key); known != range_priors_.end()) return known->second;
    auto prior = engine_.translit_range_prior_controlled(range.start, range.end, token_);
    if (!prior) return QueryCancelled{};
    range_priors_.emplace(key, *prior);
    return *prior;
  }

  bool walk(std::uint16_t start, StartOffers& offers) {
    std::vector<Prefix> queue;
    Prefix initial;
    initial.node = start;
    initial.range = engine_.translit_root_range();
    queue.push_back(std::move(initial));
    std::unordered_set<std::string> visited;
    std::size_t taken = 0;
    while (!queue.empty()) {
      std::pop_heap(queue.begin(), queue.end(), lower_priority);
      Prefix state = std::move(queue.back());
      queue.pop_back();
      if (cancelled(token_)) return false;
      if (taken == kStatesPerStart) {
        ++counters_.budget_binds;
        break;
      }
      if (!visited.insert(visited_key(state)).second) continue;
      ++taken;
      ++counters_.states;
      counters_.most_states = std::max(counters_.most_states, taken);
      if (state.count > kExpandedSyllables) continue;
      if (state.count > 0 && state.node < end_node_ &&
          !complete_from_state(start, state, offers))
        return false;
      auto mask = continuation_mask(state);
      if (!mask) return false;
      for (const pinyin::SylEdge& edge : graph_.edges_from(state.node)) {
        if (cancelled(token_)) return false;
        if (!step(start, state, edge, *mask, offers, queue)) return false;
      }
    }
    return true;
  }

  bool step(std::uint16_t start, const Prefix& state, const pinyin::SylEdge& edge,
            const std::optional<SidMask>& mask, StartOffers& offers, std::vector<Prefix>& queue) {
    const bool swap_edge = edge.swap == pinyin::kSwapLegal || edge.swap == pinyin::kSwapCrossLeft;
    if ((mask && !has_sid(*mask, edge.sid)) || (state.flags.swapped && swap_edge)) return true;

    Prefix next;
    next.code = state.code;
    if (!next.code.empty()) next.code.push_back('\'');
    next.code += table_.syllable(edge.sid);
    next.count = state.count + 1;
    next.bounds = state.bounds;
    next.bounds[state.count] = edge.to;
    next.node = edge.to;
    next.score = state.score + zh_edge_penalty(edge);
    next.flags = state.flags;
    next.flags.swapped |= edge.swap != pinyin::kSwapNone;
    next.flags.cross_left |= edge.swap == pinyin::kSwapCrossLeft;
    next.flags.inexact |= edge.abbreviated != 0 || edge.corrected != 0;
    next.flags.corrected |= edge.corrected != 0;
    next.match_class = state.match_class;
    if (edge.abbreviated) {
      next.match_class |= zh_lattice::kMatchAbbreviated;
    } else if (!zh_explicit_edge(graph_, edge) && table_.syllable(edge.sid).size() >= 2) {
      next.match_class |= zh_lattice::kMatchAmbiguous;
    }

    auto stepped = engine_.indexed_translit_step_controlled(state.cursor, edge.sid, token_);
    if (!stepped) return false;
    next.cursor = stepped->cursor;
    next.range = stepped->continuing;
    if (stepped->capped) ++counters_.id_cap_binds;
    Offer offer;
    offer.exact = stepped->exact;
    offer.offered_end = stepped->words.end;
    const auto& codes = users_.code_index();
    auto user = std::lower_bound(codes.begin(), codes.end(), next.code,
                                 [](const auto& item, const std::string& text) { return item.first < text; });
    for (; user != codes.end() && user->first == next.code; ++user)
      offer.words.push_back(user->second | zh_lattice::kUserWordBit);

    next.pieces = with_piece(state.pieces, graph_.input_of(edge));
    if (!offer.exact.empty() || !offer.words.empty()) {
      SpanEntry& entry = offer.entry;
      entry.bounds = next.bounds;
      entry.pieces = next.pieces;
      entry.code = std::make_shared<const std::string>(next.code);
      entry.score = next.score;
      entry.flags = next.flags;
      entry.match_class = next.match_class;
      entry.clean = next.score == 0.0;
      SpanOffers& span = offers[{start, edge.to}];
      (next.flags.swapped ? span.swapped : span.plain).push_back(std::move(offer));
    }

    if (edge.to >= end_node_) return true;
    double prior = 0.0;
    if (!users_.entries().empty() && users_.has_code_prefix(next.code + '\'')) {
      prior = 0.0;
    } else if (!next.range.empty()) {
      auto found = range_prior(next.range);
      if (!found) return false;
      prior = *found;
    } else {
      return true;
    }
    next.priority = next.score + prior;
    queue.push_back(std::move(next));
    std::push_heap(queue.begin(), queue.end(), lower_priority);
    return true;
  }

  const Engine& engine_;
  const pinyin::SylDag& graph_;
  const pinyin::SyllableTable& table_;
  const user_model::ZhUserWords& users_;
  const ZhArcDemand& demand_;
  const ImeQueryToken* token_;
  std::uint16_t end_node_;
  double completion_penalty_;
  std::map<std::tuple<std::uint64_t, std::uint64_t, std::size_t>, SidMask> lexical_masks_;
  std::unordered_map<std::string, SidMask> user_masks_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, double> range_priors_;
  ZhSearchCounters counters_;
};

}  // namespace

void ZhSearchCounters::add(const ZhSearchCounters& other) {
  states += other.states;
  most_states = std::max(most_states, other.most_states);
  budget_binds += other.budget_binds;
  id_cap_binds += other.id_cap_binds;
  below_cut += other.below_cut;
  cut_dropped += other.cut_dropped;
}

Result<ZhWordSearch, QueryCancelled> Engine::zh_search_words_controlled(const pinyin::SylDag& graph,
                                                                        std::uint32_t layout,
                                                                        const ImeQueryToken* token,
                                                                        unsigned workers,
                                                                        ZhArcDemand demand) const {
  if (cancelled(token)) return QueryCancelled{};
  if (!assets_->zh) fatal("zh assets");
  if (!zh_unkept_words_stay_out()) demand.every_word = true;
  const std::size_t end_node = graph.end_node();
  std::vector<std::uint16_t> starts;
  if (end_node > 0) starts.push_back(0);
  for (const pinyin::SylEdge& edge : graph.edges) {
    if (cancelled(token)) return QueryCancelled{};
    if (edge.to < end_node) starts.push_back(edge.to);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());

  const std::size_t parts = layout == pinyin::kLayoutT9 && starts.size() >= kParallelStarts ? workers : 1;
  auto chunks = ordered_chunks::map(starts, parts, [&](std::span<const std::uint16_t> chunk) {
    return ChunkSearch(*this, graph, demand, token).run(chunk);
  });
  if (!chunks) return QueryCancelled{};
  // The chunks hold the spans in order and their arcs by span, word, table
  // and class: numbers within a span become numbers in the whole list.
  ZhWordSearch found;
  std::uint32_t before = 0;
  for (ChunkArcs& chunk : *chunks) {
    auto span = chunk.span_counts.begin();
    for (WordArc& arc : chunk.all) {
      for (; span->first != zh_lattice::Span{arc.start, arc.end}; ++span) before += span->second;
      *arc.number += before;
    }
    for (; span != chunk.span_counts.end(); ++span) before += span->second;
    found.all.insert(found.all.end(), std::make_move_iterator(chunk.all.begin()),
                     std::make_move_iterator(chunk.all.end()));
    found.from_start.insert(found.from_start.end(), std::make_move_iterator(chunk.from_start.begin()),
                            std::make_move_iterator(chunk.from_start.end()));
    found.counters.add(chunk.counters);
  }
  return found;
}

}  // namespace ime::engine
