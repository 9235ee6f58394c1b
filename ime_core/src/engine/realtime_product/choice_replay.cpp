// Replays of frozen receipts and the receipts of whole words: how choice
// learning proves that an accepted row still stands under the present engine
// and scores it again. A replay decodes nothing: it rebuilds the query's
// graph and first words, rebinds the frozen arcs to their present words and
// takes one cached transition per arc.

#include "engine/realtime_product/choice_replay.h"

#include <algorithm>
#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "text/utf8.h"

namespace ime::realtime_product {
namespace {

using choice_receipt::ChoiceOrigin;
using choice_receipt::ChoiceQuery;
using choice_receipt::NativeChoicePath;
using engine::Engine;

constexpr const char* kCancelled = "cancelled";
constexpr std::string_view kTokenSeparator = "\x1f";

// The user word of the text when one of its readings is exactly `reading`:
// a word of the user's list in effect, the attached model's or the
// runtime's.
std::optional<std::uint32_t> user_word(const Engine& engine, std::string_view text,
                                       std::string_view reading) {
  const user_model::ZhUserWords& words = engine.zh_user_words();
  const std::optional<std::uint32_t> index = words.id_by_text(text);
  if (!index) return std::nullopt;
  const auto& codes = words.entries()[*index].codes;
  const bool listed =
      std::any_of(codes.begin(), codes.end(), [&](const auto& code) { return code.first == reading; });
  if (!listed) return std::nullopt;
  return *index | zh_lattice::kUserWordBit;
}

// The lexicon word of the text when the transliteration index lists it under
// exactly `reading`.
std::optional<std::uint32_t> lexicon_word(const Engine& engine, std::string_view text,
                                          std::string_view reading) {
  const std::optional<std::uint32_t> id = engine.assets().lexicon.word_id(text);
  if (!id) return std::nullopt;
  const std::vector<std::uint32_t> listed = engine.translit_exact_ids_pub(reading);
  if (std::find(listed.begin(), listed.end(), *id) == listed.end()) return std::nullopt;
  return id;
}

// The texts, readings and tokens a path of arcs stands for: the words of a
// sentence as tokens, none for a whole word.
struct PathWords {
  std::string text;
  std::string reading;
  std::optional<std::string> tokens;
};

PathWords path_words(const std::vector<proof_search::Arc>& arcs, bool sentence) {
  PathWords words;
  std::string tokens;
  for (std::size_t i = 0; i < arcs.size(); ++i) {
    if (i > 0) {
      words.reading += '\'';
      tokens += kTokenSeparator;
    }
    words.text += arcs[i].text;
    words.reading += arcs[i].reading;
    tokens += arcs[i].text;
  }
  if (sentence) words.tokens = std::move(tokens);
  return words;
}

// The native score of rebound arcs through the decoder's transition cache,
// exactly as the decoder scored them: a whole word alone after the query's
// context, a sentence word by word with its running sum.
Result<double> replay_score(Decoder& decoder, const std::vector<proof_search::Arc>& arcs, bool whole,
                            const ImeQueryToken* token) {
  auto& lm = decoder.domain().lm;
  zh_joint_lm::JointContext context = lm.initial_context();
  if (whole) {
    IME_TRY_ASSIGN(transition, lm.transition(context, arcs.front().word, true, token));
    return proof_numeric::finite(transition + arcs.front().bonus);
  }
  double score = 0;
  for (std::size_t k = 0; k < arcs.size(); ++k) {
    IME_TRY_ASSIGN(transition, lm.transition(context, arcs[k].word, k == 0, token));
    IME_TRY_ASSIGN(reached, proof_numeric::finite(score + transition));
    IME_TRY_ASSIGN(scored, proof_numeric::finite(reached + arcs[k].bonus));
    score = scored;
    context = {context.previous, arcs[k].word};
  }
  return score;
}

}  // namespace

Result<std::uint32_t> choice_resolve_word(const Engine& engine, const proof_search::Arc& arc) {
  const bool user = (arc.word & zh_lattice::kUserWordBit) != 0;
  const std::optional<std::uint32_t> id =
      user ? user_word(engine, arc.text, arc.reading) : lexicon_word(engine, arc.text, arc.reading);
  if (id) return *id;
  return fail("frozen choice lexical source or reading no longer exists");
}

Result<Decoder> choice_replay_decoder(const Engine& engine, const ChoiceQuery& request,
                                      const ImeQueryToken* token) {
  IME_TRY(proof_search::check(token));
  if (!engine.assets().zh || request.keys.empty())
    return fail("choice replay requires nonempty Chinese input");
  auto built = engine.zh_input_graph_controlled(request.keys, request.layout, request.fuzzy_mask, token);
  if (!built) return fail(kCancelled);
  if (!*built) return fail("choice replay has no legal input graph");
  const pinyin::SylDag& graph = **built;
  if (graph.end_node() == 0) return fail("choice replay has no input terminal");
  auto found = engine.zh_search_words_controlled(graph, request.layout, token);
  if (!found) return fail(kCancelled);
  IME_TRY_ASSIGN(lm, zh_joint_lm::ProofLm::create(engine, request.context, token));
  IME_TRY_ASSIGN(decoder,
                 Decoder::create(engine, graph, request.keys, request.keys.size(), request.layout,
                                 request.traditional, std::move(found->all), std::move(found->from_start),
                                 query_domain(std::move(lm)), std::nullopt, token));
  IME_TRY(decoder.prepare_firsts(graph.keys.size(), token));
  return decoder;
}

Result<NativeChoicePath> zh_choice_replay_path(const Engine& engine, const ChoiceQuery& request,
                                               const NativeChoicePath& frozen, const ImeQueryToken* token) {
  if (!frozen.identity_is_valid()) return fail("frozen choice path identity was changed");
  if (!frozen.query_matches(request)) return fail("frozen choice path belongs to a different query");
  if (frozen.origin == ChoiceOrigin::kPartial || frozen.action.n != request.keys.size() ||
      frozen.arcs.empty() || frozen.input_traces.size() != frozen.arcs.size())
    return fail("choice replay requires a frozen full-consumption path");
  const bool whole = frozen.origin == ChoiceOrigin::kWhole;
  const bool origin_fits = whole ? frozen.arcs.size() == 1 &&
                                       (!frozen.characters_only || utf8::count(frozen.arcs.front().text) == 1)
                                 : frozen.arcs.size() != 1 && !frozen.characters_only;
  if (!origin_fits) return fail("choice replay origin does not match its native path");

  IME_TRY_ASSIGN(decoder, choice_replay_decoder(engine, request, token));
  std::vector<proof_search::Arc> arcs;
  std::uint64_t reached = 0;
  for (const proof_search::Arc& frozen_arc : frozen.arcs) {
    IME_TRY(proof_search::check(token));
    IME_TRY_ASSIGN(word, choice_resolve_word(engine, frozen_arc));
    proof_search::Arc arc = frozen_arc;
    arc.word = word;
    if (!choice_receipt::same_arc_semantics(arc, frozen_arc))
      return fail("rebound choice changed its semantic payload");
    if (arc.start != reached || arc.end <= reached || arc.end > decoder.terminal())
      return fail("frozen choice path is disconnected");
    reached = arc.end;
    arcs.push_back(std::move(arc));
  }
  const proof_search::Arc& last = arcs.back();
  if (last.end != decoder.terminal() || last.end_pending || last.raw_end != frozen.action.n)
    return fail("frozen choice path does not consume the original query");

  PathWords words = path_words(arcs, !whole);
  IME_TRY_ASSIGN(
      display, zh_lattice::proof_display::DisplayTransducer::whole(decoder.traditional(), words.text, token));
  if (display != frozen.action.w || frozen.action.p != words.reading || frozen.action.t != words.tokens)
    return fail("frozen action does not bind its native path");
  std::vector<zh_composition::InputPiece> pieces;
  for (const choice_receipt::OwnedInputTrace& trace : frozen.input_traces)
    for (const choice_receipt::OwnedInputPiece& piece : *trace) pieces.push_back(piece.query_piece());
  IME_TRY(zh_composition::ZhComposition::from_trace(std::string_view(request.keys).substr(0, frozen.action.n),
                                                    pieces, token));

  IME_TRY_ASSIGN(score, replay_score(decoder, arcs, whole, token));
  NativeChoicePath replayed = frozen;
  replayed.arcs = std::move(arcs);
  replayed.raw_score = score;
  IME_TRY_ASSIGN(terminal, decoder.choice_terminal_score(request, replayed, token));
  IME_TRY_ASSIGN(rank, terminal.native(score));
  replayed.rank_score = rank;
  replayed.context_word = decoder.domain().lm.lm().query().last_token();
  if (!replayed.identity_is_valid()) return fail("choice replay changed its frozen identity");
  return replayed;
}

Result<NativeChoicePath> zh_choice_registered_whole(const Engine& engine, const ChoiceQuery& request,
                                                    std::string_view text, std::string_view reading,
                                                    const ImeQueryToken* token) {
  const std::optional<std::uint32_t> registered = user_word(engine, text, reading);
  const std::optional<std::uint32_t> lexical = lexicon_word(engine, text, reading);
  if (!registered && !lexical)
    return fail("choice whole word and reading have no registered or static support");
  if (request.characters_only != 0 && utf8::count(text) != 1)
    return fail("character-only choice requires a single character");

  IME_TRY_ASSIGN(decoder, choice_replay_decoder(engine, request, token));
  for (const Explanation& explanation : decoder.wholes()) {
    IME_TRY(proof_search::check(token));
    const auto* whole = std::get_if<WholeOrigin>(&explanation.origin);
    if (whole == nullptr || whole->first_index >= decoder.firsts().size()) continue;
    const zh_realtime::WordArc& arc = decoder.first_arcs()[decoder.firsts()[whole->first_index].arc];
    const bool user = (arc.word & zh_lattice::kUserWordBit) != 0;
    const bool supported = (registered && user) || (lexical && arc.word == *lexical);
    const bool covers = arc.start == 0 && arc.end == decoder.terminal() && !arc.end_pending &&
                        arc.raw_end >= 0 && static_cast<std::uint64_t>(arc.raw_end) == request.keys.size();
    if (!supported || !covers || arc.text != text || !arc.reading || *arc.reading != reading) continue;
    IME_TRY_ASSIGN(path, decoder.choice_path(explanation, request.characters_only != 0));
    IME_TRY(path.bind_query(request));
    return path;
  }
  return fail("registered whole word has no legal path under the original query");
}

}  // namespace ime::realtime_product
