// The unigram mass of a prefix's continuations, with the words that may not
// be offered after the text before them taken out.

#include <algorithm>
#include <cstdint>
#include <memory>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "engine/engine/engine.h"
#include "engine/zh_prediction/source/source.h"
#include "text/utf8.h"

namespace ime::zh_prediction::source {

namespace {

constexpr const char* kExactWordInRange = "strict prefix range contained an exact word";
constexpr const char* kGroupDidNotAdvance = "prefix group did not advance";
constexpr const char* kDuplicateConditional = "duplicate conditional filter increment";

// What the statistics charge for the parts of a cached value.
constexpr std::uint64_t kHandleBytes = 8;
constexpr std::uint64_t kGroupBytes = 16;
constexpr std::uint64_t kRejectedBytes = 4;

// The sums are cumulative, so a half-open id range costs one subtraction: sums 0, 5, 8, 12 with lo
// 1 and hi 3 give 12 - 5 = 7. The table needs one element more than there are words, since hi may
// equal the word count.
std::uint64_t range_mass(const std::vector<std::uint64_t>& prefix_sums, const PrefixIndex& index) {
  return prefix_sums[index.hi] - prefix_sums[index.lo];
}

}  // namespace

// Answers from the cache by prefix and filter together. On a miss it finds the range of
// continuations, then takes out blocked words in two layers: those blocked everywhere, and those
// blocked after this filter text.
Result<std::shared_ptr<const FilteredPrefix>> Source::unigram_prefix(const PrefixFilter& key,
                                                                     const ImeQueryToken* token) {
  IME_TRY(check(token));
  if (const auto cached = uni_cache_.find(key); cached != uni_cache_.end()) {
    saturating_add(stats_.uni_cache_hits);
    return cached->second;
  }
  saturating_add(stats_.uni_cache_misses);
  IME_TRY(check(token));
  IME_TRY_ASSIGN(index, prefix_index(key.prefix, token));
  // Every prefix without continuations shares one answer; caching it per
  // key would only take room.
  if (index->lo == index->hi) return empty_filtered_;

  std::shared_ptr<const FilteredPrefix> filtered;
  std::uint64_t extra = 0;
  // Without a filter text no block list is applied at all, not even the global one, and the full
  // mass of the range remains.
  if (!key.filter) {
    filtered = std::make_shared<const FilteredPrefix>(
        FilteredPrefix{index, {}, range_mass(*prefix_sums_, *index), {}});
  } else {
    // The global layer comes first because the conditional one is built on top of it and may
    // return the very same pointer.
    IME_TRY_ASSIGN(global, global_filter(key.prefix, index, token));
    IME_TRY_ASSIGN(conditional, conditional_filter(key.prefix, *key.filter, global, token));
    // A filter text that adds nothing shares the global filter, whose bytes
    // its own cache already counts.
    if (conditional != global)
      extra = kGroupBytes * conditional->removed.size() + kRejectedBytes * conditional->rejected.size();
    filtered = std::move(conditional);
  }
  // The last check before the result is stored, so that a request failing here adds nothing to
  // this cache. The caches of the inner steps may already have been filled and stay valid.
  IME_TRY(check(token));
  uni_cache_.emplace(key, filtered);
  saturating_add(stats_.uni_cache_entries);
  saturating_add(stats_.cache_payload_bytes, key.prefix.size());
  saturating_add(stats_.cache_payload_bytes, key.filter ? key.filter->size() : 0);
  saturating_add(stats_.cache_payload_bytes, extra);
  saturating_add(stats_.cache_payload_bytes, kHandleBytes);
  return filtered;
}

// Relies on words with a common prefix lying side by side in id order. The result is the half-open
// range of the longer words, cut into groups by the character that follows the prefix, each with
// its summed mass.
Result<std::shared_ptr<const PrefixIndex>> Source::prefix_index(const std::string& prefix,
                                                                const ImeQueryToken* token) {
  if (prefix.empty()) {
    saturating_add(stats_.prefix_cache_hits);
    return root_;
  }
  if (const auto cached = prefix_cache_.find(prefix); cached != prefix_cache_.end()) {
    saturating_add(stats_.prefix_cache_hits);
    return cached->second;
  }
  if (empty_prefixes_.contains(prefix)) {
    saturating_add(stats_.prefix_cache_hits);
    return empty_filtered_->index;
  }
  saturating_add(stats_.prefix_cache_misses);
  saturating_add(stats_.range_calls);

  const format::Lexicon& lexicon = engine_->assets().lexicon;
  const std::uint32_t words = vocabulary_size();
  IME_TRY_ASSIGN(start, lower_bound_controlled(prefix, 0, words, token));
  // Begins as an empty range, which is what remains when the search ran past the last word.
  std::uint32_t end = start;
  if (start < words) {
    IME_TRY_ASSIGN(found_end, prefix_end_controlled(prefix, start, words, token));
    end = found_end;
  }
  // Only the first word of the range is compared, as the prefix itself sorts ahead of everything
  // that extends it. An exact match further on is caught in the loop below.
  if (start < end) {
    saturating_add(stats_.word_visits);
    // The prefix itself is a word but no continuation of itself.
    if (lexicon.word_bytes(start) == prefix) ++start;
  }
  // Covers both a prefix that no word starts with and one whose only match was the exact word just
  // skipped.
  if (start == end) {
    IME_TRY(check(token));
    empty_prefixes_.insert(prefix);
    saturating_add(stats_.prefix_cache_entries);
    saturating_add(stats_.cache_payload_bytes, prefix.size());
    return empty_filtered_->index;
  }

  auto index = std::make_shared<PrefixIndex>();
  index->lo = start;
  index->hi = end;
  std::string group_key = prefix;
  // Jumps from group to group by binary search and does not visit every word. For prefix "ab" and
  // the words abc, abcd, abe at 4 to 6, the group of c covers 4 and 5, the cursor moves to 6, and
  // the group of e ends the range at 7.
  for (std::uint32_t cursor = start; cursor < end;) {
    IME_TRY(check(token));
    saturating_add(stats_.range_groups);
    saturating_add(stats_.word_visits);
    const std::string_view word = lexicon.word_bytes(cursor);
    // There must be at least one byte after the prefix for the decoder to read.
    if (word.size() <= prefix.size()) return fail(kExactWordInRange);
    std::size_t offset = prefix.size();
    const char32_t character = utf8::next(word, offset);
    // Cuts the previous group's character off again, since the buffer is reused for each group.
    group_key.resize(prefix.size());
    utf8::append(group_key, character);
    IME_TRY_ASSIGN(group_end, prefix_end_controlled(group_key, cursor, end, token));
    // Without progress the cursor would stand still and the loop would never end.
    if (group_end <= cursor) return fail(kGroupDidNotAdvance);
    const std::uint64_t mass = (*prefix_sums_)[group_end] - (*prefix_sums_)[cursor];
    index->groups.push_back({character, mass});
    index->max_group_mass = std::max(index->max_group_mass, mass);
    cursor = group_end;
  }
  IME_TRY(check(token));
  prefix_cache_.emplace(prefix, index);
  saturating_add(stats_.prefix_cache_entries);
  saturating_add(stats_.cache_payload_bytes, prefix.size());
  saturating_add(stats_.cache_payload_bytes, kGroupBytes * index->groups.size());
  saturating_add(stats_.cache_payload_bytes, kHandleBytes);
  return std::shared_ptr<const PrefixIndex>(std::move(index));
}

// Binary search for the first id in [lo, hi) whose word does not start with the text. Matching
// words must form the front of the range, so callers pass a lo at or before the run's first match
// with nothing else ahead of it. With matches at 4 and 5 in [4, 8), mid 6 lowers hi to 6, mid 5
// raises lo to 6, and 6 is returned.
Result<std::uint32_t> Source::prefix_end_controlled(std::string_view text, std::uint32_t lo, std::uint32_t hi,
                                                    const ImeQueryToken* token) {
  const format::Lexicon& lexicon = engine_->assets().lexicon;
  while (lo < hi) {
    IME_TRY(check(token));
    saturating_add(stats_.range_comparisons);
    saturating_add(stats_.word_visits);
    const std::uint32_t mid = lo + (hi - lo) / 2;
    if (lexicon.word_bytes(mid).starts_with(text))
      lo = mid + 1;
    else
      hi = mid;
  }
  return lo;
}

// Depends on the prefix but on no filter text, so one result serves every filter of that prefix.
// While the entry stays cached, the block lists are not read again for it.
Result<std::shared_ptr<const FilteredPrefix>> Source::global_filter(
    const std::string& prefix, const std::shared_ptr<const PrefixIndex>& index, const ImeQueryToken* token) {
  if (const auto cached = global_filter_cache_.find(prefix); cached != global_filter_cache_.end()) {
    saturating_add(stats_.global_filter_hits);
    return cached->second;
  }
  saturating_add(stats_.global_filter_misses);

  std::set<std::uint32_t> rejected;
  // The ids are ordered, so the walk starts at the range and stops at its exclusive end. Ascending
  // order also makes the end a correct insertion hint.
  for (auto id = blocked_ids_.lower_bound(index->lo); id != blocked_ids_.end() && *id < index->hi; ++id) {
    IME_TRY(check(token));
    saturating_add(stats_.filter_target_visits);
    rejected.insert(rejected.end(), *id);
  }
  // A block-listed word is no more offered as the rest of a longer word
  // than on its own.
  const auto reject_continuations = [&](const auto& words) -> Status {
    for (const auto& word : words)
      IME_TRY(reject_remainder(prefix, word, index->lo, index->hi, rejected, token));
    return {};
  };
  const engine::SideTables& side = engine_->assets().side;
  IME_TRY(reject_continuations(side.block_entries));
  IME_TRY(reject_continuations(side.block_words));
  if (const user_model::UserModel* model = engine_->user()) {
    IME_TRY(reject_continuations(model->model().block_list.blocked));
    IME_TRY(reject_continuations(model->model().block_list.block_word));
  }

  auto global = std::make_shared<FilteredPrefix>();
  global->index = index;
  global->remaining = range_mass(*prefix_sums_, *index);
  // Subtraction waits until every source has been collected into the set, so a word named by
  // several lists loses its frequency once. The amounts gathered per next character are what
  // remaining_mass later takes off each group.
  for (const std::uint32_t id : rejected)
    IME_TRY(
        subtract_word_frequency(prefix.size(), index->groups, id, global->removed, global->remaining, token));
  // Moved only now because the loop above still reads the set.
  global->rejected = std::move(rejected);
  IME_TRY(check(token));
  global_filter_cache_.emplace(prefix, global);
  saturating_add(stats_.global_filter_entries);
  saturating_add(stats_.cache_payload_bytes, prefix.size());
  saturating_add(stats_.cache_payload_bytes, kGroupBytes * global->removed.size());
  saturating_add(stats_.cache_payload_bytes, kRejectedBytes * global->rejected.size());
  saturating_add(stats_.cache_payload_bytes, kHandleBytes);
  return std::shared_ptr<const FilteredPrefix>(std::move(global));
}

// Returns the global pointer itself when the filter text blocks nothing new; unigram_prefix
// compares pointers to tell whether there are extra bytes to charge.
Result<std::shared_ptr<const FilteredPrefix>> Source::conditional_filter(
    const std::string& prefix, std::string_view filter, const std::shared_ptr<const FilteredPrefix>& global,
    const ImeQueryToken* token) {
  const PrefixIndex& index = *global->index;
  std::set<std::uint32_t> blocked_here;
  const auto reject_after_filter = [&](const auto& map) -> Status {
    for (const auto& [context, words] : map) {
      IME_TRY(check(token));
      saturating_add(stats_.filter_history_visits);
      const engine::ZhHistoryMatch match =
          engine::Engine::zh_personal_history_matches_controlled(filter, context, token);
      // Has to come before the words are handled: a cancelled comparison is neither a match nor a
      // mismatch, and falling through would reject words as if it had matched.
      if (match == engine::ZhHistoryMatch::kCancelled) return fail(kCancelled);
      if (match == engine::ZhHistoryMatch::kNoMatch) continue;
      for (const auto& word : words)
        IME_TRY(reject_remainder(prefix, word, index.lo, index.hi, blocked_here, token));
    }
    return {};
  };
  const engine::SideTables& side = engine_->assets().side;
  IME_TRY(reject_after_filter(side.block_pairs));
  IME_TRY(reject_after_filter(side.block_word_pairs));
  if (const user_model::UserModel* model = engine_->user())
    IME_TRY(reject_after_filter(model->model().block_list.block_assoc));

  // Words the global layer already rejected are left out, since their frequency is gone from the
  // remaining mass. With 3 and 8 rejected globally and 8 and 9 blocked here, only 9 is added.
  std::vector<std::uint32_t> added;
  for (const std::uint32_t id : blocked_here) {
    IME_TRY(check(token));
    if (!global->rejected.contains(id)) added.push_back(id);
  }
  if (added.empty()) {
    saturating_add(stats_.global_filter_reuses);
    return global;
  }

  // The global value is shared with its cache and with other results, so the additions go into a
  // copy.
  auto conditional = std::make_shared<FilteredPrefix>();
  conditional->index = global->index;
  // Copied element by element so that the token is checked along the way on a large set.
  for (const std::uint32_t id : global->rejected) {
    IME_TRY(check(token));
    conditional->rejected.insert(conditional->rejected.end(), id);
  }
  for (const auto& entry : global->removed) {
    IME_TRY(check(token));
    conditional->removed.insert(conditional->removed.end(), entry);
  }
  saturating_add(stats_.filter_cloned_ids, conditional->rejected.size());
  saturating_add(stats_.filter_cloned_characters, conditional->removed.size());
  conditional->remaining = global->remaining;
  for (const std::uint32_t id : added) {
    IME_TRY(check(token));
    // A second insertion of one id would mean subtracting its frequency twice.
    if (!conditional->rejected.insert(id).second) return fail(kDuplicateConditional);
    saturating_add(stats_.conditional_added_ids);
    IME_TRY(subtract_word_frequency(prefix.size(), index.groups, id, conditional->removed,
                                    conditional->remaining, token));
  }
  return std::shared_ptr<const FilteredPrefix>(std::move(conditional));
}

}  // namespace ime::zh_prediction::source
