// Choice replay: a receipt frozen when its row was shown is proved again
// under the engine as it is now. Every word must still exist with its
// reading, the arcs must still connect over the keys' graph and show the
// same row, and the scores are computed afresh; the receipt's identity must
// come through unchanged, so a receipt of another query or another lexicon
// is refused instead of being applied to the wrong input.

#include "engine/realtime_product/choice_replay.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "certified/terminal_score/terminal_score.h"
#include "chinese/zh_composition/zh_composition.h"
#include "chinese/zh_lattice/proof_display/display_transducer.h"
#include "chinese/zh_lattice/word_arc.h"
#include "engine/engine/engine.h"
#include "engine/realtime_product/decoder_path.h"
#include "engine/zh_decoder/lattice.h"
#include "engine/zh_joint_lm/joint_lm.h"
#include "text/utf8.h"

namespace ime::realtime_product {

ArcsRow arcs_row(std::span<const proof_search::Arc> arcs) {
  ArcsRow row;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (i > 0) {
      row.reading += '\'';
      row.tokens += '\x1f';
    }
    row.text += arcs[i].text;
    row.reading += arcs[i].reading;
    row.tokens += arcs[i].text;
  }
  return row;
}

Result<double> replayed_path_score(Decoder& decoder, std::span<const proof_search::Arc> arcs,
                                   choice_receipt::ChoiceOrigin origin, const ImeQueryToken* token) {
  auto& lm = decoder.domain().lm;
  const zh_joint_lm::JointContext initial = lm.initial_context();
  if (origin == choice_receipt::ChoiceOrigin::kWhole) {
    if (arcs.empty()) return fail("whole score requires one arc");
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(transition, lm.transition(initial, arcs.front().word, true, token));
    return proof_numeric::finite(transition + arcs.front().bonus);
  }
  double score = 0.0;
  zh_joint_lm::JointContext context = initial;
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(transition, lm.transition(context, arcs[k].word, k == 0, token));
    IME_TRY_ASSIGN(reached, proof_numeric::finite(score + transition));
    IME_TRY_ASSIGN(scored, proof_numeric::finite(reached + arcs[k].bonus));
    score = scored;
    context = {context.previous, arcs[k].word};
  }
  return score;
}

}  // namespace ime::realtime_product

namespace ime::engine {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::NativeChoicePath;
using realtime_product::Decoder;

constexpr const char* kNoSource = "frozen choice lexical source or reading no longer exists";

// The rows a receipt may stand for: a whole word over all keys is one arc
// (one character when only characters were asked for); a sentence is any
// other number of arcs and never comes from a characters-only query.
bool origin_fits(const NativeChoicePath& path) {
  if (path.origin == ChoiceOrigin::kWhole)
    return path.arcs.size() == 1 && (!path.characters_only || utf8::count(path.arcs.front().text) == 1);
  return path.origin == ChoiceOrigin::kSentence && path.arcs.size() != 1 && !path.characters_only;
}

// The receipt's arcs with their words' current ids, checked to mean what
// they meant and to connect from the first node to the last.
Result<std::vector<proof_search::Arc>> rebind_arcs(const Engine& engine, const NativeChoicePath& path,
                                                   std::size_t last_node, const ImeQueryToken* token) {
  std::vector<proof_search::Arc> rebound;
  rebound.reserve(path.arcs.size());
  std::uint64_t reached = 0;
  for (const proof_search::Arc& frozen : path.arcs) {
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(word, engine.choice_resolve_word(frozen));
    proof_search::Arc arc = frozen;
    arc.word = word;
    if (!choice_receipt::same_arc_semantics(arc, frozen))
      return fail("rebound choice changed its semantic payload");
    if (arc.start != reached || arc.end <= reached || arc.end > last_node)
      return fail("frozen choice path is disconnected");
    reached = arc.end;
    rebound.push_back(std::move(arc));
  }
  const proof_search::Arc& last = rebound.back();
  if (last.end != last_node || last.end_pending || last.raw_end != path.action.n)
    return fail("frozen choice path does not consume the original query");
  return rebound;
}

// The row the rebound arcs show must be the receipt's own row.
Status check_action(const Decoder& decoder, const NativeChoicePath& path,
                    const std::vector<proof_search::Arc>& arcs, const ImeQueryToken* token) {
  realtime_product::ArcsRow row = realtime_product::arcs_row(arcs);
  IME_TRY_ASSIGN(display,
                 zh_lattice::proof_display::DisplayTransducer::whole(decoder.traditional(), row.text, token));
  const std::optional<std::string> expected_tokens = path.origin == ChoiceOrigin::kSentence
                                                         ? std::optional<std::string>(std::move(row.tokens))
                                                         : std::nullopt;
  if (display != path.action.w || path.action.p != row.reading || path.action.t != expected_tokens)
    return fail("frozen action does not bind its native path");
  return {};
}

// The receipt's key pieces must still compose the keys they were typed as.
Status check_traces(const NativeChoicePath& path, std::string_view keys, const ImeQueryToken* token) {
  std::vector<zh_composition::InputPiece> pieces;
  for (const choice_receipt::OwnedInputTrace& trace : path.input_traces) {
    if (!trace) continue;
    for (const choice_receipt::OwnedInputPiece& piece : *trace) pieces.push_back(piece.query_piece());
  }
  IME_TRY(zh_composition::ZhComposition::from_trace(keys.substr(0, path.action.n), pieces, token));
  return {};
}

}  // namespace

Result<std::uint32_t> Engine::choice_resolve_word(const proof_search::Arc& arc) const {
  if ((arc.word & zh_lattice::kUserWordBit) != 0) {
    const user_model::ZhUserWords& words = zh_user_words();
    const std::optional<std::uint32_t> index = words.id_by_text(arc.text);
    if (index && words.entries()[*index].has_reading(arc.reading)) return *index | zh_lattice::kUserWordBit;
    return fail(kNoSource);
  }
  const std::optional<std::uint32_t> id = assets_->lexicon.word_id(arc.text);
  if (id && lexicon_lists_reading(arc.text, arc.reading)) return *id;
  return fail(kNoSource);
}

Result<Decoder> Engine::choice_replay_decoder(const choice_receipt::ChoiceQuery& request,
                                              const ImeQueryToken* token) const {
  IME_TRY(proof_search::check(token));
  if (!assets_->zh || request.keys.empty()) return fail("choice replay requires nonempty Chinese input");
  auto built = zh_input_graph_controlled(request.keys, request.layout, request.fuzzy_mask, token);
  if (!built) return fail(proof_search::kCancelled);
  if (!*built) return fail("choice replay has no legal input graph");
  const pinyin::SylDag& graph = **built;
  if (graph.end_node() == 0) return fail("choice replay has no input terminal");
  if (realtime_product::decoder_path() == realtime_product::DecoderPath::kLattice) {
    // Every word of every span: a replayed word may lie beyond the best.
    zh_decoder::Lattice lattice;
    IME_TRY_ASSIGN(view, lattice.update(*this, graph, request.keys, request.layout, {true, {}, {}}, token));
    IME_TRY_ASSIGN(lm, zh_joint_lm::ProofLm::create(*this, request.context, token));
    IME_TRY_ASSIGN(decoder, Decoder::over(*this, graph, request.keys, request.keys.size(), request.layout,
                                          request.traditional, std::move(view.graph), std::move(view.from_start),
                                          realtime_product::query_domain(std::move(lm)), std::nullopt, token));
    IME_TRY(decoder.prepare_firsts(graph.keys.size(), token));
    return decoder;
  }
  auto found = zh_search_words_controlled(graph, request.layout, token);
  if (!found) return fail(proof_search::kCancelled);
  IME_TRY_ASSIGN(lm, zh_joint_lm::ProofLm::create(*this, request.context, token));
  IME_TRY_ASSIGN(decoder,
                 Decoder::create(*this, graph, request.keys, request.keys.size(), request.layout,
                                 request.traditional, std::move(found->all), std::move(found->from_start),
                                 realtime_product::query_domain(std::move(lm)), std::nullopt, token));
  IME_TRY(decoder.prepare_firsts(graph.keys.size(), token));
  return decoder;
}

Result<NativeChoicePath> Engine::zh_choice_replay_path(const choice_receipt::ChoiceQuery& request,
                                                       const NativeChoicePath& path,
                                                       const ImeQueryToken* token) const {
  if (!path.identity_is_valid()) return fail("frozen choice path identity was changed");
  // Read now, so the replayed copy carries the frozen digest it is checked against.
  (void)path.identity();
  if (!path.query_matches(request)) return fail("frozen choice path belongs to a different query");
  if (path.origin == ChoiceOrigin::kPartial || path.action.n != request.keys.size() || path.arcs.empty() ||
      path.input_traces.size() != path.arcs.size())
    return fail("choice replay requires a frozen full-consumption path");
  if (!origin_fits(path)) return fail("choice replay origin does not match its native path");

  IME_TRY_ASSIGN(decoder, choice_replay_decoder(request, token));
  IME_TRY_ASSIGN(arcs, rebind_arcs(*this, path, decoder.terminal(), token));
  IME_TRY(check_action(decoder, path, arcs, token));
  IME_TRY(check_traces(path, request.keys, token));
  IME_TRY_ASSIGN(score, realtime_product::replayed_path_score(decoder, arcs, path.origin, token));

  NativeChoicePath replayed = path;
  replayed.arcs = std::move(arcs);
  replayed.raw_score = score;
  IME_TRY_ASSIGN(terminal, decoder.choice_terminal_score(request, replayed, token));
  IME_TRY_ASSIGN(rank, terminal.native(score));
  replayed.rank_score = rank;
  replayed.context_word = decoder.domain().lm.lm().query().last_token();
  // The identity covers which kind of word each arc names, not its id: a
  // word that moved in a rebuilt lexicon is refused here.
  if (!replayed.identity_is_valid()) return fail("choice replay changed its frozen identity");
  return replayed;
}

}  // namespace ime::engine
