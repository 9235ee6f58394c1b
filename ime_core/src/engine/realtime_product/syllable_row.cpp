// The syllable row of a realtime analysis: on the keypad or dual keys, the
// syllables the first ambiguous key may start, each with the share of the
// best sentences that pass through it.

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"
#include "chinese/pinyin/keys.h"
#include "engine/realtime_product/decoder.h"

namespace ime::realtime_product {
namespace {

constexpr double kShareFloor = 1e-12;
// The suffix of an arc that cannot reach the end: low, yet still counted.
constexpr double kUnreachableSuffix = -30.0;
constexpr double kTailPenalty = -2.0;
constexpr double kOneKeyTailPenalty = -0.7;

Status check(const ImeQueryToken* token) { return proof_search::check(token); }

// A full-keyboard syllable, or an initial of at most two letters.
bool accepted_spelling(const pinyin::SyllableTable& table, std::string_view text) {
  return !table.ids_by_keys(text, pinyin::kLayoutFull).empty() ||
         (text.size() <= 2 && !table.ids_by_initial_keys(text, pinyin::kLayoutFull).empty());
}

// The node of a clean position: virtual nodes at or before it push it on.
std::size_t node_of(const pinyin::SylDag& graph, std::size_t position) {
  std::size_t node = position;
  for (const std::uint16_t pending : graph.pending)
    if (pending <= node) ++node;
  return node;
}

// The best score of a spelling and where its syllable ends.
struct Scored {
  double score = 0;
  std::size_t end = 0;
};

// A larger score, or an equal one that ends later.
bool better(Scored scored, Scored than) {
  return scored.score > than.score || (scored.score == than.score && scored.end > than.end);
}

void keep_better(std::optional<Scored>& best, Scored scored) {
  if (!best || better(scored, *best)) best = scored;
}

void keep_best(std::map<std::string, Scored, std::less<>>& scores, std::string_view spelling, Scored scored) {
  const auto [at, fresh] = scores.try_emplace(std::string(spelling), scored);
  if (!fresh && better(scored, at->second)) at->second = scored;
}

// A first spelling of the arcs over the focus: a piece's text and raw end,
// whether it may be offered, the node its syllable ends at, and the best
// score of its arcs so far.
struct CoveringSpelling {
  std::string_view text;
  std::size_t raw_end = 0;
  bool accepted = false;
  std::size_t end = 0;
  std::optional<Scored> best;
};

// The spelling of a piece starting at the focus position: found, or made.
// A spelling is offered when the table accepts it and its syllable ends
// after the focus position and within the focus segment.
CoveringSpelling& covering_spelling(std::vector<CoveringSpelling>& spellings,
                                    const pinyin::SyllableTable& table, const pinyin::SylDag& graph,
                                    const zh_composition::InputPiece& piece, std::size_t focus_position,
                                    std::size_t segment_end) {
  const std::string_view text = *piece.text;
  for (CoveringSpelling& spelling : spellings)
    if (spelling.raw_end == piece.raw_end && spelling.text == text) return spelling;
  CoveringSpelling& made = spellings.emplace_back();
  made.text = text;
  made.raw_end = piece.raw_end;
  if (!accepted_spelling(table, text)) return made;
  const auto after =
      static_cast<std::size_t>(std::count_if(graph.raw_offsets.begin(), graph.raw_offsets.end(),
                                             [&](std::uint64_t offset) { return offset < piece.raw_end; }));
  made.accepted = after > focus_position && after <= segment_end;
  made.end = node_of(graph, after);
  return made;
}

}  // namespace

Result<std::vector<zh_lattice::ZhSyllableItem>> Decoder::syllables(const pinyin::SylDag& graph,
                                                                   std::string_view keys,
                                                                   std::size_t key_length, std::size_t top_k,
                                                                   const ImeQueryToken* token) {
  using Row = std::vector<zh_lattice::ZhSyllableItem>;
  if (top_k == 0 || graph.keys.empty()) return Row{};
  const auto focus_position = graph.first_unresolved();
  if (!focus_position) return Row{};
  const std::size_t segment_end = graph.segment_end(*focus_position);
  const std::size_t focus_node = node_of(graph, *focus_position);

  IME_TRY(ensure_decoded(token));
  const engine::Engine& engine = *engine_;
  if (!engine.assets().zh) return fail("missing Chinese assets");
  const pinyin::SyllableTable& table = *engine.assets().zh->table;
  const zh_realtime::Graph& word_graph = *domain_.graph;
  const auto& arcs = word_graph.arcs();
  const std::size_t terminal = word_graph.positions();

  // Only the suffixes of nodes after the focus node are read, and no arc
  // from a node up to it changes them: those arcs, which hold every word
  // over the focus, are left out.
  std::vector<double> suffix(terminal + 1, -std::numeric_limits<double>::infinity());
  suffix[terminal] = 0.0;
  const format::Lexicon& lexicon = engine.assets().lexicon;
  for (std::size_t node = terminal; node-- > focus_node + 1;) {
    for (const std::size_t ordinal : word_graph.starting_at(node)) {
      IME_TRY(check(token));
      const zh_realtime::WordArc& arc = arcs[ordinal];
      if ((arc.flags & zh_realtime::kSwappedFlag) != 0 || !std::isfinite(suffix[arc.end])) continue;
      const double share = (arc.word & zh_lattice::kUserWordBit) != 0
                               ? 0.0
                               : static_cast<double>(lexicon.unigram(arc.word)) /
                                     static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
      IME_TRY_ASSIGN(log_share, proof_numeric::log_score(std::max(share, kShareFloor)));
      IME_TRY_ASSIGN(value, proof_numeric::finite(log_share + arc.bonus + suffix[arc.end]));
      suffix[node] = std::max(suffix[node], value);
    }
  }

  // Only arcs from nodes up to the focus node can cover it.
  std::vector<bool> reachable(focus_node + 1, false);
  reachable[0] = true;
  for (std::size_t node = 0; node < focus_node; ++node) {
    IME_TRY(check(token));
    if (!reachable[node]) continue;
    for (const std::size_t ordinal : word_graph.starting_at(node))
      if (arcs[ordinal].end <= focus_node) reachable[arcs[ordinal].end] = true;
  }

  // Covering arcs share a handful of first spellings: each is tested, and
  // its end found, once, and keeps the best of its arcs.
  std::vector<CoveringSpelling> spellings;
  const std::uint64_t focus_raw = graph.raw_offsets[*focus_position];
  for (std::size_t node = 0; node <= focus_node; ++node) {
    if (!reachable[node]) continue;
    for (const std::size_t ordinal : word_graph.starting_at(node)) {
      IME_TRY(check(token));
      const zh_realtime::WordArc& arc = arcs[ordinal];
      if ((arc.flags & zh_realtime::kSwappedFlag) != 0 || focus_node >= arc.end) continue;
      const auto& pieces = *arc_syllables_[ordinal];
      const auto piece = std::find_if(pieces.begin(), pieces.end(), [&](const zh_composition::InputPiece& p) {
        return p.raw_start == focus_raw && p.role == zh_composition::CrossRole::kNone;
      });
      if (piece == pieces.end()) continue;
      CoveringSpelling& spelling =
          covering_spelling(spellings, table, graph, *piece, *focus_position, segment_end);
      if (!spelling.accepted) continue;
      const std::optional<double>& forward = decoded_->arc_forward[ordinal];
      if (!forward) continue;
      const double tail = std::isfinite(suffix[arc.end]) ? suffix[arc.end] : kUnreachableSuffix;
      IME_TRY_ASSIGN(total, proof_numeric::finite(*forward + tail));
      keep_better(spelling.best, {total, spelling.end});
    }
  }
  std::map<std::string, Scored, std::less<>> scores;
  for (const CoveringSpelling& spelling : spellings)
    if (spelling.best) keep_best(scores, spelling.text, *spelling.best);

  if (segment_end == graph.keys.size()) {
    const std::optional<zh_realtime::PositionBest>& best = decoded_->position_best[focus_node];
    const double reached = best ? best->lm_score : 0.0;
    std::optional<std::uint32_t> last_word;
    if (best && best->previous && *best->previous != engine::kSentenceStartId) last_word = *best->previous;
    const std::size_t tail_length = graph.keys.size() - *focus_position;
    const double penalty = graph.keys.size() == 1 ? kOneKeyTailPenalty : kTailPenalty;
    const zh_joint_lm::QueryLm& query = domain_.lm.lm().query();
    zh_joint_lm::QueryLm::WordCache word_cache;
    for (const std::string& expansion : pinyin::tail_expansions(table, graph, focus_node)) {
      const zh_composition::InputPiece opened = graph.open_input(table, focus_node, expansion);
      if (!accepted_spelling(table, *opened.text)) continue;
      for (const std::string_view spelling : table.syllables()) {
        IME_TRY(check(token));
        if (!spelling.starts_with(expansion)) continue;
        auto words = engine.translit_exact_ids_pub_controlled(spelling, token);
        if (!words) return fail(proof_search::kCancelled);
        if (words->empty()) continue;
        double word_score = -std::numeric_limits<double>::infinity();
        for (const std::uint32_t word : *words) {
          double score = 0;
          if (last_word) {
            IME_TRY_ASSIGN(transition,
                           domain_.lm.transition(zh_joint_lm::JointContext{std::nullopt, *last_word}, word,
                                                 focus_node == 0, token));
            score = transition;
          } else {
            const std::string_view text = engine.zh_word(word);
            IME_TRY_ASSIGN(personal,
                           query.evidence().probability(*query.evidence().root(), text,
                                                        engine.zh_uni_prob(static_cast<std::int32_t>(word))));
            IME_TRY_ASSIGN(signed_score, zh_joint_lm::QueryLm::signed_transition(
                                             engine, query.no_signed_parameters(), word_cache,
                                             query.last_token(), personal, word));
            score = signed_score;
          }
          if (!std::isnan(score)) word_score = std::max(word_score, score);
        }
        if (!std::isfinite(word_score)) continue;
        const double extra = static_cast<double>(std::max<std::ptrdiff_t>(
            1, static_cast<std::ptrdiff_t>(spelling.size()) - static_cast<std::ptrdiff_t>(tail_length)));
        IME_TRY_ASSIGN(with_path, proof_numeric::finite(word_score + reached));
        IME_TRY_ASSIGN(value, proof_numeric::finite(with_path + extra * penalty));
        keep_best(scores, *opened.text, {value, terminal});
      }
    }
  }

  const std::string_view typed = keys.substr(0, key_length);
  const std::uint64_t start = graph.consumed_raw(focus_node, typed);
  std::vector<std::pair<std::string, Scored>> entries(scores.begin(), scores.end());
  std::stable_sort(entries.begin(), entries.end(),
                   [](const auto& a, const auto& b) { return a.second.score > b.second.score; });
  if (segment_end - *focus_position == 1) {
    if (const auto layout = graph.seg_layout(*focus_position, segment_end)) {
      const std::string_view segment = std::string_view(graph.keys).substr(*focus_position, 1);
      const auto typed_spelling = std::find_if(entries.begin(), entries.end(), [&](const auto& entry) {
        return pinyin::keys_of(entry.first, *layout) == segment;
      });
      if (typed_spelling != entries.end()) std::rotate(entries.begin(), typed_spelling, typed_spelling + 1);
    }
  }

  Row row;
  if (entries.empty()) return row;
  double best = entries.front().second.score;
  for (const auto& entry : entries) best = std::max(best, entry.second.score);
  double sum = 0;
  for (const auto& entry : entries) sum += std::exp(entry.second.score - best);
  for (const auto& [spelling, scored] : entries) {
    IME_TRY(check(token));
    row.push_back(
        {spelling, std::exp(scored.score - best) / sum, start, graph.consumed_raw(scored.end, typed)});
  }
  if (row.size() > top_k) row.resize(top_k);
  return row;
}

}  // namespace ime::realtime_product
