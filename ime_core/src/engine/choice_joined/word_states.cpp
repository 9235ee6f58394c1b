#include "engine/choice_joined/word_states.h"

#include <algorithm>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>

#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "chinese/zh_lattice/edge_scores.h"
#include "engine/choice_joined/source_binding.h"
#include "engine/realtime_product/choice_replay.h"

namespace ime::choice_joined {
namespace {

using zh_composition::InputPiece;

constexpr std::size_t kNodeLimit = 65536;  // nodes of a native arc are 16-bit
constexpr const char* kNodeRange = "joined input exceeds native node range";

// One partial placement of a word: a final piece per syllable placed.
struct WordState {
  std::vector<InputPiece> pieces;
  std::size_t position = 0;
  zh_lattice::SyllableBounds bounds{};
  double score = 0;
  Bindings bindings;
  zh_lattice::PathFlags flags;
  std::uint8_t match_class = 0;
  bool completed = false;  // the last syllable was completed from the open tail
};

using PieceKey = std::tuple<std::uint64_t, std::uint8_t, std::string, std::size_t, std::size_t, std::uint32_t,
                            std::uint8_t>;
using StateKey = std::tuple<std::vector<PieceKey>, std::size_t, zh_lattice::SyllableBounds, Bindings, bool,
                            bool, bool, bool, std::uint8_t, bool>;

// Everything of a state but its score: two states with one key differ only
// in how likely they are.
StateKey key_of(const WordState& state) {
  std::vector<PieceKey> pieces;
  for (const InputPiece& piece : state.pieces)
    pieces.emplace_back(piece.cross, static_cast<std::uint8_t>(piece.role), piece.text ? *piece.text : "",
                        piece.raw_start, piece.raw_end, piece.layout, static_cast<std::uint8_t>(piece.kind));
  return {std::move(pieces),   state.position,         state.bounds,        state.bindings,
          state.flags.swapped, state.flags.cross_left, state.flags.inexact, state.flags.corrected,
          state.match_class,   state.completed};
}

// Keeps the likelier of two states with one key; the earlier on a tie.
void keep(std::map<StateKey, WordState>& kept, WordState state) {
  auto key = key_of(state);
  const auto found = kept.find(key);
  if (found == kept.end()) {
    kept.emplace(std::move(key), std::move(state));
  } else if (state.score > found->second.score) {
    found->second = std::move(state);
  }
}

std::vector<std::string> split_reading(std::string_view reading) {
  std::vector<std::string> syllables;
  std::size_t start = 0;
  while (true) {
    const std::size_t apostrophe = reading.find('\'', start);
    syllables.emplace_back(reading.substr(start, apostrophe - start));
    if (apostrophe == std::string_view::npos) return syllables;
    start = apostrophe + 1;
  }
}

}  // namespace

Result<std::vector<PlacedWord>> word_states(const engine::Engine& engine, const pinyin::SylDag& graph,
                                            const proof_search::Arc& word,
                                            const std::vector<choice_receipt::OwnedInputPiece>& pieces,
                                            std::uint64_t offset, std::size_t selection, std::uint16_t start,
                                            const Bindings& bindings, const JoinedInput& input,
                                            const ImeQueryToken* token) {
  if (!engine.assets().zh) return fail("joined choice requires Chinese assets");
  const pinyin::SyllableTable& table = *engine.assets().zh->table;
  const std::vector<std::string> syllables = split_reading(word.reading);
  const bool complete =
      !syllables.empty() && syllables.size() <= zh_lattice::kMaxSyllables &&
      syllables.size() == pieces.size() &&
      std::none_of(syllables.begin(), syllables.end(), [](const auto& y) { return y.empty(); });
  if (!complete) return fail("selected word has no complete source-to-reading binding");
  IME_TRY_ASSIGN(id, realtime_product::choice_resolve_word(engine, word));

  const std::size_t terminal = graph.end_node();
  const double completion = zh_lattice::completion_penalty(graph);
  std::vector<WordState> working(1);
  working.front().position = start;
  working.front().bindings = bindings;
  for (std::size_t i = 0; i < syllables.size(); ++i) {
    const std::string& syllable = syllables[i];
    std::map<StateKey, WordState> next;
    for (const WordState& state : working) {
      IME_TRY(proof_search::check(token));
      if (state.position < terminal) {
        for (const pinyin::SylEdge& edge : graph.edges_from(state.position)) {
          IME_TRY(proof_search::check(token));
          const bool swap_edge = edge.swap == pinyin::kSwapLegal || edge.swap == pinyin::kSwapCrossLeft;
          if (table.syllable(edge.sid) != syllable || (state.flags.swapped && swap_edge)) continue;
          Bindings bound = state.bindings;
          if (!bind_source(graph.input_of(edge), pieces[i], offset, selection, bound, input)) continue;
          WordState made = state;
          made.pieces.push_back(graph.input_of(edge));
          made.bounds[i] = edge.to;
          made.position = edge.to;
          IME_TRY_ASSIGN(score, proof_numeric::finite(state.score + zh_lattice::edge_penalty(edge)));
          made.score = score;
          made.flags.swapped |= edge.swap != pinyin::kSwapNone;
          made.flags.cross_left |= edge.swap == pinyin::kSwapCrossLeft;
          made.flags.inexact |= edge.abbreviated != 0 || edge.corrected != 0;
          made.flags.corrected |= edge.corrected != 0;
          if (edge.abbreviated) {
            made.match_class |= zh_lattice::kMatchAbbreviated;
          } else if (!zh_lattice::explicit_edge(graph, edge) && syllable.size() >= 2) {
            made.match_class |= zh_lattice::kMatchAmbiguous;
          }
          made.bindings = std::move(bound);
          keep(next, std::move(made));
        }
      }
      if (i + 1 != syllables.size()) continue;
      for (const std::string& expansion : pinyin::tail_expansions(table, graph, state.position)) {
        IME_TRY(proof_search::check(token));
        if (expansion.size() > syllable.size() || !syllable.starts_with(expansion)) continue;
        const InputPiece open = graph.open_input(table, state.position, expansion);
        Bindings bound = state.bindings;
        if (!bind_source(open, pieces[i], offset, selection, bound, input)) continue;
        // The reading typed so far: a prefix of the word's own reading.
        std::string typed;
        for (std::size_t k = 0; k < i; ++k) typed += syllables[k] + '\'';
        typed += expansion;
        if (!word.reading.starts_with(typed)) continue;
        if (std::string_view(word.reading).substr(typed.size()).find('\'') != std::string_view::npos)
          continue;
        if (terminal >= kNodeLimit) return fail(kNodeRange);
        const std::int64_t missing =
            static_cast<std::int64_t>(word.reading.size()) - static_cast<std::int64_t>(typed.size() + 1);
        WordState made = state;
        made.pieces.push_back(open);
        made.bounds[i] = static_cast<std::uint16_t>(terminal);
        made.position = terminal;
        IME_TRY_ASSIGN(charged, proof_numeric::finite(state.score + completion));
        IME_TRY_ASSIGN(
            score, proof_numeric::finite(charged + static_cast<double>(std::max<std::int64_t>(missing, 0)) *
                                                       completion));
        made.score = score;
        made.match_class |= zh_lattice::kMatchAmbiguous;
        made.completed = true;
        made.bindings = std::move(bound);
        keep(next, std::move(made));
      }
    }
    working.clear();
    for (auto& [key, state] : next) working.push_back(std::move(state));
    if (working.empty()) return std::vector<PlacedWord>();
  }

  std::vector<PlacedWord> placed;
  const auto code = std::make_shared<const std::string>(word.reading);
  for (WordState& state : working) {
    IME_TRY_ASSIGN(score, proof_numeric::finite(engine.zh_reading_ln(id, word.reading) + state.score));
    if (start >= kNodeLimit || state.position >= kNodeLimit) return fail(kNodeRange);
    zh_lattice::WordArc arc;
    arc.id = id;
    arc.start = start;
    arc.end = static_cast<std::uint16_t>(state.position);
    arc.score = score;
    arc.code = code;
    arc.pieces = std::make_shared<const std::vector<InputPiece>>(std::move(state.pieces));
    arc.bounds = state.bounds;
    arc.flags = state.flags;
    arc.match_class = state.match_class;
    arc.secondary = word.narrow;
    arc.clean = state.score == 0.0 && !state.completed;
    placed.push_back({std::move(arc), std::move(state.bindings)});
  }
  return placed;
}

}  // namespace ime::choice_joined
