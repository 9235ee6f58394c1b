// The projection of an n-gram row onto the characters that follow a prefix.

#include <algorithm>
#include <functional>
#include <limits>
#include <optional>
#include <set>
#include <span>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "engine/zh_prediction/source/source.h"
#include "text/utf8.h"

namespace ime::zh_prediction::source {

namespace {

constexpr const char* kSparseExactWord = "sparse prefix range contained an exact word";
constexpr const char* kSparseGroupOverflow = "sparse group coefficient overflow";
constexpr const char* kUnorderedProjection = "unordered sparse character projection";
constexpr const char* kRejectedOutsideRange = "rejected word outside strict prefix range";
constexpr const char* kRejectedExactWord = "rejected prefix range contained an exact word";
constexpr const char* kMissingRejectionMass = "missing projected rejection mass";
constexpr const char* kRejectionExceedsMass = "projected rejection exceeds row mass";

// What the statistics charge for a cached projection besides its prefix
// text: each group and the entry itself.
constexpr std::uint64_t kProjectedGroupBytes = 16;
constexpr std::uint64_t kProjectionEntryBytes = 16;

using Group = PrefixIndex::Group;
using Entries = std::span<const format::Row>;

// Needs the row's entries in ascending word_id order and gives the first one whose id is not below
// the target. With ids 3, 7 and 9, target 7 finds the second entry and target 8 the third, so two
// calls with lo and hi bracket exactly the ids in [lo, hi).
Entries::iterator lower_bound(Entries entries, std::uint32_t target) {
  return std::lower_bound(
      entries.begin(), entries.end(), target,
      [](const format::Row& entry, std::uint32_t index) { return entry.word_id < index; });
}

}  // namespace

Result<char32_t> Source::next_character(std::uint32_t index, std::size_t prefix_length,
                                        const char* exact_word) {
  // Every word begins with a character of the table; no text is read.
  if (prefix_length == 0) return (*first_chars_)[index];
  // Lookup goes through word(), so each call with a non-empty prefix also counts as a word visit
  // in the statistics.
  const std::string_view text = word(index);
  // A shorter word cannot extend the prefix either, and reading past its
  // end would be unsound.
  if (text.size() <= prefix_length) return fail(exact_word);
  // The prefix length is in bytes and must end on a character boundary, because decoding starts
  // right there. For 中国, six bytes long, a prefix length of 3 skips 中 and decodes 国.
  std::size_t offset = prefix_length;
  return utf8::next(text, offset);
}

// One pass with a single open group is enough because the vocabulary is sorted by bytes, and UTF-8
// byte order is also code point order. Among words sharing the prefix, those with the same next
// character are therefore adjacent and the characters ascend.
Status Source::group_range(const Row& row, std::size_t prefix_length, const PrefixIndex& range,
                           const std::set<std::uint32_t>& skipped, const ImeQueryToken* token,
                           const std::function<Status(const Group&)>& close_group) {
  const Entries entries = row.entries();
  const auto first = lower_bound(entries, range.lo);
  const auto last = lower_bound(entries, range.hi);
  std::optional<Group> open;
  // Comparing with < instead of != means that a range whose lo lies above its hi visits nothing.
  for (auto entry = first; entry < last; ++entry) {
    IME_TRY(check(token));
    saturating_add(stats_.sparse_items);
    // Such entries are dropped before their text is read, so they can never open a group and no
    // group of mass 0 reaches the callback. They have already been counted in sparse_items.
    if (entry->value == 0 || skipped.contains(entry->word_id)) continue;
    IME_TRY_ASSIGN(character, next_character(entry->word_id, prefix_length, kSparseExactWord));
    if (open && character == open->character) {
      // The room left is compared before adding, since the unsigned sum would otherwise wrap round
      // to a small mass unnoticed.
      if (open->mass > std::numeric_limits<std::uint64_t>::max() - entry->value)
        return fail(kSparseGroupOverflow);
      open->mass += entry->value;
    } else if (open && character < open->character) {
      // A falling character means that ids and texts disagree in order. Going on would produce a
      // second group for a character already closed and break the binary search in project_row.
      return fail(kUnorderedProjection);
    } else {
      // A larger character proves the open group complete, so it is handed over before the new one
      // starts.
      if (open) IME_TRY(close_group(*open));
      open = Group{character, entry->value};
    }
  }
  // No later character closes the last group, so it is handed over here; a range without usable
  // entries leaves nothing open and makes no call.
  if (open) IME_TRY(close_group(*open));
  return check(token);
}

Result<ProjectedRow> Source::project_row(const Row& row, const PrefixFilter& key,
                                         const FilteredPrefix& prefix, const ImeQueryToken* token) {
  IME_TRY(check(token));
  const std::string& text = key.prefix;
  const Entries entries = row.entries();
  const PrefixIndex& range = *prefix.index;

  // Null means not cached yet. A projection without groups is still a non-null pointer to an empty
  // vector, so it counts as a hit.
  ProjectedRow projected = row.cached_projection(text);
  if (projected) {
    saturating_add(stats_.projection_cache_hits);
  } else {
    saturating_add(stats_.projection_cache_misses);
    std::vector<Group> groups;
    // Nothing is skipped here although the prefix has rejected words: the cache key is the prefix
    // text alone, so the stored groups must not depend on any filter.
    IME_TRY(group_range(row, text.size(), range, {}, token, [&](const Group& group) -> Status {
      groups.push_back(group);
      return {};
    }));
    // A prefix of 3 bytes with 2 groups is charged 3 + 16 × 2 + 16 = 51 bytes.
    saturating_add(stats_.cache_payload_bytes,
                   text.size() + kProjectedGroupBytes * groups.size() + kProjectionEntryBytes);
    projected = std::make_shared<const std::vector<Group>>(std::move(groups));
    row.cache_projection(text, projected);
    saturating_add(stats_.projection_cache_entries);
  }

  // The cached projection is shared and stays whole; rejected words come
  // out of a private copy made at the first removal.
  std::optional<std::vector<Group>> filtered;
  for (const std::uint32_t rejected : prefix.rejected) {
    IME_TRY(check(token));
    const auto entry = lower_bound(entries, rejected);
    // A rejected word that the row lacks, or holds with value 0, added nothing to any group, so
    // there is nothing to take out.
    if (entry == entries.end() || entry->word_id != rejected || entry->value == 0) continue;
    if (rejected < range.lo || rejected >= range.hi) return fail(kRejectedOutsideRange);
    if (!filtered) {
      filtered.emplace();
      filtered->reserve(projected->size());
      for (const Group& group : *projected) {
        IME_TRY(check(token));
        filtered->push_back(group);
      }
    }
    IME_TRY_ASSIGN(character, next_character(rejected, text.size(), kRejectedExactWord));
    // Erasing keeps the remaining groups in ascending order, so this search stays valid from one
    // removal to the next.
    const auto group = std::lower_bound(filtered->begin(), filtered->end(), character,
                                        [](const Group& g, char32_t c) { return g.character < c; });
    if (group == filtered->end() || group->character != character) return fail(kMissingRejectionMass);
    if (group->mass < entry->value) return fail(kRejectionExceedsMass);
    // A group of mass 12 losing a word of 5 keeps 7; losing another of 7 it is erased, so the
    // result holds no group of mass 0, just as in the unfiltered projection. The check above rules
    // out wrapping below zero.
    if (group->mass == entry->value)
      filtered->erase(group);
    else
      group->mass -= entry->value;
    saturating_add(stats_.projection_removed_items);
  }

  IME_TRY(check(token));
  // The filtered copy goes to the caller only and is not put in the row's cache.
  if (filtered) projected = std::make_shared<const std::vector<Group>>(std::move(*filtered));
  saturating_add(stats_.sparse_groups, projected->size());
  return projected;
}

}  // namespace ime::zh_prediction::source
