/*
 * Groups record indices by context word in two passes: the first counts group sizes, which a
 * running sum turns into row starts, and the second scatters the indices through one cursor per
 * row. The context callback is asked in both passes and must answer alike, since the second relies
 * on the first one's counts.
 */
#include "certified/proof_source_bounds/recent_groups.h"

#include <limits>

#include "certified/proof_search/check.h"
#include "data/format/lexicon.h"

namespace ime::proof_source_bounds {
namespace {

constexpr std::uint64_t kMax = std::numeric_limits<std::uint64_t>::max();

}  // namespace

using proof_search::check;

Result<std::uint64_t> RecentGroups::bucket(std::uint32_t context_word, std::uint64_t vocabulary) {
  // Tested before the range check, which would refuse the marker in an ordinary vocabulary.
  if (context_word == kNoContextWord) return vocabulary;
  if (context_word >= vocabulary) return fail("domain_error: source recent outside vocabulary");
  return std::uint64_t{context_word};
}

Result<RecentGroups> RecentGroups::create(const format::Lexicon& lexicon, const ImeQueryToken* token) {
  return from_records(
      lexicon.word_count(), lexicon.tri_ctx_count(),
      [&lexicon](std::uint64_t record) {
        return lexicon.tri_ctx_at(static_cast<std::uint32_t>(record)).second;
      },
      token);
}

Result<RecentGroups> RecentGroups::from_records(std::uint64_t vocabulary, std::uint64_t records,
                                                const ContextWordAt& context_word,
                                                const ImeQueryToken* token) {
  IME_TRY(check(token));
  if (vocabulary == kMax) return fail("source group count overflow");
  if (vocabulary + 1 == kMax) return fail("source group offsets overflow");
  // Record indices are stored in 32 bits, so larger tables would be cut by the casts.
  if (records >= (std::uint64_t{1} << 32)) return fail("source context index overflow");

  RecentGroups groups;
  std::vector<std::uint64_t>& offsets = groups.offsets_;
  offsets.assign(vocabulary + 2, 0);
  // A group's size is counted one slot late so that the sum yields starts. With V = 2 and context
  // words 1, none, 1, the offsets go from [0, 0, 2, 1] to [0, 0, 2, 3], and the contexts become
  // [0, 2, 1].
  for (std::uint64_t i = 0; i < records; ++i) {
    IME_TRY(check(token));
    IME_TRY_ASSIGN(b, bucket(context_word(i), vocabulary));
    if (offsets[b + 1] == kMax) return fail("source group size overflow");
    ++offsets[b + 1];
  }
  for (std::uint64_t k = 0; k <= vocabulary; ++k) {
    IME_TRY(check(token));
    if (offsets[k + 1] > kMax - offsets[k]) return fail("source group prefix overflow");
    offsets[k + 1] += offsets[k];
  }
  if (offsets[vocabulary + 1] != records) return fail("source group context count differs");

  std::vector<std::uint64_t> cursors;
  cursors.reserve(vocabulary + 1);
  for (std::uint64_t k = 0; k <= vocabulary; ++k) {
    IME_TRY(check(token));
    cursors.push_back(offsets[k]);
  }
  groups.contexts_.assign(records, 0);
  // Ascending visits keep each group in record order.
  for (std::uint64_t m = 0; m < records; ++m) {
    IME_TRY(check(token));
    IME_TRY_ASSIGN(b, bucket(context_word(m), vocabulary));
    const std::uint64_t at = cursors[b];
    if (at >= offsets[b + 1]) return fail("source group scatter outside row");
    groups.contexts_[at] = static_cast<std::uint32_t>(m);
    cursors[b] = at + 1;
  }
  IME_TRY(check(token));
  groups.bytes_ = 4 * records + 8 * (vocabulary + 2) + 8 * (vocabulary + 1);
  return groups;
}

}  // namespace ime::proof_source_bounds
