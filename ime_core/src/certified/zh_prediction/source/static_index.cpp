/*
 * Derives the shared unigram tables in one pass over the lexicon's words. The build checks the
 * header values in start, hands each word to add in vocabulary order and lets finish turn the
 * collected tables into the index. Between calls the builder carries the running sum, the previous
 * word and one open first-character group; one is enough because byte-sorted words with the same
 * first character are adjacent. Since finish moves the tables out, a builder serves for one index
 * only.
 */
#include "certified/zh_prediction/source/static_index.h"

#include <algorithm>
#include <cstddef>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>

#include "base/nanoseconds.h"
#include "base/saturating_add.h"
#include "certified/zh_prediction/check.h"
#include "data/format/lexicon.h"
#include "text/utf8.h"

namespace ime::zh_prediction::source {

namespace {

constexpr std::uint32_t kSourceVersion = 5;
constexpr std::uint64_t kU64Max = std::numeric_limits<std::uint64_t>::max();

// Clamps first, because the cast alone would wrap a longer duration to a small number.
std::uint64_t saturated_nanoseconds(Nanoseconds elapsed) {
  return elapsed > kU64Max ? kU64Max : static_cast<std::uint64_t>(elapsed);
}

}  // namespace

Result<StaticIndexBuilder> StaticIndexBuilder::start(std::string_view lang, std::uint32_t version,
                                                     std::optional<std::uint32_t> scale,
                                                     std::uint64_t words) {
  StaticIndexBuilder builder;
  builder.start_ = std::chrono::steady_clock::now();
  if (lang != "zh" || version != kSourceVersion) return fail(kNotChineseSourceLexicon);
  if (!scale || *scale == 0) return fail(kMissingProbabilityScale);
  // The upper bound keeps word indexes clear of the reserved ids and lets finish narrow the count
  // to 32 bits.
  if (words < 1 || words > kMaxVocabulary) return fail(kInvalidVocabularySize);
  // The size comes from the lexicon's header, so a reservation that cannot be met is reported as a
  // failure instead of escaping as an exception.
  try {
    builder.prefix_sums_.reserve(static_cast<std::size_t>(words) + 1);
    builder.first_chars_.reserve(static_cast<std::size_t>(words));
  } catch (const std::bad_alloc&) {
    return fail(kResourceAllocationFailed);
  } catch (const std::length_error&) {
    return fail(kResourceAllocationFailed);
  }
  builder.scale_ = *scale;
  // The leading zero makes entry i the sum below index i: counts 5, 2, 7 give 0, 5, 7, 14, and
  // indexes 1 and 2 together weigh 14 − 5 = 9.
  builder.prefix_sums_.push_back(0);
  return builder;
}

Status StaticIndexBuilder::add(std::string_view word, std::uint32_t unigram, const ImeQueryToken* token) {
  if (word.empty()) return fail(kEmptyWord);
  // The separator of pair keys: such a word could never be looked up.
  if (word.find('\x1F') != std::string_view::npos) return fail(kInvalidStaticWordTarget);
  std::size_t offset = 0;
  const char32_t first = utf8::next(word, offset);
  first_chars_.push_back(first);
  // string_view compares bytes as unsigned, a shorter common prefix first:
  // the order of the lexicon's binary searches.
  if (first_chars_.size() > 1 && !(std::string_view(previous_) < word)) return fail(kUnorderedWords);
  // Copied, since the next call compares against it and the caller's view need not live that long.
  previous_.assign(word);

  const std::uint64_t sum = prefix_sums_.back();
  // Compares with the room left, so the test itself cannot overflow.
  if (unigram > kU64Max - sum) return fail(kUnigramSumOverflow);
  prefix_sums_.push_back(sum + unigram);

  if (pending_ && pending_->character == first) {
    if (unigram > kU64Max - pending_->mass) return fail(kFirstCharacterMassOverflow);
    pending_->mass += unigram;
  } else {
    // A new first character closes the open group, which is complete because the words are sorted.
    if (pending_) groups_.push_back(*pending_);
    pending_ = PrefixIndex::Group{first, unigram};
  }
  return check(token);
}

Result<StaticIndex> StaticIndexBuilder::finish(std::uint64_t stored_total) {
  // No later word closes the last group, so it is closed here.
  if (pending_) groups_.push_back(*std::exchange(pending_, std::nullopt));
  if (prefix_sums_.back() != stored_total || stored_total == 0) return fail(kStoredTotalMismatch);

  const std::uint64_t words = first_chars_.size();
  auto root = std::make_shared<PrefixIndex>();
  root->lo = 0;
  root->hi = static_cast<std::uint32_t>(words);
  for (const PrefixIndex::Group& group : groups_)
    root->max_group_mass = std::max(root->max_group_mass, group.mass);

  auto descending = std::make_shared<std::vector<PrefixIndex::Group>>();
  descending->reserve(static_cast<std::size_t>(std::count_if(
      groups_.begin(), groups_.end(), [](const PrefixIndex::Group& g) { return g.mass != 0; })));
  for (const PrefixIndex::Group& group : groups_)
    if (group.mass != 0) descending->push_back(group);
  std::sort(descending->begin(), descending->end(),
            [](const PrefixIndex::Group& a, const PrefixIndex::Group& b) {
              // Each character has one group, so the tie rule fixes the order completely: masses a
              // 9, b 12, c 9 sort as b, a, c.
              return a.mass != b.mass ? a.mass > b.mass : a.character < b.character;
            });

  StaticIndex index;
  for (const PrefixIndex::Group& group : *descending)
    ++(group.character < 0x10000 ? index.bmp_groups : index.astral_groups);
  // Counts 16 bytes per group, 8 per prefix sum and 4 per first character: 3 words in 2 groups
  // give 32 + 32 + 12 = 76, before the descending list is added. It must run before the groups are
  // moved into the root.
  index.index_bytes = 16 * groups_.size() + 8 * (words + 1) + 4 * words;
  saturating_add(index.index_bytes, 16 * descending->capacity());
  root->groups = std::move(groups_);
  index.root = std::move(root);
  index.first_descending = std::move(descending);
  index.prefix_sums = std::make_shared<const std::vector<std::uint64_t>>(std::move(prefix_sums_));
  index.first_chars = std::make_shared<const std::vector<char32_t>>(std::move(first_chars_));
  index.scale = scale_;
  index.words = words;
  index.build_ns = saturated_nanoseconds(elapsed_nanoseconds(start_));
  return index;
}

Result<StaticIndex> StaticIndex::build(const format::Lexicon& lexicon, const ImeQueryToken* token) {
  IME_TRY_ASSIGN(builder, StaticIndexBuilder::start(lexicon.lang(), lexicon.version(), lexicon.prob_scale(),
                                                    lexicon.word_count()));
  IME_TRY(lexicon.try_for_each_word_transient([&](std::uint32_t id, std::string_view word) {
    return builder.add(word, lexicon.unigram(id), token);
  }));
  return builder.finish(lexicon.uni_total());
}

}  // namespace ime::zh_prediction::source
