/*
 * Lays a chosen word's reading over the final syllable graph once more, one syllable per round.
 * word_states begins with a single empty state at the start node; step_edges extends each state
 * over the graph's edges, and in the last round step_tail also tries to finish the word from the
 * open tail. Each extension has to bind its piece to the source piece, on its own copy of the
 * state's bindings. After a round the states are thinned by key, and those left after the last
 * round become scored arcs.
 */
#include "engine/choice_joined/word_states.h"

#include <algorithm>
#include <compare>
#include <limits>
#include <memory>
#include <string>
#include <string_view>
#include <tuple>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "chinese/pinyin/keys.h"
#include "engine/choice_joined/best_states.h"
#include "engine/choice_joined/bind_source.h"
#include "engine/zh_query/edge_scores.h"

namespace ime::choice_joined {
namespace {

using zh_composition::InputPiece;

// Nodes are stored as 16-bit numbers, so 65535 is the last valid one and the limit is 65536. The
// >= tests against it guard the narrowing casts to std::uint16_t.
constexpr std::size_t kNodeLimit = std::numeric_limits<std::uint16_t>::max() + std::size_t{1};
constexpr const char* kNoBinding = "selected word has no complete source-to-reading binding";
constexpr const char* kNodeRange = "joined input exceeds native node range";

// One partial placement of the word: the syllables placed so far.
struct WordState {
  std::vector<InputPiece> pieces;  // one final piece per syllable placed
  std::size_t position = 0;
  zh_lattice::SyllableBounds bounds{};
  double score = 0;
  CrossBindings bindings;
  zh_lattice::PathFlags flags;
  std::uint8_t match_class = 0;
  bool completed = false;  // the last syllable was completed from the open tail
};

// Compares every field of a state but its score, so states that are equal here have the same
// future and differ at most in cost. A new field that affects later steps or the finished arc must
// join this comparison, or keep_best_per_key will treat different placements as one.
std::strong_ordering key_cmp(const WordState& a, const WordState& b) {
  if (const auto order = std::lexicographical_compare_three_way(
          a.pieces.begin(), a.pieces.end(), b.pieces.begin(), b.pieces.end(), zh_composition::piece_cmp);
      order != 0)
    return order;
  const auto rest = [](const WordState& s) {
    return std::tie(s.position, s.bounds, s.bindings, s.flags.swapped, s.flags.cross_left, s.flags.inexact,
                    s.flags.corrected, s.match_class, s.completed);
  };
  return rest(a) <=> rest(b);
}

// The syllable ambiguous when some key of the edge was not typed as an
// explicit letter and it has two letters or more; an abbreviation is a
// class of its own.
std::uint8_t edge_class(const pinyin::SylDag& graph, const pinyin::SylEdge& edge, std::string_view syllable) {
  if (edge.abbreviated) return zh_lattice::kMatchAbbreviated;
  if (engine::zh_explicit_edge(graph, edge) || syllable.size() < 2) return 0;
  return zh_lattice::kMatchAmbiguous;
}

// The word's syllable i over the edges leaving the state.
Status step_edges(const pinyin::SylDag& graph, const pinyin::SyllableTable& table, const WordState& state,
                  std::string_view syllable, const choice_receipt::OwnedInputPiece& source,
                  std::uint64_t offset, std::uint64_t selection, std::size_t i, const EditedInput& input,
                  std::vector<WordState>& next, const ImeQueryToken* token) {
  for (const pinyin::SylEdge& edge : graph.edges_from(state.position)) {
    IME_TRY(proof_search::check(token));
    const bool swap_edge = edge.swap == pinyin::kSwapLegal || edge.swap == pinyin::kSwapCrossLeft;
    // Once any swap is in the word, edges of these two swap kinds are passed over; edges with
    // another swap value may still follow.
    if (table.syllable(edge.sid) != syllable || (state.flags.swapped && swap_edge)) continue;
    // A refused bind_source may leave its bindings extended, so each edge tries on a fresh copy
    // and a failed try cannot leak into the next edge or the state.
    CrossBindings bindings = state.bindings;
    const InputPiece& piece = graph.input_of(edge);
    if (!bind_source(piece, source, offset, selection, bindings, input)) continue;
    // A score that is not finite ends the whole call with an error; it does not just drop this
    // edge.
    IME_TRY_ASSIGN(score, proof_numeric::finite(state.score + engine::zh_edge_penalty(edge)));
    // The state is copied, not moved, because further edges, and the tail step after them, start
    // from it too.
    WordState made = state;
    made.pieces.push_back(piece);
    made.bounds[i] = edge.to;
    made.position = edge.to;
    made.score = score;
    made.bindings = std::move(bindings);
    // Flags and match class are only ever added to, so a mark set by one syllable holds for the
    // whole word.
    made.flags.swapped |= edge.swap != pinyin::kSwapNone;
    made.flags.cross_left |= edge.swap == pinyin::kSwapCrossLeft;
    made.flags.inexact |= edge.abbreviated != 0 || edge.corrected != 0;
    made.flags.corrected |= edge.corrected != 0;
    made.match_class |= edge_class(graph, edge, syllable);
    next.push_back(std::move(made));
  }
  return {};
}

// The word's last syllable completed from the open tail at the state.
Status step_tail(const pinyin::SylDag& graph, const pinyin::SyllableTable& table, const WordState& state,
                 std::span<const std::string_view> syllables, std::string_view reading,
                 const choice_receipt::OwnedInputPiece& source, std::uint64_t offset, std::uint64_t selection,
                 const EditedInput& input, std::vector<WordState>& next, const ImeQueryToken* token) {
  // The caller runs this only in its last round, so there is at least one syllable and the
  // subtraction cannot wrap.
  const std::size_t i = syllables.size() - 1;
  const std::size_t terminal = graph.end_node();
  const double penalty = engine::zh_completion_penalty(graph);
  for (const std::string& expansion : pinyin::tail_expansions(table, graph, state.position)) {
    IME_TRY(proof_search::check(token));
    // The tail may stand for the start of the syllable or all of it: for "hao" the expansions "h",
    // "ha" and "hao" pass this test, while "he" does not.
    if (!syllables[i].starts_with(expansion)) continue;
    const InputPiece piece = graph.open_input(table, state.position, expansion);
    CrossBindings bindings = state.bindings;
    if (!bind_source(piece, source, offset, selection, bindings, input)) continue;
    std::string typed;
    // Rebuilds the reading as far as it is typed. For "ni'hao" with expansion "h" this gives
    // "ni'h"; the remaining "ao" must hold no apostrophe, so the completion stays within one
    // syllable.
    for (std::size_t k = 0; k < i; ++k) typed.append(syllables[k]).push_back('\'');
    typed += expansion;
    if (!reading.starts_with(typed) || reading.find('\'', typed.size()) != std::string_view::npos) continue;
    if (terminal >= kNodeLimit) return fail(kNodeRange);
    const std::size_t extra = engine::zh_completion_extra(table, typed, reading);
    IME_TRY_ASSIGN(base, proof_numeric::finite(state.score + penalty));
    // The penalty counts once for completing at all and once more per extra unit: with an extra of
    // 2 the state pays it three times.
    IME_TRY_ASSIGN(score, proof_numeric::finite(base + static_cast<double>(extra) * penalty));
    WordState made = state;
    made.pieces.push_back(piece);
    made.bounds[i] = static_cast<std::uint16_t>(terminal);
    made.position = terminal;
    made.score = score;
    made.bindings = std::move(bindings);
    made.match_class |= zh_lattice::kMatchAmbiguous;
    made.completed = true;
    next.push_back(std::move(made));
  }
  return {};
}

}  // namespace

Result<std::vector<PlacedWord>> word_states(const engine::Engine& engine, const pinyin::SylDag& graph,
                                            const proof_search::Arc& arc,
                                            std::span<const choice_receipt::OwnedInputPiece> sources,
                                            std::uint64_t offset, std::uint64_t selection, std::size_t start,
                                            const CrossBindings& bindings, const EditedInput& input,
                                            const ImeQueryToken* token) {
  if (!engine.assets().zh) return fail("joined choice requires Chinese assets");
  const pinyin::SyllableTable& table = *engine.assets().zh->table;
  const std::vector<std::string_view> syllables = pinyin::split_reading(arc.reading);
  // The rounds use one index for syllables, sources and bounds, so the counts must agree and stay
  // within the syllable limit. A mismatch is an error, unlike a word that merely finds no
  // placement.
  if (syllables.size() > zh_lattice::kMaxSyllables || syllables.size() != sources.size() ||
      std::any_of(syllables.begin(), syllables.end(), [](std::string_view s) { return s.empty(); }))
    return fail(kNoBinding);
  IME_TRY_ASSIGN(word, engine.choice_resolve_word(arc));

  const std::size_t terminal = graph.end_node();
  std::vector<WordState> states(1);
  states.front().position = start;
  states.front().bindings = bindings;
  for (std::size_t i = 0; i < syllables.size(); ++i) {
    std::vector<WordState> next;
    for (const WordState& state : states) {
      IME_TRY(proof_search::check(token));
      if (state.position < terminal)
        IME_TRY(step_edges(graph, table, state, syllables[i], sources[i], offset, selection, i, input, next,
                           token));
      // Tried even when the state already stands at the end node, where the edge step is skipped.
      if (i + 1 == syllables.size())
        IME_TRY(step_tail(graph, table, state, syllables, arc.reading, sources[i], offset, selection, input,
                          next, token));
    }
    keep_best_per_key(next, key_cmp);
    // A syllable that nothing matches rules the word out at this start; that is a normal, empty
    // result.
    if (next.empty()) return std::vector<PlacedWord>();
    states = std::move(next);
  }

  std::vector<PlacedWord> placed;
  const auto code = std::make_shared<const std::string>(arc.reading);
  for (WordState& state : states) {
    // The reading's own score is the same for all placements, so it is added once here and the
    // rounds carry only penalties.
    IME_TRY_ASSIGN(score, proof_numeric::finite(engine.zh_reading_ln(word, arc.reading) + state.score));
    if (start >= kNodeLimit || state.position >= kNodeLimit) return fail(kNodeRange);
    zh_lattice::WordArc made;
    made.id = word;
    made.start = static_cast<std::uint16_t>(start);
    made.end = static_cast<std::uint16_t>(state.position);
    made.score = score;
    made.code = code;
    made.pieces = std::make_shared<const std::vector<InputPiece>>(std::move(state.pieces));
    made.bounds = state.bounds;
    made.flags = state.flags;
    made.match_class = state.match_class;
    made.secondary = arc.narrow;
    // Looks at the penalties alone, before the reading's score is added: a single penalised edge
    // or a completed tail makes the arc not clean.
    made.clean = state.score == 0.0 && !state.completed;
    placed.push_back({std::move(made), std::move(state.bindings)});
  }
  return placed;
}

}  // namespace ime::choice_joined
