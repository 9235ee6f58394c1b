/*
 * Scores a word from plain tables: its unigram probability is mixed with at most one bigram and
 * one trigram row, then a weighted personal share is added and the floor applied. validate must
 * succeed before the scoring and bounding methods run, because they index by the ids and divide by
 * the total that it checks. fused computes a single transition, while bounds and recent_source
 * repeat its row steps over the listed entries to get ceilings, so a change to the rows' order or
 * weights has to reach all three. additive_probability_bounds joins personal shares to a recent
 * source.
 */
#include "certified/proof_synthetic/model.h"

#include <algorithm>
#include <cmath>
#include <set>
#include <utility>

#include "certified/proof_numeric/log_score.h"
#include "certified/proof_numeric/outward.h"
#include "certified/proof_search/check.h"

namespace ime::proof_synthetic {
namespace {

using proof_numeric::kNonfinite;
using proof_search::check;
using proof_search::kWordId;
using proof_search::TransitionContext;

// The start marker lies outside the vocabulary yet may stand as a row's context, so contexts are
// tested here and scored words by Model::word.
bool is_word_or_start(std::uint64_t vocabulary, std::uint32_t id) {
  return id < vocabulary || id == kStartMarker;
}

bool contains(std::span<const std::uint32_t> words, std::uint32_t word) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// An unlisted word counts as 0, which still matters to interpolate: the word then keeps only its
// reduced share of p. Row::validate refuses repeated words, so the first match is the only one.
std::uint32_t count_in(const Row& row, std::uint32_t word) {
  for (const RowEntry& entry : row.entries) {
    if (entry.word == word) return entry.count;
  }
  return 0;
}

// p mixed with a row's counts at weight h: 1 for a row of a real context,
// 0.5 for the start marker's.
double interpolate(double p, const Row& row, std::uint32_t count, double h, std::uint32_t total) {
  // With p = 0.2, total 10, retained 4 and count 3, weight 1 gives 0.2 * 0.6 + 0.3 = 0.42, and
  // weight 0.5 gives 0.2 * 0.8 + 0.15 = 0.31. The cast keeps the division out of integer
  // arithmetic, where any retained count below the total would become 0.
  const double retained = static_cast<double>(row.retained) / total;
  return p * (1 - h + h * (1 - retained)) + h * count / total;
}

double weight_of(std::uint32_t context) { return context == kStartMarker ? 0.5 : 1.0; }

// Null means that the context has no row and the unigram probability stands unchanged. The pointer
// refers into `rows` and is good only while that vector is not altered.
const BigramRow* bigram_of(const std::vector<BigramRow>& rows, std::uint32_t context) {
  for (const BigramRow& row : rows) {
    if (row.context == context) return &row;
  }
  return nullptr;
}

// The unigram probability raised by the bigram row of the context.
double with_bigram(const Model& model, std::optional<std::uint32_t> previous, std::uint32_t word) {
  // Unchecked index: callers either test the word first or take it from a validated row. An absent
  // previous word selects the start marker's row, not the bare unigram.
  double p = model.unigram[word];
  const std::uint32_t context = previous.value_or(kStartMarker);
  if (const BigramRow* row = bigram_of(model.bigram_rows, context)) {
    p = interpolate(p, row->row, count_in(row->row, word), weight_of(context), model.total);
  }
  return p;
}

Status finite(double x) {
  if (!std::isfinite(x)) return fail(kNonfinite);
  return {};
}

// The largest personal share each word can get after any previous word, blocks and root exclusions
// ignored, so it is no smaller than what fused finds. Shares sit under canonical ids, and readers
// must index through canonical(). With mass 10 the divisor is 20: a word weight of 3 gives 0.15, a
// pair weight of 2 gives 0.2, and 0.2 is kept.
std::vector<double> personal_maxima(const Model& model) {
  std::vector<double> personal(model.unigram.size(), 0.0);
  const double divisor = model.personal_mass + 10;
  for (const PersonalWord& entry : model.personal_unigram) {
    personal[entry.word] = std::max(personal[entry.word], entry.weight / divisor);
  }
  for (const PersonalPair& entry : model.personal_pair) {
    personal[entry.word] = std::max(personal[entry.word], 2 * entry.weight / divisor);
  }
  return personal;
}

// Keeps aliases one step deep, so that a single lookup in canonical() is enough: 5 to 3 beside 3
// to 3 passes, 5 to 3 beside 3 to 2 fails.
Status validate_aliases(const Model& model, std::uint64_t vocabulary) {
  std::set<std::uint32_t> listed;
  for (const Alias& alias : model.aliases) {
    IME_TRY(Model::word(vocabulary, alias.word));
    IME_TRY(Model::word(vocabulary, alias.canonical));
    if (!listed.insert(alias.word).second) return fail("domain_error: aliases");
    // A target must be canonical itself: listed at most as its own alias.
    for (const Alias& other : model.aliases) {
      if (other.word == alias.canonical && other.canonical != alias.canonical)
        return fail("domain_error: aliases");
    }
  }
  return {};
}

// Entries must name canonical words because fused looks them up by canonical id, and one filed
// under an alias would not be found. This check calls canonical() itself and so has to follow
// validate_aliases.
Status validate_personal(const Model& model, std::uint64_t vocabulary) {
  std::set<std::uint32_t> words;
  for (const PersonalWord& entry : model.personal_unigram) {
    IME_TRY(Model::word(vocabulary, entry.word));
    if (!words.insert(entry.word).second || model.canonical(entry.word) != entry.word || entry.weight < 0 ||
        !std::isfinite(entry.weight))
      return fail("domain_error: personal unigram");
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> pairs;
  for (const PersonalPair& entry : model.personal_pair) {
    IME_TRY(Model::word(vocabulary, entry.previous));
    IME_TRY(Model::word(vocabulary, entry.word));
    // The doubled weight is tested, since that is what the scoring uses; a finite weight can still
    // overflow when doubled.
    IME_TRY(finite(2 * entry.weight));
    if (!pairs.insert({entry.previous, entry.word}).second ||
        model.canonical(entry.previous) != entry.previous || model.canonical(entry.word) != entry.word ||
        entry.weight < 0)
      return fail("domain_error: personal pair");
  }
  return {};
}

Status validate_blocks(const Model& model, std::uint64_t vocabulary) {
  if (model.root_previous) IME_TRY(Model::word(vocabulary, *model.root_previous));
  for (const std::uint32_t word : model.canonical_block) {
    IME_TRY(Model::word(vocabulary, word));
    if (model.canonical(word) != word) return fail("domain_error: canonical block");
  }
  for (const WordPair& pair : model.canonical_pair_block) {
    IME_TRY(Model::word(vocabulary, pair.previous));
    IME_TRY(Model::word(vocabulary, pair.word));
    if (model.canonical(pair.previous) != pair.previous || model.canonical(pair.word) != pair.word)
      return fail("domain_error: canonical pair block");
  }
  // These two lists need only valid ids, not canonical ones: fused compares them with the word as
  // given, whereas the block lists are compared with its canonical form.
  for (const std::uint32_t word : model.root_excluded) IME_TRY(Model::word(vocabulary, word));
  for (const std::uint32_t word : model.root_unpaired) IME_TRY(Model::word(vocabulary, word));
  return {};
}

}  // namespace

// Requires the counts to add up to `retained` exactly, so that what interpolate takes from p is
// what the counts give back. With retained at most total, the factor on p cannot turn negative,
// and a larger p cannot give a smaller result; bounds depends on that.
Status Row::validate(std::uint64_t vocabulary, std::uint32_t total) const {
  std::set<std::uint32_t> seen;
  std::uint64_t sum = 0;
  for (const RowEntry& entry : entries) {
    if (entry.word >= vocabulary || entry.count > total || !seen.insert(entry.word).second)
      return fail("domain_error: complete row coefficients");
    sum += entry.count;
  }
  if (retained > total || sum != retained) return fail("domain_error: complete row retained mass");
  return {};
}

Status Model::word(std::uint64_t vocabulary, std::uint32_t id) {
  if (id >= vocabulary) return fail(kWordId);
  return {};
}

Status Model::validate() const {
  const std::uint64_t vocabulary = unigram.size();
  // A nonzero total protects the divisions in interpolate, and a positive floor ensures that
  // transition takes the logarithm of a positive number.
  if (vocabulary == 0 || total == 0 || !std::isfinite(probability_floor) || probability_floor <= 0)
    return fail("domain_error: model header");
  for (const double p : unigram) {
    if (!std::isfinite(p) || p < 0) return fail("domain_error: unigram");
  }
  std::set<std::uint32_t> bigram_contexts;
  for (const BigramRow& row : bigram_rows) {
    if (!is_word_or_start(vocabulary, row.context)) return fail(kWordId);
    if (!bigram_contexts.insert(row.context).second) return fail("domain_error: duplicate bi");
    IME_TRY(row.row.validate(vocabulary, total));
  }
  std::set<std::pair<std::uint32_t, std::uint32_t>> trigram_contexts;
  for (const TrigramRow& row : trigram_rows) {
    // Only the older word may be the start marker; the previous one must be a real word.
    if (!is_word_or_start(vocabulary, row.older) || row.previous >= vocabulary) return fail(kWordId);
    if (!trigram_contexts.insert({row.older, row.previous}).second)
      return fail("domain_error: duplicate tri");
    IME_TRY(row.row.validate(vocabulary, total));
  }
  // A mass of at least 0 keeps the divisor, mass + 10, at 10 or more.
  if (!std::isfinite(personal_mass) || personal_mass < 0 || !std::isfinite(personal_weight) ||
      personal_weight < 0)
    return fail("domain_error: personal mass/weight");
  IME_TRY(finite(personal_mass + 10));
  IME_TRY(validate_aliases(*this, vocabulary));
  IME_TRY(validate_personal(*this, vocabulary));
  return validate_blocks(*this, vocabulary);
}

std::uint32_t Model::canonical(std::uint32_t word) const {
  for (const Alias& alias : aliases) {
    if (alias.word == word) return alias.canonical;
  }
  return word;
}

// Language rows are read with the word as given, personal evidence with its canonical form, so
// aliases share personal weight but keep their own probabilities.
Result<double> Model::fused(TransitionContext context, std::uint32_t word, bool root) const {
  IME_TRY(Model::word(unigram.size(), word));
  double p = with_bigram(*this, context.previous, word);
  // The trigram row is mixed over the bigram result, and only when both words are known. Its
  // weight is 1 even if the older word is the start marker, as in bounds and recent_source.
  if (context.older && context.previous) {
    for (const TrigramRow& row : trigram_rows) {
      if (row.older != *context.older || row.previous != *context.previous) continue;
      p = interpolate(p, row.row, count_in(row.row, word), 1.0, total);
      break;
    }
  }
  IME_TRY(finite(p));

  double u = 0;
  const std::uint32_t v = canonical(word);
  if (!(root && contains(root_excluded, word)) && !contains(canonical_block, v)) {
    // At the root the pair partner is root_previous, not the context's previous word, and a word
    // in root_unpaired gets no partner. Its unigram evidence still counts.
    const std::optional<std::uint32_t> pair_word =
        root ? (contains(root_unpaired, word) ? std::nullopt : root_previous) : context.previous;
    const double divisor = personal_mass + 10;
    for (const PersonalWord& entry : personal_unigram) {
      if (entry.word != v) continue;
      u = entry.weight / divisor;
      break;
    }
    if (pair_word && *pair_word != kStartMarker) {
      const std::uint32_t f = canonical(*pair_word);
      const bool blocked =
          std::any_of(canonical_pair_block.begin(), canonical_pair_block.end(),
                      [&](const WordPair& pair) { return pair.previous == f && pair.word == v; });
      if (!blocked) {
        double pair_weight = 0;
        for (const PersonalPair& entry : personal_pair) {
          if (entry.previous != f || entry.word != v) continue;
          pair_weight = entry.weight;
          break;
        }
        // Pair evidence counts double and competes with the word's own share instead of adding to
        // it: shares of 0.15 and 0.2 give 0.2.
        u = std::max(u, 2 * pair_weight / divisor);
      }
    }
    IME_TRY(finite(u));
  }
  p = p + personal_weight * u;
  IME_TRY(finite(p));
  return std::max(p, probability_floor);
}

Result<ModelBounds> Model::bounds(const proof_numeric::Envelope& envelope) const {
  // Words not listed in a row need no step here, because a zero count cannot raise p. Each row
  // starts from the plain unigram value, as a transition applies just one bigram row.
  std::vector<double> upper = unigram;
  for (const BigramRow& row : bigram_rows) {
    for (const RowEntry& entry : row.row.entries) {
      const double raised =
          interpolate(unigram[entry.word], row.row, entry.count, weight_of(row.context), total);
      IME_TRY(finite(raised));
      upper[entry.word] = std::max(upper[entry.word], raised);
    }
  }
  std::vector<double> upper2 = upper;
  for (const TrigramRow& row : trigram_rows) {
    for (const RowEntry& entry : row.row.entries) {
      // Reads `upper`, not `upper2`: a transition uses at most one trigram row, and reading the
      // array being written would stack several rows on each other.
      const double raised = interpolate(upper[entry.word], row.row, entry.count, 1.0, total);
      IME_TRY(finite(raised));
      upper2[entry.word] = std::max(upper2[entry.word], raised);
    }
  }
  const std::vector<double> personal = personal_maxima(*this);
  ModelBounds result;
  result.uppers.reserve(unigram.size());
  for (std::uint32_t i = 0; i < unigram.size(); ++i) {
    const double mixed = personal[canonical(i)] * personal_weight + upper2[i];
    IME_TRY(finite(mixed));
    const double bound = std::max(mixed, probability_floor);
    result.uppers.push_back(bound);
    // The floor is the lower end because fused returns nothing below it; taking the maximum above
    // keeps the range from being reversed.
    IME_TRY_ASSIGN(interval, envelope.bounds(probability_floor, bound));
    result.intervals.emplace(i, proof_recent::ScoreInterval{interval.first, interval.second});
  }
  return result;
}

// Personal shares are left out here and joined later by additive_probability_bounds.
Result<proof_recent::RecentSource> Model::recent_source(const ImeQueryToken* token) const {
  std::vector<proof_recent::RecentRecord> records;
  for (const BigramRow& row : bigram_rows) {
    for (const RowEntry& entry : row.row.entries) {
      IME_TRY(check(token));
      const double raised =
          interpolate(unigram[entry.word], row.row, entry.count, weight_of(row.context), total);
      IME_TRY(finite(raised));
      records.push_back({row.context, entry.word, raised});
    }
  }
  for (const TrigramRow& row : trigram_rows) {
    for (const RowEntry& entry : row.row.entries) {
      IME_TRY(check(token));
      // The previous word is known for this record, so its own bigram result serves as the base,
      // which is tighter than the maximum over contexts used in bounds. The older word is dropped,
      // so several trigram rows may produce records for the same pair.
      const double base = with_bigram(*this, row.previous, entry.word);
      const double raised = interpolate(base, row.row, entry.count, 1.0, total);
      IME_TRY(finite(raised));
      records.push_back({row.previous, entry.word, raised});
    }
  }
  return proof_recent::RecentSource::create(unigram, kStartMarker, std::move(records), token);
}

// Every word gets an entry, even at 0. That matters if the map goes to
// additive_probability_bounds, which gives no bounds to words absent from it.
std::map<std::uint32_t, double> Model::weighted_personal() const {
  const std::vector<double> personal = personal_maxima(*this);
  std::map<std::uint32_t, double> weighted;
  for (std::uint32_t i = 0; i < unigram.size(); ++i)
    weighted.emplace(i, personal_weight * personal[canonical(i)]);
  return weighted;
}

// Nothing is filtered: all candidates go into `first` in their given order, and into `second` too
// when there is a previous word. Variant and head values keep their defaults.
Result<proof_search::RecentFactorization> Model::factor_recent(std::optional<std::uint32_t> previous,
                                                               std::span<const std::uint32_t> candidates,
                                                               const ImeQueryToken* token) const {
  proof_search::RecentFactorization factorization;
  for (const std::uint32_t candidate : candidates) {
    IME_TRY(check(token));
    factorization.first.push_back(candidate);
    if (previous) factorization.second.push_back(candidate);
  }
  return factorization;
}

// Context and word play no part, and the loop copies one by one so that a cancelled token is
// noticed between candidates.
Result<std::vector<std::uint32_t>> Model::factor_context(TransitionContext, std::uint32_t,
                                                         std::span<const std::uint32_t> candidates,
                                                         const ImeQueryToken* token) const {
  std::vector<std::uint32_t> kept;
  for (const std::uint32_t candidate : candidates) {
    IME_TRY(check(token));
    kept.push_back(candidate);
  }
  return kept;
}

Result<double> Model::factor_lower_probability(std::optional<std::uint32_t> context, std::uint32_t word,
                                               const ImeQueryToken* token) const {
  IME_TRY(check(token));
  IME_TRY(Model::word(unigram.size(), word));
  return with_bigram(*this, context, word);
}

Result<double> Model::transition(TransitionContext context, std::uint32_t word, bool root,
                                 const ImeQueryToken* token) const {
  // Counted before the token test, so cancelled and failed calls are included.
  ++transition_calls;
  IME_TRY(check(token));
  IME_TRY_ASSIGN(p, fused(context, word, root));
  return proof_numeric::log_score(p);
}

// The personal map decides which words get bounds. For a prior of 0.1, an upper value of 0.4, a
// row value of 0.3 and a share of 0.05, the default is 0.15, the global bound 0.45 and the recent
// bound 0.35. Words past the end of the source's arrays count as 0 there.
Result<proof_recent::ProbabilityBounds> additive_probability_bounds(const proof_recent::RecentSource& source,
                                                                    std::map<std::uint32_t, double> personal,
                                                                    const ImeQueryToken* token) {
  const auto prior = source.prior();
  const auto upper = source.uppers();
  proof_recent::ProbabilityBounds bounds;
  for (const auto& [word, share] : personal) {
    IME_TRY(check(token));
    IME_TRY(finite(share));
    if (share < 0) return fail("domain_error: negative synthetic personal bound");
    const double fallback = (word < prior.size() ? prior[word] : 0.0) + share;
    const double global = share + (word < upper.size() ? upper[word] : 0.0);
    IME_TRY(finite(fallback));
    IME_TRY(finite(global));
    bounds.defaults.emplace(word, fallback);
    bounds.global.emplace(word, global);
  }
  auto add_row = [&](std::optional<std::uint32_t> context) -> Status {
    for (const proof_recent::RecentEntry& entry : source.row(context)) {
      IME_TRY(check(token));
      const auto share = personal.find(entry.word);
      // Skipped words have no default or global bound either, so a recent one would stand alone.
      if (share == personal.end()) continue;
      const double bound = entry.value + share->second;
      IME_TRY(finite(bound));
      bounds.recent[{context, entry.word}] = bound;
    }
    return {};
  };
  // The row without a context word is requested separately, under an empty key, before the rows of
  // the listed contexts.
  IME_TRY(add_row(std::nullopt));
  for (const std::uint32_t context : source.contexts()) IME_TRY(add_row(context));
  return bounds;
}

}  // namespace ime::proof_synthetic
