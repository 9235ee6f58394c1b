/*
 * Builds the rows that come from outside the decoder: the typed keys themselves, lexicon words
 * found by their initials, and overlay words. The two lookups share a shape: fetch hits, sort them
 * best first, then drop blocked words while converting the rest to display text. They test the
 * token once per hit, and a lookup that fails is reported as cancelled. An empty result is a
 * normal outcome, not an error.
 */
#include "engine/realtime_product/extra_rows.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <string>
#include <utility>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_search/check.h"

namespace ime::realtime_product {
namespace {

using zh_lattice::ZhCand;
using zh_lattice::proof_display::DisplayTransducer;

constexpr std::uint64_t kPrefixTop = 16;
constexpr std::uint64_t kPrefixScan = 400;
// A word's share of the unigram total is floored here before its logarithm,
// so a word the lexicon never counted still gets a finite score.
constexpr double kShareFloor = 1e-12;
constexpr double kAbbrevPenalty = 3.5;
constexpr std::uint32_t kStrongOverlayWeight = 100000;

Error cancelled_error() { return fail(proof_search::kCancelled); }

// The user's own block list, read as written: the attached model's.
bool user_blocked(const engine::Engine& engine, std::string_view text) {
  const user_model::UserModel* model = engine.user();
  return model != nullptr && model->model().block_list.blocked.contains(text);
}

// Tries the exact code first and falls back to the prefix search only when that succeeds with no
// ids, so prefix words never mix with exact ones.
Result<std::vector<std::uint32_t>> abbrev_ids(const engine::Engine& engine, std::string_view code,
                                              const ImeQueryToken* token) {
  auto exact = engine::Engine::translit_exact_ids_in_controlled(engine.assets(), code,
                                                                engine.assets().translit.size(), token);
  if (!exact) return cancelled_error();
  if (!exact->empty()) return std::move(exact).value();
  auto prefix = engine.translit_prefix_top_controlled(code, kPrefixTop, kPrefixScan, token);
  if (!prefix) return cancelled_error();
  return std::move(prefix).value();
}

bool prefix_hit(const overlay::OverlayHit& hit) { return hit.kind == overlay::OverlayHitKind::kPrefix; }

// A prefix hit is classed before its weight is read, so even a heavy one stays in the last class;
// among the others 99999 is weak and 100000 strong.
OverlayClass overlay_class(const overlay::OverlayHit& hit) {
  if (prefix_hit(hit)) return OverlayClass::kPrefix;
  return hit.weight < kStrongOverlayWeight ? OverlayClass::kWeak : OverlayClass::kStrong;
}

}  // namespace

std::optional<ZhCand> raw_action(std::string_view text, const ZhAnalysisRequest& request) {
  if (request.characters_only != 0 || request.layout != pinyin::kLayoutFull) return std::nullopt;
  ZhCand row;
  row.w = std::string(text);
  row.n = request.keys.size();
  return row;
}

Result<std::vector<ZhCand>> abbrev(const engine::Engine& engine, const pinyin::SylDag& graph, std::uint64_t n,
                                   const DisplayTransducer* traditional, const ImeQueryToken* token) {
  const std::string code = ";" + graph.keys;
  IME_TRY_ASSIGN(ids, abbrev_ids(engine, code, token));
  const format::Lexicon& lexicon = engine.assets().lexicon;
  std::vector<std::pair<std::uint32_t, std::uint32_t>> counted;  // (count, id)
  counted.reserve(ids.size());
  for (const std::uint32_t id : ids) counted.emplace_back(lexicon.unigram(id), id);
  // Equal counts fall back to the smaller id: the pairs (50, 7), (90, 9), (50, 3) come out as ids
  // 9, 3, 7.
  std::stable_sort(counted.begin(), counted.end(), [](const auto& a, const auto& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  });

  // At least 1, so a lexicon with no counts does not divide by zero.
  const double total = static_cast<double>(std::max<std::uint64_t>(lexicon.uni_total(), 1));
  std::vector<ZhCand> rows;
  for (const auto& [count, id] : counted) {
    IME_TRY(proof_search::check(token));
    const std::string_view word = lexicon.word(id);
    if (user_blocked(engine, word) || engine.zh_word_blocked(word)) continue;
    IME_TRY_ASSIGN(display, DisplayTransducer::whole(traditional, word, token));
    // The block list is asked again after conversion, because the display text can differ from the
    // lexicon's word.
    if (user_blocked(engine, display)) continue;
    const double share = static_cast<double>(count) / total;
    IME_TRY_ASSIGN(score, proof_numeric::log_score(std::max(share, kShareFloor)));
    ZhCand row;
    row.w = std::move(display);
    // Taking 3.5 off the logarithm multiplies the share by about 0.03: a share of 0.01 scores
    // about 0.0003.
    row.s = std::min(std::exp(score - kAbbrevPenalty), 1.0);
    row.n = n;
    rows.push_back(std::move(row));
  }
  return rows;
}

Result<std::vector<OverlayRow>> overlay_hits(const engine::Engine& engine, const pinyin::SylDag& graph,
                                             const ZhAnalysisRequest& request,
                                             const DisplayTransducer* traditional,
                                             const ImeQueryToken* token) {
  std::vector<OverlayRow> rows;
  if (request.characters_only != 0 || !graph.separators.empty() || engine.overlays().is_empty()) return rows;
  auto found = engine.overlays().hits_by_layout_keys_controlled(
      graph.keys, static_cast<std::int32_t>(request.layout), token);
  if (!found) return cancelled_error();
  std::vector<overlay::OverlayHit> hits = std::move(found).value();
  std::stable_sort(hits.begin(), hits.end(), [](const overlay::OverlayHit& a, const overlay::OverlayHit& b) {
    // When just one of the two is a prefix hit, the other goes first whatever the weights.
    if (prefix_hit(a) != prefix_hit(b)) return prefix_hit(b);
    if (a.weight != b.weight) return a.weight > b.weight;
    return a.word < b.word;
  });

  std::set<std::string, std::less<>> shown;
  for (const overlay::OverlayHit& hit : hits) {
    IME_TRY(proof_search::check(token));
    if (engine.zh_word_blocked(hit.word)) continue;
    IME_TRY_ASSIGN(display, DisplayTransducer::whole(traditional, hit.word, token));
    // Hits arrive best first, so when two words convert to the same text the better one keeps the
    // row. A blocked text is left out before it reaches the set.
    if (engine.zh_word_blocked(display) || !shown.insert(display).second) continue;
    OverlayRow row;
    row.overlay_class = overlay_class(hit);
    row.candidate.w = std::move(display);
    row.candidate.n = request.keys.size();
    rows.push_back(std::move(row));
  }
  return rows;
}

}  // namespace ime::realtime_product
