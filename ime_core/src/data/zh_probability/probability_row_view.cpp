/*
 * Computes word probabilities, lists of known words and the factored steps of a context straight
 * from borrowed n-gram pairs. Lookup and materializing share `hit_estimate`, so both give the same
 * numbers for a pair. All row methods have to agree on which pairs count: a zero is no estimate
 * under `kCounts`, and the last counting pair of a repeated word wins. The context methods ask the
 * lower row and the context's own row and combine the answers in line with `context_probability`.
 * The token is polled inside the loops, and a cancelled call returns no partial result.
 */
#include "data/zh_probability/probability_row_view.h"

#include <algorithm>
#include <optional>

#include "data/zh_probability/back_off_p.h"

namespace ime::zh_probability {
namespace {

// The first index of [from, size) whose value is not below `target`, found
// by doubling steps and then halving; the token is read before each probe.
template <class ValueAt>
Result<std::size_t, QueryCancelled> gallop(std::size_t from, std::size_t size, std::uint32_t target,
                                           ValueAt value_at, const ImeQueryToken* token) {
  std::size_t lo = from;  // every index below lo holds a smaller value
  std::size_t step = 1;
  std::size_t hi = size;  // the answer lies in [lo, hi]
  // For values 2, 5, 9, 14, 20, 30 and target 14, the probes from index 0 fall on 0, 2 and 5. That
  // leaves [3, 5], which halving narrows to 3. When even the last value is smaller, lo ends at
  // `size`, so callers must compare the result with the size before reading there.
  while (lo < size) {
    const std::size_t probe = std::min(lo + step - 1, size - 1);
    if (cancelled(token)) return QueryCancelled{};
    if (value_at(probe) >= target) {
      hi = probe;
      break;
    }
    lo = probe + 1;
    step *= 2;
  }
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (cancelled(token)) return QueryCancelled{};
    if (value_at(mid) < target)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// A lower-bound search followed by one equality test. The list must ascend, or words that are in
// it can be missed.
Result<bool, QueryCancelled> contains_sorted(std::span<const std::uint32_t> sorted, std::uint32_t word,
                                             const ImeQueryToken* token) {
  std::size_t lo = 0;
  std::size_t hi = sorted.size();
  while (lo < hi) {
    const std::size_t mid = lo + (hi - lo) / 2;
    if (cancelled(token)) return QueryCancelled{};
    if (sorted[mid] < word)
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo < sorted.size() && sorted[lo] == word;
}

// The candidates a block of the pair table lists, sought in their order.
Result<WordIds, QueryCancelled> compact_intersection(const format::RowList& pairs,
                                                     std::span<const std::uint32_t> candidates,
                                                     const ImeQueryToken* token) {
  WordIds out;
  // The block is taken unchecked, so this may be called only for pairs whose `plain()` is empty.
  const format::PairBlock block = *pairs.compact();
  format::PairBlock::Seeker seeker(block);
  for (const std::uint32_t candidate : candidates) {
    if (cancelled(token)) return QueryCancelled{};
    if (seeker.holds(candidate)) out.push_back(candidate);
  }
  return out;
}

void sort_unique(WordIds& words) {
  std::sort(words.begin(), words.end());
  words.erase(std::unique(words.begin(), words.end()), words.end());
}

// The estimate of a hit: the pair's count over the source's denominator.
double hit_estimate(const ZhProbabilityRowView& row, std::uint32_t count) {
  switch (row.source) {
    case RowSource::kCounts:
      return static_cast<double>(count) / row.denominator;
    case RowSource::kDiscountedCounts:
      // A count of 3 with discount 0.75 and denominator 10 gives 0.225. A count below the discount
      // gives 0 rather than a negative estimate.
      return std::max(static_cast<double>(count) - row.discount, 0.0) / row.denominator;
    case RowSource::kSortedCounts:
      break;
  }
  return static_cast<double>(count) / static_cast<double>(row.total);
}

// The pair of the word that decides, or none.
Result<std::optional<std::uint32_t>, QueryCancelled> find_count(const ZhProbabilityRowView& row,
                                                                std::uint32_t word,
                                                                const ImeQueryToken* token) {
  if (row.source == RowSource::kSortedCounts) return row.pairs.find(word);
  // Counts are plain rows.
  const std::span<const format::Row> pairs = row.pairs.plain().value_or(std::span<const format::Row>{});
  const bool zero_counts = row.source == RowSource::kDiscountedCounts;
  // For the pairs (7, 4), (7, 0) in file order, `kDiscountedCounts` stops at the last pair and
  // finds 0, while `kCounts` passes over it and finds 4.
  for (auto it = pairs.rbegin(); it != pairs.rend(); ++it) {
    if (cancelled(token)) return QueryCancelled{};
    if (it->word_id == word && (zero_counts || it->value != 0))
      return std::optional<std::uint32_t>(it->value);
  }
  return std::optional<std::uint32_t>();
}

}  // namespace

Result<double, QueryCancelled> ZhProbabilityRowView::probability_controlled(
    std::uint32_t word, double base, const ImeQueryToken* token) const {
  IME_TRY_ASSIGN(count, find_count(*this, word, token));
  // An empty optional and an estimate of 0 differ: in a replacing row a discounted 0 still
  // displaces the base, whereas a missing estimate lets the base through.
  std::optional<double> estimate;
  if (count) estimate = hit_estimate(*this, *count) * scale;
  double value = 0.0;
  if (mode == RowMode::kInterpolate)
    value = base * weight + estimate.value_or(0.0);
  else
    value = estimate.value_or(base);
  // For a sorted row this is the only poll, since its lookup takes no token.
  if (cancelled(token)) return QueryCancelled{};
  return value;
}

Result<WordIds, QueryCancelled> ZhProbabilityRowView::observed_words_controlled(
    const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  WordIds words;
  words.reserve(pairs.size());
  for (const format::Row& pair : pairs) {
    if (cancelled(token)) return QueryCancelled{};
    // Must match the zero rule of `find_count`, or the list would name words whose probability is
    // really the base.
    if (source == RowSource::kCounts && pair.value == 0) continue;
    words.push_back(pair.word_id);
  }
  // Unordered sources may list a word twice, and callers merge these lists as strictly ascending
  // ones. Sorted pairs already have that form.
  if (source != RowSource::kSortedCounts) sort_unique(words);
  if (cancelled(token)) return QueryCancelled{};
  return words;
}

Result<WordIds, QueryCancelled> ZhProbabilityRowView::observed_intersection_controlled(
    std::span<const std::uint32_t> candidates, const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  WordIds out;
  if (source != RowSource::kSortedCounts) {
    // Pairs in no order cannot be searched, so each pair is looked up in the ascending candidates
    // instead.
    for (const format::Row& pair : pairs) {
      if (cancelled(token)) return QueryCancelled{};
      if (source == RowSource::kCounts && pair.value == 0) continue;
      IME_TRY_ASSIGN(found, contains_sorted(candidates, pair.word_id, token));
      if (found) out.push_back(pair.word_id);
    }
    // Hits come out in pair order, with a repeated word repeated, so they need the same tidying as
    // the full list.
    sort_unique(out);
    return out;
  }

  if (!pairs.plain()) return compact_intersection(pairs, candidates, token);
  const std::span<const format::Row> rows = *pairs.plain();
  const std::size_t n = rows.size();
  const std::size_t m = candidates.size();
  const auto pair_word = [rows](std::size_t i) { return rows[i].word_id; };
  const auto candidate = [candidates](std::size_t i) { return candidates[i]; };
  // The merge is used while the longer list is less than about eight times the shorter: with 10
  // candidates, 79 pairs are merged (79 / 8 = 9 < 10) and 80 are searched. An empty list takes the
  // search path, whose outer loop then never runs.
  if (std::max(n, m) / 8 < std::min(n, m)) {
    // Lists of similar length: one merge.
    std::size_t i = 0;
    std::size_t j = 0;
    while (i < n && j < m) {
      if (cancelled(token)) return QueryCancelled{};
      if (rows[i].word_id < candidates[j]) {
        ++i;
      } else if (candidates[j] < rows[i].word_id) {
        ++j;
      } else {
        out.push_back(candidates[j]);
        ++i;
        ++j;
      }
    }
    return out;
  }
  // One list much shorter: search the longer one for each of its elements.
  const bool search_pairs = n >= m;
  const std::size_t outer = search_pairs ? m : n;
  const std::size_t inner = search_pairs ? n : m;
  // Both lists ascend, so each search starts where the previous one ended, and once `at` reaches
  // the end no later target can match.
  std::size_t at = 0;
  for (std::size_t k = 0; k < outer && at < inner; ++k) {
    if (cancelled(token)) return QueryCancelled{};
    const std::uint32_t target = search_pairs ? candidates[k] : rows[k].word_id;
    Result<std::size_t, QueryCancelled> found = search_pairs ? gallop(at, inner, target, pair_word, token)
                                                             : gallop(at, inner, target, candidate, token);
    if (!found) return QueryCancelled{};
    at = *found;
    if (at < inner && (search_pairs ? pair_word(at) : candidate(at)) == target) {
      out.push_back(target);
      // Each word occurs once per list, so the matched element cannot serve the next, larger
      // target.
      ++at;
    }
  }
  return out;
}

Result<ZhProbabilityRow, QueryCancelled> ZhProbabilityRowView::materialize_controlled(
    const ImeQueryToken* token) const {
  ZhProbabilityRow row{mode, weight, {}};
  row.probabilities.reserve(pairs.size());
  // In file order, so that of a word listed twice the later pair stays, as
  // the view reading from the last pair finds it.
  for (const format::Row& pair : pairs) {
    if (cancelled(token)) return QueryCancelled{};
    if (source == RowSource::kCounts && pair.value == 0) continue;
    // The owned row has no scale of its own, so the scale is multiplied in here, in the same
    // expression the lookup uses.
    row.probabilities[pair.word_id] = hit_estimate(*this, pair.value) * scale;
  }
  if (cancelled(token)) return QueryCancelled{};
  return row;
}

Result<double, QueryCancelled> ZhProbabilityContextView::probability_controlled(
    std::uint32_t word, double base, const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  const auto estimate = [word, token](const ZhProbabilityRowView& row, double x) {
    return row.probability_controlled(word, x, token);
  };
  IME_TRY_ASSIGN(value, detail::context_probability(lower.get(), context_row, skip, direct, base, estimate));
  if (cancelled(token)) return QueryCancelled{};
  return value;
}

Result<WordIds, QueryCancelled> ZhProbabilityContextView::observed_intersection_controlled(
    std::span<const std::uint32_t> candidates, const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  // A skipped context ignores both rows when it computes a probability, so it lists no words
  // either.
  if (candidates.empty() || skip) return WordIds{};
  WordIds from_lower;
  if (lower) {
    IME_TRY_ASSIGN(observed, lower->observed_intersection_controlled(candidates, token));
    from_lower = std::move(observed);
  }
  WordIds from_context;
  if (context_row.mode != RowMode::kAbsent) {
    IME_TRY_ASSIGN(observed, context_row.observed_intersection_controlled(candidates, token));
    from_context = std::move(observed);
  }
  // Both lists are ascending, as the merge requires, and a word known to both rows appears once.
  return merge_sorted_word_ids_controlled(from_lower, from_context, token);
}

// Describes what `context_probability` does in its lower step to a word the lower row does not
// list, so the branches here must change together with that function. Listed words are returned in
// `observed`, because this form does not hold for them.
Result<RecentFactorization, QueryCancelled> ZhProbabilityContextView::factor_recent(
    const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  RecentFactorization factor;
  if (!skip) {
    if (!lower) {
      if (!direct) {
        factor.kind = RecentKind::kScaled;
        // Without a lower row a count lexicon still backs off: a base of 0.2 becomes 0.03.
        factor.weight = detail::kBackOffFloor;
      }
    } else {
      const bool interpolates = lower->mode == RowMode::kInterpolate;
      if (direct) {
        factor.kind = interpolates ? RecentKind::kScaled : RecentKind::kIdentity;
        if (interpolates) factor.weight = lower->weight;
      } else {
        // With lower weight 0.4 and base 0.1 an unlisted word gets 0.04. With weight 0 the product
        // is not above 0, and the floor gives 0.015 instead. A replacing row is handed the floored
        // base and returns it as it is, hence the plain scaling.
        factor.kind = interpolates ? RecentKind::kScaledWithFloor : RecentKind::kScaled;
        factor.weight = interpolates ? lower->weight : detail::kBackOffFloor;
      }
      IME_TRY_ASSIGN(observed, lower->observed_words_controlled(token));
      factor.observed = std::move(observed);
    }
  }
  if (cancelled(token)) return QueryCancelled{};
  return factor;
}

Result<ContextFactor, QueryCancelled> ZhProbabilityContextView::factor_context(
    const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  ContextFactor factor;
  // For an absent row or a skipped context the defaults stay: not interpolated and no words
  // listed, so the base passes for every word.
  if (!skip && context_row.mode != RowMode::kAbsent) {
    factor.interpolated = context_row.mode == RowMode::kInterpolate;
    factor.weight = context_row.weight;
    IME_TRY_ASSIGN(observed, context_row.observed_words_controlled(token));
    factor.observed = std::move(observed);
  }
  if (cancelled(token)) return QueryCancelled{};
  return factor;
}

Result<WordIds, QueryCancelled> merge_sorted_word_ids_controlled(std::span<const std::uint32_t> a,
                                                                 std::span<const std::uint32_t> b,
                                                                 const ImeQueryToken* token) {
  if (cancelled(token)) return QueryCancelled{};
  WordIds out;
  out.reserve(a.size() + b.size());
  std::size_t i = 0;
  std::size_t j = 0;
  while (i < a.size() || j < b.size()) {
    if (cancelled(token)) return QueryCancelled{};
    const bool take_a = i < a.size() && (j == b.size() || a[i] <= b[j]);
    const std::uint32_t id = take_a ? a[i++] : b[j++];
    // Equal ids leave the merge one after the other, so comparing with the last output is enough:
    // {2, 5} and {3, 5} give 2, 3, 5.
    if (out.empty() || out.back() != id) out.push_back(id);
  }
  if (cancelled(token)) return QueryCancelled{};
  return out;
}

}  // namespace ime::zh_probability
