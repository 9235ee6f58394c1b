/*
 * Decides whether a word may follow a filter text, and works out how much unigram mass the refused
 * words take from a prefix. Legality asks the lists that name a word alone first, then scans the
 * maps that tie words to a context. For the masses, reject_remainder turns a remainder into a word
 * id in a set, and subtract_word_frequency books the count of one such id against the total and
 * its next character. Cancellation comes back as a failure, not as a refusal.
 */
#include "engine/zh_prediction/source/source.h"

#include <algorithm>
#include <limits>
#include <string>

#include "base/fatal.h"
#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "engine/engine/engine.h"
#include "text/utf8.h"

namespace ime::zh_prediction::source {

namespace {

constexpr const char* kInvalidPrefixRange = "invalid prefix range";
constexpr const char* kNotStrictExtension = "rejected word is not a strict extension";
constexpr const char* kInvalidFilteredTotal = "invalid filtered total frequency";
constexpr const char* kFilteredFrequencyOverflow = "filtered frequency overflow";
constexpr const char* kInvalidSubtraction = "duplicate or invalid unigram filter subtraction";

// Cancellation has its own value, so that a scan cut short is not read as an answer about the
// word.
enum class ContextVerdict { kAllowed, kBlocked, kCancelled };

// Whether an entry of the context map whose context ends the filter text
// names the word.
template <class Map>
ContextVerdict context_verdict(const Map& map, std::string_view filter, const std::string& word,
                               SourceStats& stats, const ImeQueryToken* token) {
  // The contexts are compared by the history matcher and not looked up as keys, so the map is
  // scanned entry by entry. A matching context that does not name the word does not settle the
  // matter, as a later one may.
  for (const auto& [context, words] : map) {
    if (cancelled(token)) return ContextVerdict::kCancelled;
    saturating_add(stats.filter_history_visits);
    const engine::ZhHistoryMatch match =
        engine::Engine::zh_personal_history_matches_controlled(filter, context, token);
    if (match == engine::ZhHistoryMatch::kCancelled) return ContextVerdict::kCancelled;
    if (match == engine::ZhHistoryMatch::kNoMatch) continue;
    saturating_add(stats.filter_target_visits);
    if (words.contains(word)) return ContextVerdict::kBlocked;
  }
  return ContextVerdict::kAllowed;
}

}  // namespace

// Looks for the exact text in two side tables and, if there is a user model, in its two block
// lists. Without a user model the side tables alone decide.
bool Source::global_blocked(std::string_view text) const {
  const engine::SideTables& side = engine_->assets().side;
  const std::string key(text);
  if (side.block_entries.contains(key) || side.block_words.contains(key)) return true;
  const user_model::UserModel* model = engine_->user();
  if (!model) return false;
  const user_model::BlockList& blocks = model->model().block_list;
  return blocks.blocked.contains(text) || blocks.block_word.contains(text);
}

// Runs the tests that need no context first, then up to three context maps. A later map is scanned
// only while the verdict is still allowed, so the first block or cancellation ends the work.
Result<bool> Source::legal_surface_controlled(std::string_view word, std::string_view filter,
                                              const ImeQueryToken* token) {
  IME_TRY(check(token));
  saturating_add(stats_.legal_surface_calls);
  if (global_blocked(word) || engine_->zh_candidate_rejected(word)) return false;

  const std::string key(word);
  const engine::SideTables& side = engine_->assets().side;
  ContextVerdict verdict = context_verdict(side.block_pairs, filter, key, stats_, token);
  if (verdict == ContextVerdict::kAllowed)
    verdict = context_verdict(side.block_word_pairs, filter, key, stats_, token);
  if (verdict == ContextVerdict::kAllowed) {
    if (const user_model::UserModel* model = engine_->user())
      verdict = context_verdict(model->model().block_list.block_assoc, filter, key, stats_, token);
  }
  if (verdict == ContextVerdict::kCancelled) return fail(kCancelled);
  return verdict == ContextVerdict::kAllowed;
}

// With a null token there is nothing to cancel the check, so a failure here would mean a broken
// assumption and stops the program instead of being guessed into a bool.
bool Source::legal_surface(std::string_view word, std::string_view filter) {
  const Result<bool> legal = legal_surface_controlled(word, filter, nullptr);
  if (!legal.ok()) fatal("uncancellable candidate filter");
  return *legal;
}

// Looks up prefix + remainder among the words lo to hi - 1 and records its id if the vocabulary
// has it. The set keeps an id once even if several rules name the same word, which matters because
// its count may be subtracted just once.
Status Source::reject_remainder(std::string_view prefix, std::string_view remainder, std::uint32_t lo,
                                std::uint32_t hi, std::set<std::uint32_t>& rejected,
                                const ImeQueryToken* token) {
  IME_TRY(check(token));
  saturating_add(stats_.filter_target_visits);
  // Tested before the bounds, so an empty range is accepted wherever it lies.
  if (lo == hi) return {};
  // A range past the vocabulary would read words that do not exist.
  if (lo > hi || hi > vocabulary_size()) return fail(kInvalidPrefixRange);

  std::string key(prefix);
  key += remainder;
  saturating_add(stats_.word_id_calls);
  IME_TRY_ASSIGN(at, lower_bound_controlled(key, lo, hi, token));
  // The lower bound is the first word not below the key, which may be hi itself or a different
  // word. The range test must come first, before the word is read.
  if (at < hi && word(at) == key) rejected.insert(at);
  return {};
}

// Takes one word's count off remaining and books it under its next character, leaving the groups
// themselves unchanged. For a group of mass 8 with words of 5 and 3, the bookings reach 5 and then
// 8; subtracting the 3 again would give 11 and fail. A failure can come after remaining has
// changed, so the caller must then discard both outputs.
Status Source::subtract_word_frequency(std::size_t prefix_length, std::span<const PrefixIndex::Group> groups,
                                       std::uint32_t index, std::map<char32_t, std::uint64_t>& removed,
                                       std::uint64_t& remaining, const ImeQueryToken* token) {
  IME_TRY(check(token));
  if (index >= vocabulary_size()) return fail(kInvalidTargetWordId);
  const std::string_view text = word(index);
  // A word no longer than the prefix has no next character to charge its count to.
  if (text.size() <= prefix_length) return fail(kNotStrictExtension);
  std::size_t offset = prefix_length;
  const char32_t character = utf8::next(text, offset);

  saturating_add(stats_.filtered_word_ids);
  saturating_add(stats_.unigram_items);
  const std::uint64_t count = engine_->assets().lexicon.unigram(index);
  if (remaining < count) return fail(kInvalidFilteredTotal);
  remaining -= count;
  // Returning here keeps operator[] below from creating an empty entry for a word without mass.
  if (count == 0) return {};

  std::uint64_t& booked = removed[character];
  if (booked > std::numeric_limits<std::uint64_t>::max() - count) return fail(kFilteredFrequencyOverflow);
  booked += count;

  const auto group =
      std::lower_bound(groups.begin(), groups.end(), character,
                       [](const PrefixIndex::Group& g, char32_t c) { return g.character < c; });
  // A character without a group counts as mass 0, so any count booked under it fails the next
  // test.
  const std::uint64_t mass = group != groups.end() && group->character == character ? group->mass : 0;
  if (mass < booked) return fail(kInvalidSubtraction);
  saturating_add(stats_.filter_frequency_items);
  return {};
}

}  // namespace ime::zh_prediction::source
