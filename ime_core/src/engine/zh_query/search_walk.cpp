#include "engine/zh_query/search_walk.h"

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
#include "chinese/pinyin/syl_dag_agreement.h"
#include "engine/zh_query/edge_scores.h"

namespace ime::engine::zh_search_walk {
namespace {

using lexical_prefix_index::EntryRange;
using lexical_prefix_index::SidMask;
using zh_composition::InputPiece;
using zh_lattice::SharedPieces;
using zh_lattice::SpanEntry;
using zh_lattice::SpanTable;
using zh_span_words::Offer;
using zh_span_words::SpanOffers;

// A walk takes at most this many distinct states at one node, best first:
// on the full keyboard more than any input needs, on the keypad the fewest
// that keep the first three readings of everyday input. A state with more
// syllables than kExpandedSyllables is not expanded, so exact words have
// at most 8 syllables.
constexpr std::size_t kStatesPerNode = 8192;
constexpr std::size_t kKeypadStatesPerNode = 512;
constexpr std::size_t kExpandedSyllables = 7;
// Continuation masks pay off only at busy nodes.
constexpr std::size_t kMaskThreshold = 5;
// A kept walk keeps the states of the nodes this close to the end: a key
// steps on from those within a syllable of the change.
constexpr std::size_t kKeptNodes = 16;

// The order of the states arriving at one node, best first: the higher
// priority, then the smaller code, then the marks, then the path with
// fewer inexact edges, then the syllable ends. It is total, so which of two
// tied paths a walk takes never depends on the order they arrived in.
bool before(const Prefix& a, const Prefix& b) {
  if (const auto order = total_order(a.priority, b.priority); order != 0) return order > 0;
  if (a.code != b.code) return a.code < b.code;
  const auto marks = [](const Prefix& p) {
    return std::tuple(p.flags.swapped, p.flags.cross_left, p.match_class, p.flags.inexact, p.flags.corrected);
  };
  if (marks(a) != marks(b)) return marks(a) < marks(b);
  if (const auto order = total_order(a.score, b.score); order != 0) return order > 0;
  return std::lexicographical_compare(a.bounds.begin(), a.bounds.begin() + static_cast<std::ptrdiff_t>(a.count),
                                      b.bounds.begin(), b.bounds.begin() + static_cast<std::ptrdiff_t>(b.count));
}

// The order in which offers over one span are folded: the offers of the
// start's completions first, then those of likelier paths (by priority,
// then the later node, then as the states of a node are ordered), each
// path's in the order it made them. A word two paths give with the same
// score is thus the likelier prefix's.
bool offered_first(const Prefix* a, const Prefix* b) {
  if (a == nullptr || b == nullptr) return a == nullptr && b != nullptr;
  if (const auto order = total_order(a->priority, b->priority); order != 0) return order > 0;
  if (a->node != b->node) return a->node > b->node;
  return before(*a, *b);
}

// States alike in this are one state: the best of them is taken.
std::string distinct_key(const Prefix& state) {
  std::string key = state.code;
  key.push_back('\0');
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

// The offers a walk made over one span, each with the path that made it
// (none for the start's completions).
struct SpanMade {
  Arrivals arrivals;
  std::vector<const Prefix*> plain_by;
  std::vector<const Prefix*> swapped_by;

  void add(Offer offer, const Prefix* by) {
    const bool swapped = offer.entry.flags.swapped;
    (swapped ? arrivals.offers.swapped : arrivals.offers.plain).push_back(std::move(offer));
    (swapped ? swapped_by : plain_by).push_back(by);
  }
};

// Puts a span's offers in the order they are folded in.
void order_offers(std::vector<Offer>& offers, const std::vector<const Prefix*>& by) {
  std::vector<std::size_t> order(offers.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
  std::stable_sort(order.begin(), order.end(),
                   [&](std::size_t a, std::size_t b) { return offered_first(by[a], by[b]); });
  std::vector<Offer> ordered;
  ordered.reserve(offers.size());
  for (const std::size_t i : order) ordered.push_back(std::move(offers[i]));
  offers = std::move(ordered);
}

// The offers a walk made, by end node, each with the paths that made them.
using PendingOffers = std::map<std::uint16_t, SpanMade>;

}  // namespace

class Walker::Impl {
 public:
  Impl(const Engine& engine, const pinyin::SylDag& graph, std::uint32_t layout, const ImeQueryToken* token)
      : engine_(engine),
        graph_(graph),
        table_(*engine.assets().zh->table),
        users_(engine.zh_user_words()),
        token_(token),
        end_node_(static_cast<std::uint16_t>(graph.end_node())),
        states_per_node_(layout == pinyin::kLayoutT9 ? kKeypadStatesPerNode : kStatesPerNode),
        completion_penalty_(zh_completion_penalty(graph)) {}

  // Whether the kept walk of a start still holds the states a walk on from
  // `agreed` steps from (those of every node an edge into the change or a
  // completion of the open tail starts at) and those this graph keeps.
  bool can_resume(const StartWalk& walk, std::uint16_t agreed) {
    if (!resume_from_) {
      std::uint16_t from = std::min<std::uint16_t>(
          agreed, static_cast<std::uint16_t>(end_node_ > kKeptNodes ? end_node_ - kKeptNodes : 0));
      for (const pinyin::SylEdge& edge : graph_.edges)
        if (edge.to >= agreed && edge.from < from) from = edge.from;
      for (std::uint16_t node = 0; node < from; ++node) {
        if (!expansions(node).empty()) {
          from = node;
          break;
        }
      }
      resume_from_ = from;
    }
    return std::all_of(walk.taken.begin(), walk.taken.end(), [&](const TakenStates& taken) {
      return taken.node < *resume_from_ || taken.node >= agreed || taken.states.size() == taken.count;
    });
  }

  // Walks the start afresh, or on from `agreed` when `walk` holds its walk
  // over a graph that agrees with this one up to that node; `made` gets the
  // offers over the spans that end at or after it.
  bool walk(StartWalk& walk, std::uint16_t agreed, MadeOffers& offers) {
    PendingOffers made;
    std::map<std::uint16_t, std::vector<Prefix>> arriving;
    const bool resumed = agreed > walk.start;
    if (resumed) {
      std::erase_if(walk.taken, [&](const TakenStates& t) { return t.node >= agreed; });
    } else {
      walk.taken.clear();
      Prefix initial;
      initial.node = walk.start;
      initial.range = engine_.translit_root_range();
      arriving[walk.start].push_back(std::move(initial));
    }
    if (!complete_from_start(walk.start, made)) return false;
    // The kept states step again only into the nodes the change touched,
    // and complete the open tail.
    for (const TakenStates& taken : walk.taken) {
      if (taken.states.empty()) continue;
      const auto edges = graph_.edges_from(taken.node);
      if ((edges.empty() || edges.back().to < agreed) && expansions(taken.node).empty()) continue;
      for (const Prefix& state : taken.states) {
        if (!expand(walk.start, state, agreed, made, arriving)) return false;
      }
    }
    while (!arriving.empty() && arriving.begin()->first < end_node_) {
      auto [node, states] = std::move(*arriving.begin());
      arriving.erase(arriving.begin());
      TakenStates& taken = walk.taken.emplace_back(take(node, std::move(states)));
      for (const Prefix& state : taken.states) {
        if (!expand(walk.start, state, 0, made, arriving)) return false;
      }
    }
    for (auto& [end, span] : made) {
      order_offers(span.arrivals.offers.plain, span.plain_by);
      order_offers(span.arrivals.offers.swapped, span.swapped_by);
      offers.emplace(end, std::move(span.arrivals));
    }
    return true;
  }

 private:
  // The distinct states of a node, best first, as many as the cap takes.
  TakenStates take(std::uint16_t node, std::vector<Prefix> states) const {
    std::sort(states.begin(), states.end(), before);
    TakenStates taken;
    taken.node = node;
    const auto counted = [&] {
      taken.count = taken.states.size();
      return std::move(taken);
    };
    std::unordered_set<std::string> seen;
    for (Prefix& state : states) {
      if (!seen.insert(distinct_key(state)).second) continue;
      if (taken.states.size() == states_per_node_) {
        taken.capped = true;
        break;
      }
      taken.states.push_back(std::move(state));
    }
    return counted();
  }

  // The state's completions and its steps along the edges into nodes from
  // `from` on.
  bool expand(std::uint16_t start, const Prefix& state, std::uint16_t from, PendingOffers& made,
              std::map<std::uint16_t, std::vector<Prefix>>& arriving) {
    if (state.count > kExpandedSyllables) return true;
    if (state.count > 0 && state.node < end_node_ && !complete_from_state(start, state, made)) return false;
    auto mask = continuation_mask(state);
    if (!mask) return false;
    for (const pinyin::SylEdge& edge : graph_.edges_from(state.node)) {
      if (cancelled(token_)) return false;
      if (edge.to < from) continue;
      if (!step(state, edge, *mask, made, arriving)) return false;
    }
    return true;
  }

  // A completion's words, each one offer, in the order it found them.
  bool complete(const ZhPrefixQuery& query, const Prefix* by, PendingOffers& made) {
    SpanTable found;
    if (!engine_.zh_collect_prefix_words_controlled(query, found, token_)) return false;
    for (const auto& [span, group] : found) {
      for (const auto& [key, entry] : group) {
        Offer offer;
        offer.entry = entry;
        offer.words.push_back(key.first);
        offer.completion = true;
        made[span.second].add(std::move(offer), by);
      }
    }
    return true;
  }

  // What the keys from the node to the end may become.
  const std::vector<std::string>& expansions(std::uint16_t node) {
    if (node >= expansions_.size()) expansions_.resize(node + 1);
    if (!expansions_[node]) expansions_[node] = pinyin::tail_expansions(table_, graph_, node);
    return *expansions_[node];
  }

  bool complete_from_start(std::uint16_t start, PendingOffers& made) {
    for (const std::string& expansion : expansions(start)) {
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
      if (!complete(query, nullptr, made)) return false;
    }
    return true;
  }

  bool complete_from_state(std::uint16_t start, const Prefix& state, PendingOffers& made) {
    for (const std::string& expansion : expansions(state.node)) {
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
      if (!complete(query, &state, made)) return false;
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
        SidMask user_mask{};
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
            add_sid(user_mask, sid);
        }
        user = user_masks_.emplace(state.code, user_mask).first;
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

  bool step(const Prefix& state, const pinyin::SylEdge& edge, const std::optional<SidMask>& mask,
            PendingOffers& made, std::map<std::uint16_t, std::vector<Prefix>>& arriving) {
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
    Offer offer;
    offer.exact = stepped->exact;
    offer.offered_end = stepped->words.end;
    const auto& codes = users_.code_index();
    auto user = std::lower_bound(codes.begin(), codes.end(), next.code,
                                 [](const auto& item, const std::string& text) { return item.first < text; });
    for (; user != codes.end() && user->first == next.code; ++user)
      offer.words.push_back(user->second | zh_lattice::kUserWordBit);

    const bool offers = !offer.exact.empty() || !offer.words.empty();
    const bool user_prefix =
        edge.to < end_node_ && !users_.entries().empty() && users_.has_code_prefix(next.code + '\'');
    const bool continues = edge.to < end_node_ && (user_prefix || !next.range.empty());
    // A step that neither offers nor goes on needs no pieces.
    if (!offers && !continues) return true;
    next.pieces = with_piece(state.pieces, graph_.input_of(edge));
    if (offers) {
      SpanEntry& entry = offer.entry;
      entry.bounds = next.bounds;
      entry.pieces = next.pieces;
      entry.code = std::make_shared<const std::string>(next.code);
      entry.score = next.score;
      entry.flags = next.flags;
      entry.match_class = next.match_class;
      entry.clean = next.score == 0.0;
      // Only a step that offers words makes a span: a walk that stepped
      // more edges of a node without offers is the same walk.
      SpanMade& span = made[edge.to];
      if (stepped->capped) ++span.arrivals.id_cap_binds;
      span.add(std::move(offer), &state);
    }

    if (!continues) return true;
    double prior = 0.0;
    if (!user_prefix) {
      auto found = range_prior(next.range);
      if (!found) return false;
      prior = *found;
    }
    next.priority = next.score + prior;
    arriving[edge.to].push_back(std::move(next));
    return true;
  }

  const Engine& engine_;
  const pinyin::SylDag& graph_;
  const pinyin::SyllableTable& table_;
  const user_model::ZhUserWords& users_;
  const ImeQueryToken* token_;
  std::uint16_t end_node_;
  std::size_t states_per_node_;
  double completion_penalty_;
  std::map<std::tuple<std::uint64_t, std::uint64_t, std::size_t>, SidMask> lexical_masks_;
  std::unordered_map<std::string, SidMask> user_masks_;
  std::map<std::pair<std::uint64_t, std::uint64_t>, double> range_priors_;
  std::vector<std::optional<std::vector<std::string>>> expansions_;
  std::optional<std::uint16_t> resume_from_;
};

Walker::Walker(const Engine& engine, const pinyin::SylDag& graph, std::uint32_t layout, const ImeQueryToken* token)
    : impl_(std::make_unique<Impl>(engine, graph, layout, token)) {}
Walker::~Walker() = default;

bool Walker::can_resume(const StartWalk& walk, std::uint16_t agreed) { return impl_->can_resume(walk, agreed); }

bool Walker::walk(StartWalk& walk, std::uint16_t agreed, MadeOffers& offers) {
  return impl_->walk(walk, agreed, offers);
}

// The start nodes of a graph: node 0 and every node an edge ends at before
// the end.
std::vector<std::uint16_t> start_nodes(const pinyin::SylDag& graph) {
  const std::size_t end_node = graph.end_node();
  std::vector<std::uint16_t> starts;
  if (end_node > 0) starts.push_back(0);
  for (const pinyin::SylEdge& edge : graph.edges) {
    if (edge.to < end_node) starts.push_back(edge.to);
  }
  std::sort(starts.begin(), starts.end());
  starts.erase(std::unique(starts.begin(), starts.end()), starts.end());
  return starts;
}

// How far the kept walk serves the new graph: nothing when there is none,
// or it was made for another layout.
std::uint16_t kept_nodes(const ZhSearchState& state, const pinyin::SylDag& graph, std::uint32_t layout) {
  if (!state.graph || state.layout != layout) return 0;
  return static_cast<std::uint16_t>(pinyin::agreeing_nodes(*state.graph, graph));
}

ZhSearchCounters settle(StartWalk& walk, const pinyin::SylDag& graph) {
  ZhSearchCounters counters;
  for (TakenStates& taken : walk.taken) {
    counters.states += taken.count;
    counters.cap_binds += taken.capped ? 1 : 0;
    // What the next key steps on from: the states near the end.
    if (taken.node + kKeptNodes < graph.end_node()) std::vector<Prefix>().swap(taken.states);
  }
  counters.most_states = counters.states;
  return counters;
}

}  // namespace ime::engine::zh_search_walk
