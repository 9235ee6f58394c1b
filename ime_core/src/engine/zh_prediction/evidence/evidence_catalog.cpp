#include "engine/zh_prediction/evidence/evidence_catalog.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <new>
#include <set>
#include <stdexcept>

#include "base/big_integer.h"
#include "certified/zh_personal_evidence/evidence_row.h"
#include "certified/zh_prediction/check.h"
#include "certified/zh_prediction/evidence/units.h"
#include "certified/zh_prediction/numeric/exact_stats.h"
#include "engine/engine/engine.h"
#include "text/chinese_char.h"

namespace ime::zh_prediction::evidence {
namespace {

using engine::Engine;
using numeric::Arithmetic;
using source::WordId;
using Accumulator = EvidenceRow::Extra;
using Counts = std::unordered_map<std::string, double>;

constexpr char kPairSeparator = '\x1f';

// After a number the next word is most likely a measure word or a unit;
// the weights count like personal counts.
struct DigitFollower {
  std::string_view word;
  double weight;
};
constexpr DigitFollower kDigitFollowers[] = {
    {"个", 20}, {"年", 18}, {"月", 16}, {"天", 15}, {"点", 14}, {"元", 13},
    {"次", 12}, {"分", 11}, {"人", 10}, {"岁", 9},  {"号", 8},  {"万", 7},
    {"亿", 6},  {"种", 5},  {"条", 4},  {"件", 3},  {"倍", 2},  {"日", 1.5},
};

// The empty context's row takes a quarter of each most used word's count.
constexpr unsigned kMostUsedShift = 2;

bool usable(double weight) { return std::isfinite(weight) && weight > 0; }

bool chinese_word(std::string_view word) { return !word.empty() && is_chinese_text(word); }

// Recent history counts only while both its mixing weight and its total are
// above zero (so a NaN turns it off).
bool recent_in_use(const Engine& engine) {
  return engine.cache_gamma() > 0 && engine.runtime().cache.total > 0;
}

using Weighted = std::pair<std::string_view, double>;

// The `limit` heaviest words of the counts that `keep` accepts, by
// descending weight, ties by ascending bytes: a total order, so the pick
// does not depend on the map's order.
template <class Keep>
Result<std::vector<Weighted>> heaviest(const Counts& counts, std::size_t limit, const Keep& keep,
                                       const ImeQueryToken* token) {
  std::vector<Weighted> kept;
  for (const auto& [word, weight] : counts) {
    IME_TRY(check(token));
    if (usable(weight) && keep(word)) kept.emplace_back(word, weight);
  }
  const auto heavier = [](const Weighted& a, const Weighted& b) {
    return a.second != b.second ? a.second > b.second : a.first < b.first;
  };
  const std::size_t taken = std::min(limit, kept.size());
  std::partial_sort(kept.begin(), kept.begin() + static_cast<std::ptrdiff_t>(taken), kept.end(), heavier);
  kept.resize(taken);
  return kept;
}

// The Chinese targets of counted pairs that the lexicon lacks.
Status add_pair_targets(const Counts& pairs, const format::Lexicon& lexicon,
                        std::set<std::string, std::less<>>& targets, const ImeQueryToken* token) {
  for (const auto& [key, weight] : pairs) {
    IME_TRY(check(token));
    if (!usable(weight)) continue;
    const std::size_t separator = key.find(kPairSeparator);
    if (separator == std::string::npos) continue;
    const std::string_view target = std::string_view(key).substr(separator + 1);
    if (target.empty() || target.find(kPairSeparator) != std::string_view::npos)
      return fail(kInvalidEvidenceTarget);
    if (!is_chinese_text(target) || lexicon.word_id(target)) continue;
    targets.emplace(target);
  }
  return {};
}

// Adds weight / 2^right_shift in mass units (remainder dropped) to the
// word's value; a result of zero adds nothing.
Status add_weight(Accumulator& accumulator, WordId word, unsigned right_shift, double weight,
                  Arithmetic& arithmetic) {
  IME_TRY_ASSIGN(value, units(weight, arithmetic));
  value >>= right_shift;
  if (sgn(value) == 0) return {};
  const auto found = accumulator.find(word);
  if (found == accumulator.end()) {
    accumulator.emplace(word, std::move(value));
    return {};
  }
  IME_TRY_ASSIGN(sum, arithmetic.sum(found->second, value));
  found->second = std::move(sum);
  return {};
}

Result<mpz_class> sum_values(const Accumulator& accumulator, Arithmetic& arithmetic) {
  mpz_class total;
  for (const auto& [word, value] : accumulator) {
    IME_TRY_ASSIGN(sum, arithmetic.sum(total, value));
    total = std::move(sum);
  }
  return total;
}

}  // namespace

std::size_t EvidenceCatalog::RowKeyHash::operator()(const RowKey& key) const {
  return std::hash<std::string>{}(key.first) ^ static_cast<std::size_t>(key.second);
}

Result<EvidenceCatalog> EvidenceCatalog::create(const Engine& engine, const ImeQueryToken* token) {
  const double gamma = engine.cache_gamma();
  if (!std::isfinite(gamma) || gamma > 1) return fail(kInvalidRecentGamma);
  const format::Lexicon& lexicon = engine.assets().lexicon;
  const engine::RecencyCache& recent = engine.runtime().cache;
  const bool with_recent = recent_in_use(engine);

  std::set<std::string, std::less<>> words;
  IME_TRY(add_pair_targets(engine.zh_pair_store().flat(), lexicon, words, token));
  if (with_recent) IME_TRY(add_pair_targets(recent.pairs, lexicon, words, token));

  const auto unknown_chinese = [&](std::string_view word) {
    return chinese_word(word) && !lexicon.word_id(word);
  };
  IME_TRY_ASSIGN(counted,
                 heaviest(engine.zh_unigram_counts(), kMaxCountedExternalWords, unknown_chinese, token));
  for (const auto& [word, weight] : counted) words.emplace(word);

  if (with_recent) {
    for (const auto& [word, weight] : recent.words) {
      IME_TRY(check(token));
      if (!usable(weight)) continue;
      if (word.empty() || word.find(kPairSeparator) != std::string::npos) return fail(kInvalidEvidenceTarget);
      if (unknown_chinese(word)) words.emplace(word);
    }
  }

  EvidenceCatalog catalog;
  try {
    catalog.external_words_.reserve(words.size());
    catalog.external_index_.reserve(words.size());
    while (!words.empty()) {
      IME_TRY(check(token));
      const std::size_t position = catalog.external_words_.size();
      if (position > std::numeric_limits<std::uint32_t>::max()) return fail(kExternalVocabularyOverflow);
      std::string& word =
          catalog.external_words_.emplace_back(std::move(words.extract(words.begin()).value()));
      catalog.external_index_.emplace(word, static_cast<std::uint32_t>(position));
    }
  } catch (const std::bad_alloc&) {
    return fail(kResourceAllocationFailed);
  } catch (const std::length_error&) {
    return fail(kResourceAllocationFailed);
  }
  return catalog;
}

std::optional<std::uint32_t> EvidenceCatalog::external_id(std::string_view word) const {
  const auto found = external_index_.find(word);
  if (found == external_index_.end()) return std::nullopt;
  return found->second;
}

Result<std::string_view> EvidenceCatalog::external_word(std::uint32_t index) const {
  if (index >= external_words_.size()) return fail(kInvalidExternalWordId);
  return std::string_view(external_words_[index]);
}

Result<WordId> EvidenceCatalog::id(const format::Lexicon& lexicon, std::string_view word) const {
  if (const auto found = lexicon.word_id(word)) return WordId::lexicon(*found);
  if (const auto found = external_id(word)) return WordId::external(*found);
  return fail(kTargetMissingFromCatalog);
}

Result<SharedEvidenceRow> EvidenceCatalog::row(std::size_t evidence_id) const {
  if (evidence_id >= rows_.size()) return fail(kInvalidEvidenceId);
  return rows_[evidence_id];
}

Result<std::size_t> EvidenceCatalog::at_with_digit(const Engine& engine, std::string_view context, bool digit,
                                                   const ImeQueryToken* token) {
  IME_TRY(check(token));
  RowKey key(std::string(context), digit && context.empty());
  if (const auto found = row_cache_.find(key); found != row_cache_.end()) return found->second;
  IME_TRY_ASSIGN(row, assemble(engine, context, key.second, token));
  IME_TRY(check(token));
  const std::size_t evidence_id = rows_.size();
  try {
    rows_.push_back(std::make_shared<const EvidenceRow>(std::move(row)));
  } catch (const std::bad_alloc&) {
    return fail(kResourceAllocationFailed);
  }
  try {
    row_cache_.emplace(std::move(key), evidence_id);
  } catch (const std::bad_alloc&) {
    rows_.pop_back();
    return fail(kResourceAllocationFailed);
  }
  return evidence_id;
}

void EvidenceCatalog::clear_rows() {
  rows_.clear();
  row_cache_.clear();
}

Result<EvidenceRow> EvidenceCatalog::assemble(const Engine& engine, std::string_view context, bool digit,
                                              const ImeQueryToken* token) const {
  // Bits are admitted without a limit, and the statistics go nowhere: a row
  // is the same whatever budget the query that first asks for it has.
  numeric::ExactStats stats;
  Arithmetic arithmetic(stats, token);
  const format::Lexicon& lexicon = engine.assets().lexicon;

  Accumulator personal;
  const auto history = engine.zh_personal_history_from_index(context, token);
  if (!history) return fail(kCancelled);
  for (const auto& [word, weight] : history->row) {
    IME_TRY(check(token));
    if (!usable(weight) || !chinese_word(word)) continue;
    IME_TRY_ASSIGN(word_id, id(lexicon, word));
    IME_TRY(add_weight(personal, word_id, 0, weight, arithmetic));
  }
  if (context.empty() && digit) {
    for (const DigitFollower& follower : kDigitFollowers) {
      IME_TRY(check(token));
      if (const auto found = lexicon.word_id(follower.word))
        IME_TRY(add_weight(personal, WordId::lexicon(*found), 0, follower.weight, arithmetic));
    }
  } else if (context.empty()) {
    const auto predictable = [&](std::string_view word) {
      return chinese_word(word) && !engine.zh_word_blocked(word) && !engine.zh_candidate_rejected(word) &&
             (lexicon.word_id(word) || external_id(word));
    };
    IME_TRY_ASSIGN(most_used,
                   heaviest(engine.zh_unigram_counts(), kMaxEmptyContextWords, predictable, token));
    for (const auto& [word, weight] : most_used) {
      IME_TRY(check(token));
      IME_TRY_ASSIGN(word_id, id(lexicon, word));
      IME_TRY(add_weight(personal, word_id, kMostUsedShift, weight, arithmetic));
    }
  }
  IME_TRY_ASSIGN(personal_total, sum_values(personal, arithmetic));

  Accumulator recent;
  const double gamma = engine.cache_gamma();
  if (recent_in_use(engine)) {
    if (std::isinf(gamma) || gamma > 1) return fail(kInvalidRecentGamma);
    const engine::RecencyCache& cache = engine.runtime().cache;
    for (const auto& [word, weight] : cache.words) {
      IME_TRY(check(token));
      if (!chinese_word(word) || !usable(weight)) continue;
      IME_TRY_ASSIGN(word_id, id(lexicon, word));
      IME_TRY_ASSIGN(value, units(weight, arithmetic));
      recent.insert_or_assign(word_id, std::move(value));
    }
    const auto pairs = Engine::zh_personal_history_row_controlled(context, cache.pairs, token);
    if (!pairs) return fail(kCancelled);
    // A word seen after this very context counts double, but does not add
    // to its own count as a recent word: the larger of the two stands.
    for (const auto& [word, weight] : pairs->row) {
      if (!chinese_word(word)) continue;
      IME_TRY_ASSIGN(value, units(weight, arithmetic));
      IME_TRY_ASSIGN(doubled, arithmetic.shift_left(value, 1));
      IME_TRY_ASSIGN(word_id, id(lexicon, word));
      mpz_class& slot = recent[word_id];
      if (doubled > slot) slot = std::move(doubled);
    }
  }
  IME_TRY_ASSIGN(recent_total, sum_values(recent, arithmetic));

  if (sgn(recent_total) == 0 && personal.empty()) return EvidenceRow::neutral();
  IME_TRY(check(token));
  IME_TRY_ASSIGN(prior, units(zh_personal_evidence::kPersonalPriorWeight, arithmetic));
  IME_TRY_ASSIGN(personal_denominator, arithmetic.sum(prior, personal_total));
  if (sgn(recent_total) == 0)
    return EvidenceRow::create(std::move(personal_denominator), std::move(prior), std::move(personal));

  // Over the common denominator ONE·T·R: the personal part is scaled by
  // (ONE − G)·R, the recent part by G·T, G being γ in mass units.
  const mpz_class one = one_in_units();
  IME_TRY_ASSIGN(recent_weight, units(gamma, arithmetic));
  IME_TRY(arithmetic.bound(std::max(bit_length(one), bit_length(recent_weight))));
  const mpz_class personal_weight = one - recent_weight;
  IME_TRY(check(token));
  IME_TRY_ASSIGN(one_total, arithmetic.product(one, personal_denominator));
  IME_TRY_ASSIGN(denominator, arithmetic.product(one_total, recent_total));
  IME_TRY_ASSIGN(personal_scale, arithmetic.product(personal_weight, recent_total));
  IME_TRY_ASSIGN(static_numerator, arithmetic.product(personal_scale, prior));
  IME_TRY_ASSIGN(recent_scale, arithmetic.product(recent_weight, personal_denominator));

  Accumulator extra;
  const mpz_class zero;
  auto a = personal.begin();
  auto b = recent.begin();
  while (a != personal.end() || b != recent.end()) {
    IME_TRY(check(token));
    const bool from_a = a != personal.end() && (b == recent.end() || a->first <= b->first);
    const bool from_b = b != recent.end() && (a == personal.end() || b->first <= a->first);
    const WordId word = from_a ? a->first : b->first;
    IME_TRY_ASSIGN(personal_part, arithmetic.product(personal_scale, from_a ? a->second : zero));
    IME_TRY_ASSIGN(recent_part, arithmetic.product(recent_scale, from_b ? b->second : zero));
    IME_TRY_ASSIGN(value, arithmetic.sum(personal_part, recent_part));
    if (sgn(value) != 0) extra.emplace_hint(extra.end(), word, std::move(value));
    if (from_a) ++a;
    if (from_b) ++b;
  }
  return EvidenceRow::create(std::move(denominator), std::move(static_numerator), std::move(extra));
}

}  // namespace ime::zh_prediction::evidence
