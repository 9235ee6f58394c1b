#include "engine/choice_joined/joined_path.h"

#include <algorithm>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

#include "base/total_order.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "engine/choice_joined/word_states.h"
#include "engine/realtime_product/canonical_arcs.h"
#include "engine/realtime_product/choice_replay.h"
#include "text/utf8.h"

namespace ime::choice_joined {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;

constexpr const char* kCancelled = "cancelled";
constexpr const char* kUnbound = "joined selection is not bound to its consumed final-input prefix";
constexpr const char* kGeometry = "joined selection has invalid original source geometry";
constexpr std::string_view kTokenSeparator = "\x1f";

// One partial joining of the selected words.
struct JoinedState {
  std::vector<zh_lattice::WordArc> arcs;
  std::size_t position = 0;
  Bindings bindings;
  double score = 0;
  std::uint8_t markers = 0;  // swapped, cross left, inexact, corrected as bits 0 to 3
  std::uint8_t match_class = 0;
};

using JoinedKey = std::tuple<std::size_t, Bindings, std::uint8_t, std::uint8_t>;

std::uint8_t marker_bits(const zh_lattice::PathFlags& flags) {
  return static_cast<std::uint8_t>((flags.swapped ? 1 : 0) | (flags.cross_left ? 2 : 0) |
                                   (flags.inexact ? 4 : 0) | (flags.corrected ? 8 : 0));
}

// The selection was made under its own query for exactly the stretch of the
// source text that it consumed.
bool bound_to_prefix(const Selection& selection, const ChoiceQuery& request, const JoinedInput& input,
                     std::uint64_t offset) {
  const NativeChoicePath& path = selection.path;
  const std::string& consumed = selection.consumed;
  const std::size_t length = consumed.size();
  const choice_receipt::OwnedChoiceQuery& query = *path.query;
  return path.identity_is_valid() && length > 0 && path.action.n == length &&
         query.keys.starts_with(consumed) && utf8::is_char_boundary(query.keys, length) &&
         offset <= input.source_text.size() &&
         std::string_view(input.source_text).substr(offset, length) == consumed &&
         query.layout == request.layout && query.fuzzy_mask == request.fuzzy_mask &&
         query.traditional == request.traditional && !path.arcs.empty() &&
         path.input_traces.size() == path.arcs.size() && path.arcs.front().start == 0 &&
         !path.arcs.front().start_pending && !path.arcs.back().end_pending &&
         path.arcs.back().raw_end == length;
}

// The arcs of one selection follow each other, and each piece lies inside
// the stretch the selection consumed.
bool valid_geometry(const NativeChoicePath& path, std::size_t length) {
  std::uint64_t reached = 0;
  for (std::size_t k = 0; k < path.arcs.size(); ++k) {
    const proof_search::Arc& arc = path.arcs[k];
    if (arc.start != reached || arc.end <= reached) return false;
    reached = arc.end;
    for (const choice_receipt::OwnedInputPiece& piece : *path.input_traces[k])
      if (piece.start >= piece.end || piece.end > length) return false;
  }
  return true;
}

}  // namespace

Result<NativeChoicePath> zh_choice_joined_path(const engine::Engine& engine, const ChoiceQuery& request,
                                               std::span<const Selection> selections,
                                               const JoinedInput& input, const ImeQueryToken* token) {
  IME_TRY(proof_search::check(token));
  if (request.characters_only != 0 || selections.empty() || request.keys.empty() ||
      request.keys != input.final_keys)
    return fail("joined choice requires one ordinary final query and real selections");
  IME_TRY(proof_search::check(token));
  if (!engine.assets().zh) return fail("joined choice has no legal final input graph");
  auto built = engine.zh_input_graph_controlled(request.keys, request.layout, request.fuzzy_mask, token);
  if (!built) return fail(kCancelled);
  if (!*built) return fail("joined choice has no legal final input graph");
  const pinyin::SylDag& graph = **built;
  const std::size_t terminal = graph.end_node();

  std::vector<JoinedState> states(1);
  std::uint64_t offset = 0;
  for (std::size_t j = 0; j < selections.size(); ++j) {
    IME_TRY(proof_search::check(token));
    const Selection& selection = selections[j];
    const NativeChoicePath& path = selection.path;
    if (!path.query) return fail("selected path has no owned query");
    const std::uint64_t length = selection.consumed.size();
    if (length > UINT64_MAX - offset) return fail("joined consumed range overflow");
    if (!bound_to_prefix(selection, request, input, offset)) return fail(kUnbound);
    if (!valid_geometry(path, length)) return fail(kGeometry);
    for (std::size_t k = 0; k < path.arcs.size(); ++k) {
      std::map<JoinedKey, JoinedState> next;
      for (const JoinedState& state : states) {
        IME_TRY(proof_search::check(token));
        IME_TRY_ASSIGN(placed,
                       word_states(engine, graph, path.arcs[k], *path.input_traces[k], offset, j,
                                   static_cast<std::uint16_t>(state.position), state.bindings, input, token));
        for (PlacedWord& word : placed) {
          JoinedState made;
          IME_TRY_ASSIGN(score, proof_numeric::finite(state.score + word.arc.score));
          made.score = score;
          made.markers = state.markers | marker_bits(word.arc.flags);
          made.match_class = state.match_class | word.arc.match_class;
          made.position = word.arc.end;
          made.bindings = std::move(word.bindings);
          made.arcs = state.arcs;
          made.arcs.push_back(std::move(word.arc));
          JoinedKey key{made.position, made.bindings, made.markers, made.match_class};
          const auto found = next.find(key);
          if (found == next.end()) {
            next.emplace(std::move(key), std::move(made));
          } else if (made.score > found->second.score) {
            found->second = std::move(made);
          }
        }
      }
      states.clear();
      for (auto& [key, state] : next) states.push_back(std::move(state));
    }
    offset += length;
  }
  if (offset != input.source_text.size()) return fail("selected segments do not consume the final query");

  std::optional<zh_lattice::proof_display::DisplayTransducer> traditional;
  if (request.traditional && engine.assets().zh->s2t)
    traditional = zh_lattice::proof_display::DisplayTransducer::create(&*engine.assets().zh->s2t);
  std::vector<NativeChoicePath> replayed;
  for (const JoinedState& state : states) {
    if (state.position != terminal) continue;
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(canonical, realtime_product::canonical_arcs(engine, state.arcs, graph, request.keys,
                                                               request.keys.size(), token));
    std::vector<proof_search::Arc> arcs;
    std::string text;
    std::string reading;
    std::string tokens;
    for (const zh_realtime::WordArc& arc : canonical.arcs) {
      arcs.push_back(arc.freeze());
      if (arcs.size() > 1) {
        reading += '\'';
        tokens += kTokenSeparator;
      }
      text += arcs.back().text;
      reading += arcs.back().reading;
      tokens += arcs.back().text;
    }
    IME_TRY_ASSIGN(display, zh_lattice::proof_display::DisplayTransducer::whole(
                                traditional ? &*traditional : nullptr, text, token));
    const bool sentence = arcs.size() > 1;
    zh_lattice::ZhCand action{std::move(display), std::move(reading),
                              sentence ? std::optional<std::string>(std::move(tokens)) : std::nullopt, 1.0,
                              request.keys.size()};
    NativeChoicePath path =
        NativeChoicePath::create(std::move(action), sentence ? ChoiceOrigin::kSentence : ChoiceOrigin::kWhole,
                                 false, std::move(arcs), canonical.pieces, 0.0, 0.0, std::nullopt);
    IME_TRY(path.bind_query(request));
    IME_TRY_ASSIGN(path_replayed, realtime_product::zh_choice_replay_path(engine, request, path, token));
    replayed.push_back(std::move(path_replayed));
  }
  if (replayed.empty()) return fail("selected native paths do not reach the final input terminal");
  const auto best = std::min_element(replayed.begin(), replayed.end(), [](const auto& a, const auto& b) {
    if (const auto order = total_order(a.rank_score, b.rank_score); order != 0) return order > 0;
    return a.semantic_identity() < b.semantic_identity();
  });
  return std::move(*best);
}

}  // namespace ime::choice_joined
