// The receipt of an input chosen piece by piece: every selection's words
// are laid again over the graph of the final keys, every joining that
// reaches the end becomes a receipt that must pass a full replay, and the
// best replayed one is the choice.

#include <algorithm>
#include <compare>
#include <limits>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "base/total_order.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "engine/choice_joined/best_states.h"
#include "engine/choice_joined/edited_input.h"
#include "engine/choice_joined/word_states.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/canonical_arcs.h"
#include "engine/realtime_product/choice_replay.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using choice_joined::CrossBindings;
using choice_joined::EditedInput;
using choice_joined::Selection;
using choice_receipt::NativeChoicePath;

// Shared by the failures of `bound_to_prefix`, so a caller can't tell from the message which of
// its checks refused.
constexpr const char* kUnbound = "joined selection is not bound to its consumed final-input prefix";

// One partial joining: the words laid so far and where they reached.
struct JoinedState {
  // Copied into each continuation, since one state may branch into several placements of the next
  // word.
  std::vector<zh_lattice::WordArc> arcs;
  // A node of the final graph, not a byte offset; it carries on from one selection to the next.
  std::size_t position = 0;
  CrossBindings bindings;
  // Sum of the placed arcs' scores. It only decides which state survives pruning; the finished
  // receipts are ranked by their own `rank_score`.
  double score = 0;
  zh_lattice::PathFlags flags;  // the OR over the arcs
  // Bitwise OR of the arcs' match classes.
  std::uint8_t match_class = 0;
};

// Orders states by all that keeps them apart. `word_states` takes only the position and the
// bindings from a state, so two states equal here have the same continuations and the better
// scored one stays ahead. The flags and the match class are in the key so that joinings differing
// in them both live on to the replay. Score and arcs must stay out, or nothing would merge.
std::strong_ordering key_cmp(const JoinedState& a, const JoinedState& b) {
  const auto key = [](const JoinedState& s) {
    return std::tie(s.position, s.bindings, s.flags.swapped, s.flags.cross_left, s.flags.inexact,
                    s.flags.corrected, s.match_class);
  };
  return key(a) <=> key(b);
}

// The selection's receipt is bound to a query that began with exactly the
// keys the selection consumed, answered there, and consumed all of them.
bool bound_to_prefix(const Selection& selection, const choice_receipt::ChoiceQuery& request,
                     const EditedInput& input, std::uint64_t offset) {
  const NativeChoicePath& path = selection.path;
  const std::string_view consumed = selection.consumed;
  // The caller has already refused a path without a query, so this dereference relies on that
  // order.
  const choice_receipt::OwnedChoiceQuery& query = *path.query;
  // The boundary test refuses a consumed text that ends in the middle of a multi-byte character of
  // the query's keys.
  if (!path.identity_is_valid() || consumed.empty() || path.action.n != consumed.size() ||
      !std::string_view(query.keys).starts_with(consumed) ||
      !utf8::is_char_boundary(query.keys, consumed.size()))
    return false;
  // The offset test comes first because `substr` throws when it starts beyond the end. A remainder
  // shorter than `consumed` is simply cut and compares unequal.
  if (offset > input.source_text.size() ||
      std::string_view(input.source_text).substr(offset, consumed.size()) != consumed)
    return false;
  if (query.layout != request.layout || query.fuzzy_mask != request.fuzzy_mask ||
      query.traditional != request.traditional)
    return false;
  // The joining loop indexes the traces by arc number, so both lists must have one length; `front`
  // and `back` below need at least one arc.
  if (path.arcs.empty() || path.input_traces.size() != path.arcs.size()) return false;
  return path.arcs.front().start == 0 && !path.arcs.front().start_pending && !path.arcs.back().end_pending &&
         path.arcs.back().raw_end == consumed.size();
}

// The arcs follow each other from the first node and their pieces lie in
// the selection's own keys.
bool source_geometry_holds(const proof_search::Arc& arc, const choice_receipt::OwnedInputTrace& trace,
                           std::uint64_t reached, std::uint64_t length) {
  // Node numbers here belong to the selection's own graph. Arcs 0 to 2 and 2 to 5 pass with
  // `reached` 0 and then 2; a second arc starting at 3 leaves a gap and fails, as does one that
  // doesn't advance.
  if (arc.start != reached || arc.end <= reached) return false;
  // An arc without a trace has no pieces to check; it goes on to `word_states` with an empty span.
  if (!trace) return true;
  return std::all_of(trace->begin(), trace->end(), [&](const choice_receipt::OwnedInputPiece& piece) {
    // Piece offsets count from the start of the selection's keys, so the bound is its length, not
    // that of the whole source text.
    return piece.start < piece.end && piece.end <= length;
  });
}

// A joining that reached the end as a bound receipt of the final query,
// scored only once replayed.
Result<NativeChoicePath> joined_receipt(const Engine& engine, const choice_receipt::ChoiceQuery& request,
                                        const pinyin::SylDag& graph, const JoinedState& state,
                                        const ImeQueryToken* token) {
  IME_TRY_ASSIGN(canonical, realtime_product::canonical_arcs(engine, state.arcs, graph, request.keys,
                                                             request.keys.size(), token));
  std::vector<proof_search::Arc> arcs;
  for (const zh_realtime::WordArc& arc : canonical.arcs) arcs.push_back(arc.freeze());
  realtime_product::ArcsRow row = realtime_product::arcs_row(arcs);
  // Declared outside the branch because the call below takes a pointer to it. It stays empty when
  // the request isn't traditional or the engine has no conversion table, and the call then gets
  // null.
  std::optional<zh_lattice::proof_display::DisplayTransducer> traditional;
  if (request.traditional && engine.assets().zh && engine.assets().zh->s2t)
    traditional = zh_lattice::proof_display::DisplayTransducer::create(&*engine.assets().zh->s2t);
  IME_TRY_ASSIGN(display, zh_lattice::proof_display::DisplayTransducer::whole(
                              traditional ? &*traditional : nullptr, row.text, token));
  // One arc makes a whole-word choice without tokens; two or more make a sentence that carries
  // them.
  const bool whole = arcs.size() == 1;
  zh_lattice::ZhCand action{std::move(display), std::move(row.reading),
                            whole ? std::nullopt : std::optional<std::string>(std::move(row.tokens)), 1.0,
                            request.keys.size()};
  NativeChoicePath path = NativeChoicePath::create(
      std::move(action),
      whole ? choice_receipt::ChoiceOrigin::kWhole : choice_receipt::ChoiceOrigin::kSentence, false,
      std::move(arcs), canonical.pieces, 0.0, 0.0, std::nullopt);
  // The query is bound before the replay, which receives the same request together with the path.
  IME_TRY(path.bind_query(request));
  return engine.zh_choice_replay_path(request, path, token);
}

}  // namespace

Result<NativeChoicePath> Engine::zh_choice_joined_path(const choice_receipt::ChoiceQuery& request,
                                                       std::span<const Selection> selections,
                                                       const EditedInput& input,
                                                       const ImeQueryToken* token) const {
  IME_TRY(proof_search::check(token));
  // The edits map into `final_keys`, while the graph is built from the request's keys, so the two
  // must be the same bytes.
  if (!request.ordinary() || selections.empty() || request.keys.empty() || request.keys != input.final_keys)
    return fail("joined choice requires one ordinary final query and real selections");
  IME_TRY(proof_search::check(token));
  if (!assets_->zh) return fail("joined choice has no legal final input graph");
  // Two levels of result: an error here is reported as cancellation, an empty value as the lack of
  // a graph.
  auto built = zh_input_graph_controlled(request.keys, request.layout, request.fuzzy_mask, token);
  if (!built) return fail(proof_search::kCancelled);
  if (!*built) return fail("joined choice has no legal final input graph");
  // Refers into `built`, which must therefore outlive all uses of the graph.
  const pinyin::SylDag& graph = **built;
  const std::size_t terminal = graph.end_node();

  // The search starts from one empty joining at node 0 with score 0 and no bindings.
  std::vector<JoinedState> states(1);
  std::uint64_t offset = 0;
  for (std::size_t j = 0; j < selections.size(); ++j) {
    IME_TRY(proof_search::check(token));
    const Selection& selection = selections[j];
    if (!selection.path.query) return fail("selected path has no owned query");
    const std::uint64_t length = selection.consumed.size();
    // Tested by subtraction so that `offset += length` below can't wrap.
    if (length > std::numeric_limits<std::uint64_t>::max() - offset)
      return fail("joined consumed range overflow");
    if (!bound_to_prefix(selection, request, input, offset)) return fail(kUnbound);

    // Restarts at 0 for each selection, unlike the states' positions in the final graph.
    std::uint64_t reached = 0;
    for (std::size_t k = 0; k < selection.path.arcs.size(); ++k) {
      const proof_search::Arc& arc = selection.path.arcs[k];
      const choice_receipt::OwnedInputTrace& trace = selection.path.input_traces[k];
      if (!source_geometry_holds(arc, trace, reached, length))
        return fail("joined selection has invalid original source geometry");
      reached = arc.end;
      const std::span<const choice_receipt::OwnedInputPiece> sources =
          trace ? std::span<const choice_receipt::OwnedInputPiece>(*trace)
                : std::span<const choice_receipt::OwnedInputPiece>();
      std::vector<JoinedState> next;
      // Each state is extended by each placement of this word. If none fits, `next` stays empty,
      // later words have nothing to extend, and the join fails at the end.
      for (const JoinedState& state : states) {
        IME_TRY(proof_search::check(token));
        IME_TRY_ASSIGN(placed, choice_joined::word_states(*this, graph, arc, sources, offset, j,
                                                          state.position, state.bindings, input, token));
        for (choice_joined::PlacedWord& word : placed) {
          // A sum that `finite` refuses ends the whole join, before it can reach the comparison of
          // scores.
          IME_TRY_ASSIGN(score, proof_numeric::finite(state.score + word.arc.score));
          JoinedState made;
          made.arcs = state.arcs;
          made.position = word.arc.end;
          made.bindings = std::move(word.bindings);
          made.score = score;
          made.flags = {state.flags.swapped || word.arc.flags.swapped,
                        state.flags.cross_left || word.arc.flags.cross_left,
                        state.flags.inexact || word.arc.flags.inexact,
                        state.flags.corrected || word.arc.flags.corrected};
          made.match_class = state.match_class | word.arc.match_class;
          // The arc is moved last, after its end, score, flags and match class have been read.
          made.arcs.push_back(std::move(word.arc));
          next.push_back(std::move(made));
        }
      }
      // Pruning after each word keeps the states from multiplying. Of two with equal keys scored
      // -3.0 and -2.5, the second is kept; with equal scores, the earlier made.
      choice_joined::keep_best_per_key(next, key_cmp);
      states = std::move(next);
    }
    // Selections of 5 and 3 bytes start at offsets 0 and 5 and leave 8, which must be the size of
    // the source text.
    offset += length;
  }
  if (offset != input.source_text.size()) return fail("selected segments do not consume the final query");

  std::vector<NativeChoicePath> replayed;
  for (const JoinedState& state : states) {
    // A joining may have placed all words and still stop short of the last node; it isn't a
    // receipt for all the keys.
    if (state.position != terminal) continue;
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(path, joined_receipt(*this, request, graph, state, token));
    replayed.push_back(std::move(path));
  }
  if (replayed.empty()) return fail("selected native paths do not reach the final input terminal");
  // `min_element` with a reversed score order yields the highest score: -1.2 comes before -3.0.
  // Equal scores fall back to the smaller identity, so the result doesn't hang on the order of the
  // states.
  const auto best = std::min_element(
      replayed.begin(), replayed.end(), [](const NativeChoicePath& a, const NativeChoicePath& b) {
        if (const auto order = total_order(a.rank_score, b.rank_score); order != 0) return order > 0;
        return a.semantic_identity() < b.semantic_identity();
      });
  return std::move(*best);
}

}  // namespace ime::engine
