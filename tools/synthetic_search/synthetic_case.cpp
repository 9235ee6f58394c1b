/*
 * Draws a random language model and a lattice of arcs from a seed, and builds a search graph from
 * them. One SeededDraws is passed by reference through the helpers, so a draw added, removed or
 * moved changes what the same seed gives from there on. draw_case draws the model first, because
 * the arcs need its word count. build_graph then derives probability bounds, scores and query
 * bounds from the model and joins them with the arcs.
 */
#include "synthetic_case.h"

#include <algorithm>
#include <set>
#include <string>
#include <utility>

#include "base/fatal.h"
#include "certified/proof_recent/query_bounds.h"

namespace tolv::tools {
namespace {

using ime::proof_search::Arc;
using ime::proof_synthetic::kStartMarker;
using ime::proof_synthetic::Model;
using ime::proof_synthetic::Row;

// Needs at least one word: for zero words it would still return id 0.
std::uint32_t draw_word(SeededDraws& draws, std::uint32_t words) {
  return static_cast<std::uint32_t>(draws.below(words));
}

// A word or, now and then, the start marker.
std::uint32_t draw_context(SeededDraws& draws, std::uint32_t words) {
  return draws.chance(20) ? kStartMarker : draw_word(draws, words);
}

// Scales the weights so that they sum to a mass between 0.5 and 1. Weights 0.2, 0 and 0.6 with
// mass 0.6 become 0.15, 0 and 0.45.
std::vector<double> draw_unigrams(SeededDraws& draws, std::uint32_t words) {
  std::vector<double> weights(words);
  double sum = 0;
  for (double& weight : weights) {
    weight = draws.chance(15) ? 0.0 : draws.unit();
    sum += weight;
  }
  const double mass = 0.5 + 0.5 * draws.unit();
  for (double& weight : weights) {
    // When all weights were drawn as zero the sum is 0, and dividing by it would give NaN.
    if (sum > 0) weight = weight / sum * mass;
    // Negative zero equals 0.0 in comparisons but has its sign bit set, so cases hold both forms
    // of zero.
    if (weight == 0.0 && draws.chance(30)) weight = -0.0;
  }
  return weights;
}

// Counts of distinct words that sum to the row's retained mass.
Row draw_row(SeededDraws& draws, std::uint32_t words, std::uint32_t total) {
  Row row;
  std::set<std::uint32_t> used;
  // Asks for 0 to 4 entries, fewer with a small vocabulary. A repeated word is dropped and not
  // redrawn, so the row can end up shorter than wanted.
  const std::uint64_t wanted = draws.below(std::min<std::uint32_t>(words, 4) + 1);
  for (std::uint64_t i = 0; i < wanted; ++i) {
    const std::uint32_t word = draw_word(draws, words);
    if (used.insert(word).second) row.entries.push_back({word, 0});
  }
  // Without entries there is no last one to take the remainder below.
  if (row.entries.empty()) return row;
  std::uint64_t remaining = draws.below(std::uint64_t{total} + 1);
  row.retained = remaining;
  // Each entry but the last takes a random part of what is left, and the last takes the rest, so
  // the sum is exact. With 7 retained, draws of 3 and 1 leave 3 for a third entry. Counts of 0 can
  // occur.
  for (std::size_t i = 0; i + 1 < row.entries.size(); ++i) {
    const auto count = draws.below(remaining + 1);
    row.entries[i].count = static_cast<std::uint32_t>(count);
    remaining -= count;
  }
  row.entries.back().count = static_cast<std::uint32_t>(remaining);
  return row;
}

// Needs model.total already set, since it caps the mass of each row. Contexts are kept unique by
// the sets, and a repeated context is skipped before its row is drawn.
void draw_rows(SeededDraws& draws, Model& model, std::uint32_t words) {
  std::set<std::uint32_t> bigram_contexts;
  const std::uint64_t bigrams = draws.below(words + 2);
  for (std::uint64_t i = 0; i < bigrams; ++i) {
    const std::uint32_t context = draw_context(draws, words);
    if (bigram_contexts.insert(context).second)
      model.bigram_rows.push_back({context, draw_row(draws, words, model.total)});
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> trigram_contexts;
  const std::uint64_t trigrams = draws.below(words + 1);
  for (std::uint64_t i = 0; i < trigrams; ++i) {
    // Only the older word of a trigram context can be the start marker; the previous one is a real
    // word.
    const std::uint32_t older = draw_context(draws, words);
    const std::uint32_t previous = draw_word(draws, words);
    if (trigram_contexts.insert({older, previous}).second)
      model.trigram_rows.push_back({older, previous, draw_row(draws, words, model.total)});
  }
}

// Aliases whose targets are canonical: no word is aliased twice, and a
// target is never aliased to another word.
void draw_aliases(SeededDraws& draws, Model& model, std::uint32_t words) {
  if (!draws.chance(40)) return;
  std::set<std::uint32_t> sources;
  std::set<std::uint32_t> targets;
  const std::uint64_t wanted = 1 + draws.below(3);
  for (std::uint64_t i = 0; i < wanted; ++i) {
    const std::uint32_t word = draw_word(draws, words);
    // A word may also be aliased to itself, which leaves it canonical.
    const std::uint32_t target = draws.chance(15) ? word : draw_word(draws, words);
    if (sources.contains(word)) continue;
    // Prevents chains. After 3 to 5, the alias 5 to 2 is refused because 5 is a target, and 4 to 3
    // because 3 is a source.
    if (target != word && (sources.contains(target) || targets.contains(word))) continue;
    sources.insert(word);
    if (target != word) targets.insert(target);
    model.aliases.push_back({word, target});
  }
}

std::uint32_t draw_canonical(SeededDraws& draws, const Model& model, std::uint32_t words) {
  return model.canonical(draw_word(draws, words));
}

// Run after draw_aliases: the personal tables and block lists hold canonical words, which depend
// on the aliases. Uniqueness is checked on the canonical word, so two aliases of one word cannot
// give it two entries.
void draw_personal(SeededDraws& draws, Model& model, std::uint32_t words) {
  std::set<std::uint32_t> personal_words;
  const std::uint64_t unigrams = draws.below(4);
  for (std::uint64_t i = 0; i < unigrams; ++i) {
    const std::uint32_t word = draw_canonical(draws, model, words);
    if (personal_words.insert(word).second)
      model.personal_unigram.push_back({word, draws.chance(10) ? 0.0 : 5 * draws.unit()});
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
  const std::uint64_t pair_count = draws.below(5);
  for (std::uint64_t i = 0; i < pair_count; ++i) {
    const std::uint32_t previous = draw_canonical(draws, model, words);
    const std::uint32_t word = draw_canonical(draws, model, words);
    if (pairs.insert({previous, word}).second)
      model.personal_pair.push_back({previous, word, draws.chance(10) ? 0.0 : 5 * draws.unit()});
  }
  if (draws.chance(20)) model.canonical_block.push_back(draw_canonical(draws, model, words));
  if (draws.chance(20)) {
    const std::uint32_t previous = draw_canonical(draws, model, words);
    model.canonical_pair_block.push_back({previous, draw_canonical(draws, model, words)});
  }
  // The root fields take words as drawn, so these may be aliased ones.
  if (draws.chance(20)) model.root_excluded.push_back(draw_word(draws, words));
  if (draws.chance(20)) model.root_unpaired.push_back(draw_word(draws, words));
  if (draws.chance(40)) model.root_previous = draw_word(draws, words);
  model.personal_mass = draws.chance(20) ? 0.0 : 20 * draws.unit();
  model.personal_weight = draws.chance(20) ? 0.0 : draws.unit();
}

// The order matters: rows need the total, and personal data needs the aliases. The vocabulary has
// 1 to max_words words, or exactly max_words when the shape asks for exact size.
Model draw_model(SeededDraws& draws, const CaseShape& shape) {
  Model model;
  const auto words =
      shape.exact_size ? shape.max_words : static_cast<std::uint32_t>(1 + draws.below(shape.max_words));
  model.unigram = draw_unigrams(draws, words);
  model.total = static_cast<std::uint32_t>(1 + draws.below(20));
  static constexpr double kFloors[] = {1e-12, 1e-9, 1e-6, 1e-3, 0.02, 0.2};
  model.probability_floor = kFloors[draws.below(std::size(kFloors))];
  draw_rows(draws, model, words);
  draw_aliases(draws, model, words);
  draw_personal(draws, model, words);
  // A model that fails here points to a mistake in the drawing code, so it is fatal and not
  // returned as an error.
  if (auto valid = model.validate(); !valid)
    ime::fatal("drawn synthetic model is invalid: " + valid.error().message);
  return model;
}

// Gives zero of either sign, or a value from -2 to just under 1, so penalties are more common than
// rewards.
double draw_bonus(SeededDraws& draws) {
  if (draws.chance(20)) return 0.0;
  if (draws.chance(5)) return -0.0;
  return 3 * draws.unit() - 2;
}

// Expects start below end. The word, text, reading and flags are drawn independently of the span.
Arc draw_arc(SeededDraws& draws, std::uint64_t start, std::uint64_t end, std::uint32_t words) {
  Arc arc;
  arc.start = start;
  arc.end = end;
  arc.word = draw_word(draws, words);
  // The optional apostrophe lets arcs of the same word differ in text.
  arc.text = "w" + std::to_string(arc.word) + (draws.chance(20) ? "'" : "");
  arc.reading = draws.chance(50) ? "ci" : "zi";
  // Keeps a random subset of the positions after start up to end. For an arc from 2 to 4 the
  // candidates are 3 and 4; the list may be empty or lack the end itself.
  for (std::uint64_t i = start; i < end; ++i) {
    if (draws.chance(70)) arc.syllable_ends.push_back(static_cast<std::uint16_t>(i + 1));
  }
  arc.bonus = draw_bonus(draws);
  // Raw offsets run at two per position, so an arc from 2 to 4 covers 4 to 8.
  arc.raw_start = static_cast<std::uint32_t>(2 * start);
  arc.raw_end = static_cast<std::uint32_t>(2 * end);
  arc.exact = draws.chance(50);
  arc.narrow = draws.chance(50);
  arc.lexical = draws.chance(50);
  arc.unedited = draws.chance(50);
  arc.start_pending = draws.chance(10);
  arc.end_pending = draws.chance(10);
  arc.mode = draws.chance(70) ? 0 : static_cast<std::uint8_t>(draws.below(4));
  // The shift binds before the or: bits 1 to 3 are uniform and bit 0 has its own odds. A draw of 5
  // with bit 0 set gives 11.
  arc.flags = static_cast<std::uint8_t>(draws.below(8) << 1 | (draws.chance(30) ? 1 : 0));
  return arc;
}

}  // namespace

// This is SplitMix64: the state advances by a fixed step with unsigned wrap-around, and the output
// is mixed from a copy, so the sequence depends on the seed alone.
std::uint64_t SeededDraws::next() {
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ULL);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// Returns 0 to bound - 1. A bound of 0 gives 0 and still uses up one draw.
std::uint64_t SeededDraws::below(std::uint64_t bound) {
  // Multiply-shift keeps the draw in range without a noticeable bias for the
  // small bounds used here.
  __extension__ typedef unsigned __int128 Wide;
  // The high half of the product is next() / 2^64 * bound, rounded down: a draw of 2^63 with bound
  // 4 gives 2.
  return static_cast<std::uint64_t>((static_cast<Wide>(next()) * bound) >> 64);
}

// Keeps the top 53 bits, as many as a double holds exactly, so the result is at least 0 and never
// reaches 1.
double SeededDraws::unit() { return static_cast<double>(next() >> 11) * 0x1p-53; }

SyntheticCase draw_case(std::uint64_t seed, const CaseShape& shape) {
  SeededDraws draws(seed);
  SyntheticCase drawn;
  drawn.model = draw_model(draws, shape);
  const auto words = static_cast<std::uint32_t>(drawn.model.unigram.size());
  drawn.positions = shape.exact_size ? shape.max_positions : 1 + draws.below(shape.max_positions);
  const std::uint64_t n = drawn.positions;
  // Most lattices get a path of single steps, so that the end is usually
  // reachable from the start.
  if (shape.exact_size || draws.chance(70)) {
    for (std::uint64_t p = 0; p < n; ++p) drawn.arcs.push_back(draw_arc(draws, p, p + 1, words));
  }
  // The cap counts the path's arcs too: with exact size, 4 positions and max_arcs 10, the loop
  // adds 6 arcs to the 4 of the path.
  const std::uint64_t extra = shape.exact_size ? shape.max_arcs : draws.below(shape.max_arcs + 1);
  for (std::uint64_t i = 0; i < extra && drawn.arcs.size() < shape.max_arcs; ++i) {
    // Now and then an arc is repeated whole, so the lattice holds exact duplicates.
    if (!drawn.arcs.empty() && draws.chance(5)) {
      drawn.arcs.push_back(drawn.arcs[draws.below(drawn.arcs.size())]);
      continue;
    }
    const std::uint64_t start = draws.below(n);
    // At least one position remains after start, so the span is never empty. With n = 5, start = 3
    // and max_span = 4, the end is 4 or 5.
    const std::uint64_t end = start + 1 + draws.below(std::min(shape.max_span, n - start));
    drawn.arcs.push_back(draw_arc(draws, start, end, words));
  }
  drawn.mode_mask = draws.chance(50) ? 3 : static_cast<std::uint8_t>(draws.below(4));
  if (draws.chance(25)) drawn.start_context = draw_word(draws, words);
  // Only checks that the arcs canonicalize; the result is not kept.
  if (auto canonical = Arc::canonicalize(drawn.arcs, nullptr); !canonical)
    ime::fatal("drawn arcs do not canonicalize: " + canonical.error().message);
  return drawn;
}

// Unlike draw_case, hands failures back to the caller. The model is validated again because the
// case may have been changed since it was drawn.
ime::Result<ime::proof_search::Graph> build_graph(const SyntheticCase& drawn, std::uint64_t seed,
                                                  const ime::proof_numeric::Envelope& envelope,
                                                  const ime::ImeQueryToken* token) {
  const Model& model = drawn.model;
  IME_TRY(model.validate());
  IME_TRY_ASSIGN(source, model.recent_source(token));
  IME_TRY_ASSIGN(probabilities,
                 ime::proof_synthetic::additive_probability_bounds(source, model.weighted_personal(), token));
  IME_TRY_ASSIGN(scores, std::move(probabilities).into_scores(model.probability_floor, envelope, token));
  // The same source feeds the probabilities and the query bounds, so both describe one model; the
  // scores are moved in and cannot be used afterwards.
  IME_TRY_ASSIGN(bounds, ime::proof_recent::QueryBounds::create(source, std::move(scores), token));
  return ime::proof_search::Graph::create(drawn.positions, seed, drawn.arcs, drawn.mode_mask,
                                          std::move(bounds), drawn.start_context, token);
}

}  // namespace tolv::tools
