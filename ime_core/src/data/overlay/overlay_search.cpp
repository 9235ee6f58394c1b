/*
 * Answers lookups on a parsed overlay by word prefix, typed code or initials, and matches code
 * paths against typed text or layout keys. Word and code lookups find candidates by binary search
 * in the sorted indexes; for codes, a matcher then follows the remaining positions of each
 * candidate. Initials combine a direct table for entries without paths with a check of paths of
 * the right length and first letter. Word, code and initials hits point into the overlay's
 * entries, so they are valid only while that overlay stays in place.
 */
#include "data/overlay/overlay_search.h"

#include <algorithm>
#include <map>
#include <unordered_map>

#include "base/fatal.h"
#include "chinese/pinyin/keys.h"
#include "text/ascii.h"
#include "text/utf8.h"
#include "text/white_space.h"

namespace ime::overlay {
namespace {

// Memoises the matchers by (position, bytes consumed): a path whose
// positions hold spellings that prefix one another (a/aa/aaa) would
// otherwise try every split of the typed code, exponentially many. The
// answer of a state never depends on how it was reached.
class MatchMemo {
 public:
  // `consumed` runs from 0 to the code length inclusive, hence the extra one. For length 5 the
  // stride is 6, so states (0,5) and (1,0) get keys 5 and 6; a stride of 5 would give both the key
  // 5.
  explicit MatchMemo(std::size_t code_length) : stride_(code_length + 1) {}

  // Null means the state has not been worked out; a stored zero is a real answer.
  const std::uint8_t* find(std::size_t position, std::size_t consumed) const {
    const auto found = seen_.find(position * stride_ + consumed);
    return found == seen_.end() ? nullptr : &found->second;
  }
  std::uint8_t remember(std::size_t position, std::size_t consumed, std::uint8_t result) {
    seen_.emplace(position * stride_ + consumed, result);
    return result;
  }

 private:
  std::size_t stride_;
  std::unordered_map<std::size_t, std::uint8_t> seen_;
};

// Borrows the path, the code and the token for the length of one match. The memo fits one path and
// one code, so each pair needs a new matcher.
class PathMatcher {
 public:
  PathMatcher(const CodePath& positions, std::string_view code, const ImeQueryToken* token)
      : positions_(positions), code_(code), token_(token), memo_(code.size()) {}

  // Tells whether the positions from k onward can use up the code from `consumed` onward. For
  // {zhong}{guo}, "zhongguo" is complete, "zhongg" is partial because "g" begins "guo", and
  // "zhongguox" is no match.
  PathMatch match(std::size_t k, std::size_t consumed) {
    if (cancelled(token_)) return PathMatch::kCancelled;
    const std::string_view rest = code_.substr(consumed);
    // The end of the path is tested before the end of the text, so a code that uses up both is
    // complete, not partial.
    if (k == positions_.size()) return rest.empty() ? PathMatch::kComplete : PathMatch::kNoMatch;
    if (rest.empty()) return PathMatch::kPartial;
    if (const std::uint8_t* known = memo_.find(k, consumed)) return static_cast<PathMatch>(*known);
    PathMatch best = PathMatch::kNoMatch;
    // A partial result does not end the loop, because a later spelling may complete: for {aab, aa}
    // and the code "aa", "aab" is partial and then "aa" is complete.
    for (const std::string& spelling : *positions_[k]) {
      if (cancelled(token_)) return PathMatch::kCancelled;
      if (rest.starts_with(spelling)) {
        const PathMatch next = match(k + 1, consumed + spelling.size());
        // Neither result is stored: both pass straight up through every level, so no state is
        // visited again.
        if (next == PathMatch::kCancelled || next == PathMatch::kComplete) return next;
        if (next == PathMatch::kPartial) best = PathMatch::kPartial;
      } else if (rest.size() <= spelling.size() && spelling.starts_with(rest)) {
        best = PathMatch::kPartial;
      }
    }
    return static_cast<PathMatch>(memo_.remember(k, consumed, static_cast<std::uint8_t>(best)));
  }

 private:
  const CodePath& positions_;
  std::string_view code_;
  const ImeQueryToken* token_;
  MatchMemo memo_;
};

enum class LayoutMode { kExact, kPrefix };

// Walks a path like PathMatcher, but compares the keys that pinyin::keys_of gives for each
// spelling in the layout. In exact mode path and keys must end together; in prefix mode the keys
// may end anywhere, even before the first position.
class LayoutMatcher {
 public:
  LayoutMatcher(const CodePath& positions, std::string_view keys, std::int32_t layout, LayoutMode mode,
                const ImeQueryToken* token)
      : positions_(positions), keys_(keys), layout_(static_cast<std::uint32_t>(layout)), mode_(mode),
        token_(token), memo_(keys.size()) {}

  LayoutMatch match(std::size_t k, std::size_t consumed) {
    if (cancelled(token_)) return LayoutMatch::kCancelled;
    const std::string_view keys = keys_.substr(consumed);
    if (mode_ == LayoutMode::kExact) {
      if (k == positions_.size()) return keys.empty() ? LayoutMatch::kYes : LayoutMatch::kNo;
      if (keys.empty()) return LayoutMatch::kNo;
    } else {
      // Keys are tested before the path here, so running out of keys succeeds even at the end of
      // the path.
      if (keys.empty()) return LayoutMatch::kYes;
      if (k >= positions_.size()) return LayoutMatch::kNo;
    }
    if (const std::uint8_t* known = memo_.find(k, consumed)) return static_cast<LayoutMatch>(*known);
    for (const std::string& spelling : *positions_[k]) {
      const std::string spelled = pinyin::keys_of(spelling, layout_);
      // With fewer keys left than the spelling needs, the match can only end inside it. Equal
      // lengths go to the other branch, where the next call finds no keys left and succeeds.
      if (mode_ == LayoutMode::kPrefix && keys.size() < spelled.size()) {
        if (spelled.starts_with(keys)) return LayoutMatch::kYes;
      } else if (keys.starts_with(spelled)) {
        const LayoutMatch next = match(k + 1, consumed + spelled.size());
        // A yes or a cancellation leaves at once, so the memo below holds nothing but failures.
        if (next != LayoutMatch::kNo) return next;
      }
    }
    return static_cast<LayoutMatch>(memo_.remember(k, consumed, static_cast<std::uint8_t>(LayoutMatch::kNo)));
  }

 private:
  const CodePath& positions_;
  std::string_view keys_;
  std::uint32_t layout_;
  LayoutMode mode_;
  const ImeQueryToken* token_;
  MatchMemo memo_;
};

// The typed text without white space and apostrophes, ASCII lowered.
std::string typed_code(std::string_view typed) {
  // Matching joins spellings without separators, so "Zhong'guo" and "zhong guo" must both become
  // "zhongguo".
  std::string code;
  for (std::size_t offset = 0; offset < typed.size();) {
    const std::size_t start = offset;
    const char32_t c = utf8::next(typed, offset);
    if (is_white_space(c) || c == U'\'') continue;
    code += lower_ascii(typed.substr(start, offset - start));
  }
  return code;
}

// In UTF-8, every byte of a character after its first has the form 10xxxxxx.
bool is_continuation_byte(char c) { return (static_cast<unsigned char>(c) & 0xC0) == 0x80; }

// The run of a sorted index whose `key_of` begins with `prefix`.
template <class Item, class KeyOf>
std::pair<typename std::vector<Item>::const_iterator, typename std::vector<Item>::const_iterator> prefix_run(
    const std::vector<Item>& index, std::string_view prefix, KeyOf key_of) {
  // The index must be sorted by the bytes of its key. Keys that begin with the prefix then stand
  // together, right after the smaller ones: in "ka", "kan", "kho" the prefix "ka" selects the
  // first two. An empty prefix would select the whole index.
  const auto first = std::partition_point(index.begin(), index.end(),
                                          [&](const Item& item) { return std::string_view(key_of(item)) < prefix; });
  const auto last = std::partition_point(
      first, index.end(), [&](const Item& item) { return std::string_view(key_of(item)).starts_with(prefix); });
  return {first, last};
}

// Which letters a position offers for an abbreviation: the first character
// of each spelling, ascending, once each.
std::vector<char32_t> position_letters(const Spellings& position) {
  std::vector<char32_t> letters;
  for (const std::string& spelling : *position) {
    std::size_t offset = 0;
    if (!spelling.empty()) letters.push_back(utf8::next(spelling, offset));
  }
  // spells_initials needs this order, both for its binary search and to number the combinations.
  std::sort(letters.begin(), letters.end());
  letters.erase(std::unique(letters.begin(), letters.end()), letters.end());
  return letters;
}

// Only the first 16 combinations of one letter per position count, with the
// first position varying slowest.
constexpr std::uint64_t kMaxAbbrevOrdinal = 15;

// Numbers the chosen combination like digits, with each position's letter count as the base. For
// {c,z}{g,h}, "zh" gives 1 and then 1*2+1 = 3. `initials` must be at least as long as the path,
// because it is indexed by position.
bool spells_initials(const CodePath& path, const std::u32string& initials) {
  std::uint64_t ordinal = 0;
  for (std::size_t j = 0; j < path.size(); ++j) {
    const std::vector<char32_t> letters = position_letters(path[j]);
    const auto found = std::lower_bound(letters.begin(), letters.end(), initials[j]);
    if (found == letters.end() || *found != initials[j]) return false;
    if (__builtin_mul_overflow(ordinal, letters.size(), &ordinal)) return false;
    ordinal += static_cast<std::uint64_t>(found - letters.begin());
    // Later positions can't lower the number, so stopping early is correct. With two letters in
    // each position, choosing the second every time gives 1, 3, 7, 15, then 31, which is refused
    // at the fifth.
    if (ordinal > kMaxAbbrevOrdinal) return false;
  }
  return true;
}

}  // namespace

// `start` is the first position still to be matched; the code search passes 1 because its index
// lookup has already matched position 0.
PathMatch match_path_controlled(const CodePath& positions, std::size_t start, std::string_view rest,
                                const ImeQueryToken* token) {
  return PathMatcher(positions, rest, token).match(start, 0);
}

// `start` may be at most the number of positions; at exactly that number, the result is yes only
// when no keys are left.
LayoutMatch path_matches_layout_exact(const CodePath& positions, std::size_t start, std::string_view keys,
                                      std::int32_t layout, const ImeQueryToken* token) {
  return LayoutMatcher(positions, keys, layout, LayoutMode::kExact, token).match(start, 0);
}

LayoutMatch path_matches_layout_prefix(const CodePath& positions, std::size_t start, std::string_view keys,
                                       std::int32_t layout, const ImeQueryToken* token) {
  return LayoutMatcher(positions, keys, layout, LayoutMode::kPrefix, token).match(start, 0);
}

// Settles ties between hits of equal weight in push_controlled; the larger number wins.
int rank(OverlayHitKind kind) {
  switch (kind) {
    case OverlayHitKind::kExact:
      return 3;
    case OverlayHitKind::kAbbrev:
      return 2;
    case OverlayHitKind::kPrefix:
      return 1;
  }
  return 0;
}

// Returns true when cancelled and false when the hit was handled. The first hit for a word fixes
// its place, and later ones can change its weight and kind. A prefix hit of weight 1000 becomes
// exact after an exact hit of 1000, but a prefix hit of 2000 then replaces both values, because
// weight counts before kind.
bool HitMerge::push_controlled(const OverlayEntry& entry, OverlayHitKind kind, const ImeQueryToken* token) {
  if (cancelled(token)) return true;
  const auto [position, added] = positions_.try_emplace(entry.word, hits_.size());
  if (added) {
    hits_.push_back({entry.word, entry.weight, kind});
    return false;
  }
  OverlayHit& hit = hits_[position->second];
  if (hit.weight < entry.weight || (hit.weight == entry.weight && rank(hit.kind) < rank(kind))) {
    hit.weight = entry.weight;
    hit.kind = kind;
  }
  return false;
}

std::vector<WordHit> Overlay::words_with_prefix(std::string_view typed) const {
  const std::string key = word_key(lang, typed);
  std::vector<WordHit> hits;
  // An empty key is a prefix of every word, so it would return the whole overlay.
  if (key.empty()) return hits;
  const auto [first, last] = prefix_run(word_index, key, [](const WordIndexItem& item) -> const std::string& {
    return item.key;
  });
  for (auto item = first; item != last; ++item) hits.push_back({&entries[item->entry], item->key == key});
  return hits;
}

// Collects candidates in two passes into one map from entry to completeness, so an entry appears
// once however many of its paths match. try_emplace with false leaves an earlier true alone, while
// a complete match overwrites false.
Result<std::vector<CodeHit>, QueryCancelled> Overlay::codes_with_prefix_controlled(std::string_view typed,
                                                                                 const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  const std::string code = typed_code(typed);
  if (code.empty()) return std::vector<CodeHit>{};
  // A single typed character yields complete hits only; otherwise one letter would bring back
  // every entry whose code begins with it.
  const bool several_chars = utf8::decode(code).size() >= 2;
  std::map<std::uint32_t, bool> complete_of_entry;

  if (several_chars) {
    const auto [first, last] = prefix_run(code_index, code, [](const CodeIndexItem& item) -> const std::string& {
      return item.spelling;
    });
    for (auto item = first; item != last; ++item) {
      if (cancelled(token)) return QueryCancelled{};
      // This pass covers a code that ends inside a first spelling, such as "zho" in "zhong". Equal
      // spellings are left to the next pass, which can tell complete from partial.
      if (item->spelling.size() > code.size()) complete_of_entry.try_emplace(item->entry, false);
    }
  }

  // Tries each beginning of the code as the first spelling. For "xian", {xi}{an} is found at split
  // 2 with "an" left, and {xian} at split 4 with nothing left.
  for (std::size_t split = 1; split <= code.size(); ++split) {
    // A cut inside a multi-byte character can't be the end of a spelling.
    if (split < code.size() && is_continuation_byte(code[split])) continue;
    if (cancelled(token)) return QueryCancelled{};
    const std::string_view head = std::string_view(code).substr(0, split);
    const std::string_view rest = std::string_view(code).substr(split);
    const auto first = std::partition_point(code_index.begin(), code_index.end(),
                                            [&](const CodeIndexItem& item) { return item.spelling < head; });
    for (auto item = first; item != code_index.end() && item->spelling == head; ++item) {
      if (cancelled(token)) return QueryCancelled{};
      switch (match_path_controlled(entries[item->entry].paths[item->path], 1, rest, token)) {
        case PathMatch::kCancelled:
          return QueryCancelled{};
        case PathMatch::kNoMatch:
          break;
        case PathMatch::kComplete:
          complete_of_entry[item->entry] = true;
          break;
        case PathMatch::kPartial:
          if (several_chars) complete_of_entry.try_emplace(item->entry, false);
          break;
      }
    }
  }

  std::vector<CodeHit> hits;
  hits.reserve(complete_of_entry.size());
  for (const auto& [entry, complete] : complete_of_entry) hits.push_back({&entries[entry], complete});
  std::sort(hits.begin(), hits.end(), [](const CodeHit& a, const CodeHit& b) {
    if (a.complete != b.complete) return a.complete;
    return a.entry->word < b.entry->word;
  });
  return hits;
}

std::vector<CodeHit> Overlay::codes_with_prefix(std::string_view typed) const {
  auto hits = codes_with_prefix_controlled(typed, nullptr);
  if (!hits) fatal("uncancelled query");
  return std::move(hits).value();
}

Result<std::vector<const OverlayEntry*>, QueryCancelled> Overlay::abbrev_hits_controlled(
    std::string_view typed, const ImeQueryToken* token) const {
  if (cancelled(token)) return QueryCancelled{};
  // ASCII input is lowered whatever the language, because code_path stores its spellings in
  // lower-case ASCII.
  const std::string key = is_ascii(typed) ? lower_ascii(typed) : word_key(lang, typed);
  std::vector<std::uint32_t> found;
  if (const auto listed = abbrev_index.find(key); listed != abbrev_index.end()) found = listed->second;

  const std::u32string initials = utf8::decode(key);
  if (!initials.empty()) {
    // Only paths with as many positions as typed letters and a matching first letter are examined:
    // "zg" looks under (2, 'z').
    if (const auto heads = head_index.find({initials.size(), initials.front()}); heads != head_index.end()) {
      for (const auto& [entry, path] : heads->second) {
        if (cancelled(token)) return QueryCancelled{};
        const CodePath& positions = entries[entry].paths[path];
        if (positions.size() >= 2 && positions.size() == initials.size() && spells_initials(positions, initials)) {
          found.push_back(entry);
        }
      }
    }
  }

  // Results from the table and from the paths were appended one after the other, so sorting
  // restores entry order.
  std::sort(found.begin(), found.end());
  found.erase(std::unique(found.begin(), found.end()), found.end());
  std::vector<const OverlayEntry*> hits;
  hits.reserve(found.size());
  for (const std::uint32_t entry : found) hits.push_back(&entries[entry]);
  return hits;
}

std::vector<const OverlayEntry*> Overlay::abbrev_hits(std::string_view typed) const {
  auto hits = abbrev_hits_controlled(typed, nullptr);
  if (!hits) fatal("uncancelled query");
  return std::move(hits).value();
}

}  // namespace ime::overlay
