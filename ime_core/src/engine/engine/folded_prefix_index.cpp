/*
 * Builds and reads the lists of leading words for crowded prefixes. The build starts from the
 * folded first characters of the words and goes one character deeper while a prefix stays crowded,
 * asking the engine for the two lists of each key. The results are then sorted and packed into
 * flat arrays, the lower-case ids of a key directly followed by its capital ones. A lookup needs
 * only the key's position, its id range and the point where the capital ids begin.
 */
#include "engine/engine/folded_prefix_index.h"

#include <algorithm>

#include "engine/engine/engine.h"
#include "text/ascii.h"
#include "text/lower_case.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

// A range of a shorter prefix holds the range of a longer one unless the
// longer goes on with a character from U+F000 up (`prefix_range_in`), whose
// first byte is this or more.
constexpr unsigned char kBeyondWindows = 0xEF;

// One stored key with its two id lists, before they are packed into the flat arrays.
struct Listed {
  std::string key;
  std::vector<std::uint32_t> lower;
  std::vector<std::uint32_t> capital;
};

std::string lower_form(std::string_view text) { return is_ascii(text) ? lower_ascii(text) : lower_case(text); }

// The distinct characters that follow `prefix` in the words of `range`.
void next_characters(const format::Lexicon& lexicon, std::string_view prefix, format::IdRange range,
                     std::vector<char32_t>& out) {
  for (std::uint32_t id = range.start; id < range.end; ++id) {
    const std::string_view word = lexicon.word(id);
    // A word equal to the prefix has no next character, and an empty word adds nothing at the
    // root.
    if (word.size() <= prefix.size()) continue;
    std::size_t offset = prefix.size();
    const char32_t c = utf8::next(word, offset);
    if (std::find(out.begin(), out.end(), c) == out.end()) out.push_back(c);
  }
}

class Builder {
 public:
  explicit Builder(const Engine& engine) : engine_(engine), lexicon_(engine.assets().lexicon) {}

  // Stores `key` if it is crowded, then visits its longer keys. The two ranges only narrow the
  // search, so each must contain the bucket it is used for.
  void visit(const std::string& key, format::IdRange lower_within, format::IdRange capital_within) {
    const std::string capital = upper_first(key);
    const format::IdRange lower = lexicon_.prefix_range_in(key, lower_within);
    const format::IdRange upper = lexicon_.prefix_range_in(capital, capital_within);
    // Ends the walk down this branch. Buckets of 40 and 24 words make 64 and are not stored; one
    // word more and they are.
    if ((lower.end - lower.start) + (upper.end - upper.start) <= FoldedPrefixIndex::kCrowd) return;
    Listed listed{key, {}, {}};
    engine_.prefix_best(key, FoldedPrefixIndex::kListed, listed.lower);
    engine_.prefix_best(capital, FoldedPrefixIndex::kListed, listed.capital);
    listed_.push_back(std::move(listed));
    std::vector<char32_t> next;
    next_characters(lexicon_, key, lower, next);
    next_characters(lexicon_, capital, upper, next);
    std::vector<std::string> children;
    for (const char32_t c : next) {
      std::string one;
      utf8::append(one, c);
      const std::string folded = lower_form(one);
      std::string child = key + folded;
      // An empty folded form would give the key itself again and recurse without end. "a" and "A"
      // both fold to "a", so the second is skipped.
      if (folded.empty() || std::find(children.begin(), children.end(), child) != children.end()) continue;
      // From U+F000 up the parent's range may not hold the child's words, so the child is searched
      // in the whole lexicon.
      const bool windowed = static_cast<unsigned char>(folded.front()) < kBeyondWindows;
      visit(child, windowed ? lower : whole(), windowed ? upper : whole());
      children.push_back(std::move(child));
    }
  }

  format::IdRange whole() const { return {0, lexicon_.word_count()}; }
  std::vector<Listed>& listed() { return listed_; }

 private:
  const Engine& engine_;
  const format::Lexicon& lexicon_;
  std::vector<Listed> listed_;
};

}  // namespace

FoldedPrefixIndex FoldedPrefixIndex::mapped(std::shared_ptr<const aux_cache::AuxMap> map,
                                            std::size_t first_section, std::uint32_t word_count) {
  FoldedPrefixIndex out;
  out.top_unigram_ = static_cast<std::uint32_t>(map->u64_at(first_section + 4, 0));
  // The views take their share of `map` before the key index moves it away; moving it earlier
  // would leave them a null pointer.
  out.ids_ = U32View(map, first_section + 2);
  out.capital_starts_ = U32View(map, first_section + 3);
  out.keys_ = KeyIndex(std::move(map), first_section);
  out.word_count_ = word_count;
  return out;
}

std::optional<FoldedPrefixIndex::Tops> FoldedPrefixIndex::find(std::string_view key) const {
  const KeySearch at = keys_.find(key);
  if (!at.found) return std::nullopt;
  const auto [start, end] = keys_.value_range(at.position, ids_.size());
  // Splits the key's range in two: with start 10, capital 13 and end 20, ids 10 to 12 are the
  // lower list and 13 to 19 the capital one.
  const std::uint32_t capital = capital_starts_.at(at.position);
  for (std::uint32_t i = start; i < end; ++i) {
    // One id out of range rejects both lists, so the caller sees the same answer as for a key that
    // is not stored.
    if (ids_.at(i) >= word_count_) return std::nullopt;
  }
  return Tops{Ids(*this, start, capital), Ids(*this, capital, end)};
}

std::optional<FoldedPrefixIndex::Owned> FoldedPrefixIndex::owned() const {
  if (is_mapped()) return std::nullopt;
  return Owned{{keys_.owned_keys(), keys_.owned_pairs(), ids_.owned()}, capital_starts_.owned(),
               top_unigram_.value_or(0)};
}

FoldedPrefixIndex build_folded_prefix_index(const Engine& engine) {
  const format::Lexicon& lexicon = engine.assets().lexicon;
  Builder builder(engine);
  std::vector<char32_t> first;
  next_characters(lexicon, "", builder.whole(), first);
  std::vector<std::string> roots;
  for (const char32_t c : first) {
    std::string one;
    utf8::append(one, c);
    roots.push_back(lower_form(one));
  }
  // Words starting with "a" and "A" give the same root; sorting brings such roots together so that
  // `unique` leaves one.
  std::sort(roots.begin(), roots.end());
  roots.erase(std::unique(roots.begin(), roots.end()), roots.end());
  for (const std::string& root : roots) builder.visit(root, builder.whole(), builder.whole());

  std::vector<Listed>& listed = builder.listed();
  // The walk stores a key before its longer ones, and characters come in the order they were met,
  // so the keys still need sorting for the key index.
  std::sort(listed.begin(), listed.end(), [](const Listed& a, const Listed& b) { return a.key < b.key; });
  // Two paths can spell one key when a character folds to several. Either copy may go, as the
  // lists depend on the key alone.
  listed.erase(std::unique(listed.begin(), listed.end(),
                           [](const Listed& a, const Listed& b) { return a.key == b.key; }),
               listed.end());
  std::string keys;
  std::vector<aux_cache::Pair> pairs;
  std::vector<std::uint32_t> ids;
  std::vector<std::uint32_t> capital_starts;
  for (const Listed& entry : listed) {
    pairs.push_back({static_cast<std::uint32_t>(keys.size()), static_cast<std::uint32_t>(ids.size())});
    keys += entry.key;
    ids.insert(ids.end(), entry.lower.begin(), entry.lower.end());
    // Recorded between the two inserts: if the key's ids begin at 10 and it has 16 lower ones, its
    // capital ids start at 26. With no capital ids, this equals the end of the range.
    capital_starts.push_back(static_cast<std::uint32_t>(ids.size()));
    ids.insert(ids.end(), entry.capital.begin(), entry.capital.end());
  }
  FoldedPrefixIndex out;
  out.keys_ = KeyIndex(std::move(keys), std::move(pairs));
  out.ids_ = U32View(std::move(ids));
  out.capital_starts_ = U32View(std::move(capital_starts));
  out.word_count_ = lexicon.word_count();
  std::uint32_t top = 0;
  // Scans every word, not just the listed ones; an empty lexicon gives 0, which still counts as a
  // made index.
  for (std::uint32_t id = 0; id < lexicon.word_count(); ++id) top = std::max(top, lexicon.unigram(id));
  out.top_unigram_ = top;
  return out;
}

}  // namespace ime::engine
