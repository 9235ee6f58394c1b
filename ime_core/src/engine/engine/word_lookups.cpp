// Small engine queries that rank and gate words: blocks, continuations of
// the context, prefix buckets, phrases, the traditional Mongolian suffixes
// and index sizes.

#include <algorithm>
#include <array>
#include <cmath>
#include <numeric>

#include "engine/engine/engine.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

// The written suffixes of traditional Mongolian, each after a narrow
// no-break space.
constexpr std::array<std::string_view, 55> kMvfSuffixes = {
    "\u202F\u1820\u1834\u1820",
    "\u202F\u1820\u1834\u1820\u182D\u1820\u1828",
    "\u202F\u182A\u1820\u1828",
    "\u202F\u182A\u1820\u1837",
    "\u202F\u182A\u1821\u1828",
    "\u202F\u182A\u1821\u1837",
    "\u202F\u1834\u1824",
    "\u202F\u1834\u1826",
    "\u202F\u1833\u1820",
    "\u202F\u1833\u1820\u182D\u1820\u1828",
    "\u202F\u1833\u1820\u182C\u1822",
    "\u202F\u1833\u1821",
    "\u202F\u1833\u1821\u182D\u1821\u1828",
    "\u202F\u1833\u1821\u182C\u1822",
    "\u202F\u1833\u1824",
    "\u202F\u1833\u1826",
    "\u202F\u1833\u1826\u1837",
    "\u202F\u1833\u1824\u1837",
    "\u202F\u1821\u1834\u1821",
    "\u202F\u1821\u1834\u1821\u182D\u1821\u1828",
    "\u202F\u1822",
    "\u202F\u1822\u1836\u1820\u1828",
    "\u202F\u1822\u1836\u1820\u1837",
    "\u202F\u1822\u1836\u1821\u1828",
    "\u202F\u1822\u1836\u1821\u1837",
    "\u202F\u182F\u1826\u182D\u1821",
    "\u202F\u182F\u1824\u182D\u180E\u1820",
    "\u202F\u1828\u1820\u1837",
    "\u202F\u1828\u1821\u1837",
    "\u202F\u1828\u1826\u182D\u1826\u1833",
    "\u202F\u1828\u1824\u182D\u1824\u1833",
    "\u202F\u1832\u1820\u182D\u1820\u1828",
    "\u202F\u1832\u1820\u1822",
    "\u202F\u1832\u1820\u1822\u182D\u1820\u1828",
    "\u202F\u1832\u1820\u182C\u1822",
    "\u202F\u1832\u1821\u182D\u1821\u1828",
    "\u202F\u1832\u1821\u1822",
    "\u202F\u1832\u1821\u1822\u182D\u1821\u1828",
    "\u202F\u1832\u1821\u182C\u1822",
    "\u202F\u1832\u1824",
    "\u202F\u1832\u1826",
    "\u202F\u1832\u1826\u1837",
    "\u202F\u1832\u1824\u1837",
    "\u202F\u1824",
    "\u202F\u1824\u1833",
    "\u202F\u1826",
    "\u202F\u1826\u1833",
    "\u202F\u1826\u1828",
    "\u202F\u1826\u1826",
    "\u202F\u1824\u1828",
    "\u202F\u1824\u1824",
    "\u202F\u1836\u1822",
    "\u202F\u1836\u1822\u1828",
    "\u202F\u1836\u1826\u182D\u1821\u1828",
    "\u202F\u1836\u1824\u182D\u1820\u1828",
};

// The context words a continuation may follow, counted in characters.
constexpr std::size_t kContinuationContextChars = 8;
// From this many characters on, a prefix is looked up in the lexicon itself
// rather than in the flat prefix index, and only so many words are taken:
// the most frequent ones, so that a long prefix shared by thousands of words
// still offers its common words.
constexpr std::size_t kLexiconPrefixChars = 5;
constexpr std::uint32_t kLexiconBucketLimit = 400;
// Taken from the folded index's own constant, so the point where prefix_best stops sorting whole
// ranges moves with it.
constexpr std::uint32_t kShortRange = FoldedPrefixIndex::kCrowd;

// Replaces `out` by the `k` most frequent ids of the range (then lower id),
// in that order, as the flat index orders its lists.
void most_frequent_of(const format::Lexicon& lexicon, format::IdRange range, std::size_t k,
                      std::vector<std::uint32_t>& out) {
  out.clear();
  if (range.start >= range.end) return;
  out.resize(range.end - range.start);
  std::iota(out.begin(), out.end(), range.start);
  const auto more_frequent = [&](std::uint32_t a, std::uint32_t b) {
    const std::uint32_t ua = lexicon.unigram(a);
    const std::uint32_t ub = lexicon.unigram(b);
    // The id breaks ties, which makes the order total: the same ids survive the cut at `k`, in the
    // same order, even when frequencies are equal there.
    return ua != ub ? ua > ub : a < b;
  };
  // nth_element only moves the `k` best to the front, so the sort below handles `k` ids instead of
  // the whole range: with 5000 ids and a `k` of 400, it sorts 400.
  if (out.size() > k) {
    std::nth_element(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(k), out.end(), more_frequent);
    out.resize(k);
  }
  std::sort(out.begin(), out.end(), more_frequent);
}

// Whether the text has fewer characters than `chars`, reading no further.
bool fewer_chars_than(std::string_view text, std::size_t chars) {
  // A text of exactly `chars` characters gives false. With `chars` at 5, a text of four runs out
  // on the fifth pass and gives true.
  std::size_t offset = 0;
  for (std::size_t n = 0; n < chars; ++n) {
    if (offset >= text.size()) return true;
    utf8::next(text, offset);
  }
  return false;
}

// An empty set answers at once, which saves building the std::string that the lookup needs.
template <class Set>
bool holds(const Set& set, std::string_view text) {
  return !set.empty() && set.find(std::string(text)) != set.end();
}

}  // namespace

// Tests the side tables with the word as written, then the user model's lists under the key that
// the model makes from it. Entry-level blocks count here as well as word-level ones, and without a
// user model the side tables alone decide.
bool Engine::zh_word_blocked(std::string_view word) const {
  const SideTables& side = assets_->side;
  if (holds(side.block_words, word) || holds(side.block_entries, word)) return true;
  if (!user_) return false;
  const user_model::PublishedModel& model = user_->model();
  const std::string key = model.key(word);
  return model.block_list.block_word.contains(key) || model.block_list.blocked.contains(key);
}

// Narrower than zh_word_blocked: a text found only in `block_entries` or in the user's `blocked`
// list passes here.
bool Engine::word_blocked(std::string_view word) const {
  if (holds(assets_->side.block_words, word)) return true;
  if (!user_) return false;
  const user_model::PublishedModel& model = user_->model();
  return model.block_list.block_word.contains(model.key(word));
}

// Treats ever longer joins of the last tokens as the beginning of a word. Each lexicon word that
// extends such a join offers its remaining characters, scored by its share of the frequency under
// that join. A continuation reached from several joins keeps its best share.
std::unordered_map<std::string, double> Engine::zh_word_continuations(
    std::span<const std::string> tokens) const {
  const format::Lexicon& lexicon = assets_->lexicon;
  const SideTables& side = assets_->side;
  std::unordered_map<std::string, double> continuations;
  if (tokens.empty()) return continuations;
  // Pair blocks depend on the last token alone, so one lookup serves every join. The empty check
  // above must come first, since back() needs an element.
  const auto after_last = side.block_pairs.find(tokens.back());
  const auto blocked_after_last = [&](std::string_view text) {
    return after_last != side.block_pairs.end() && holds(after_last->second, text);
  };

  std::string prefix;
  std::size_t chars = 0;
  for (auto token = tokens.rbegin(); token != tokens.rend(); ++token) {
    if (token->empty()) continue;
    chars += utf8::count(*token);
    // Stopping, rather than skipping the token, keeps the join an unbroken end of the context.
    // With tokens of 3, 4 and 2 characters counted from the end, the third would make 9, so the
    // join stays at 7.
    if (chars > kContinuationContextChars) break;
    prefix.insert(0, *token);
    const format::IdRange range = lexicon.prefix_range(prefix);
    // The next token goes in front and makes a different prefix, which may match although this one
    // does not, so the loop goes on.
    if (range.start >= range.end) continue;

    const std::optional<std::uint32_t> exact = lexicon.word_id(prefix);
    // A join that is no word, or a word of frequency 0, still counts as 1, which keeps the
    // denominator above zero.
    const double own = exact ? std::max<std::uint32_t>(lexicon.unigram(*exact), 1) : 1;
    std::uint64_t longer = 0;
    // Blocked words are summed too, so a block removes a continuation without raising the shares
    // of the others. With 10 for the join itself and longer words of 30 and 60, the denominator is
    // 100 and the shares are 0.3 and 0.6.
    for (std::uint32_t id = range.start; id < range.end; ++id) {
      if (lexicon.word(id).size() > prefix.size()) longer += lexicon.unigram(id);
    }
    const double denominator = own + static_cast<double>(longer);

    for (std::uint32_t id = range.start; id < range.end; ++id) {
      const std::string_view word = lexicon.word(id);
      if (word == prefix) continue;
      // The cut is in bytes, which fits because every word in the range starts with the whole
      // prefix.
      const std::string_view continuation = word.substr(prefix.size());
      if (holds(side.block_entries, word) || holds(side.block_entries, continuation) ||
          blocked_after_last(continuation))
        continue;
      const double p = lexicon.unigram(id) / denominator;
      // A new continuation enters at 0.0, so a word of frequency 0 is still offered, with a share
      // of 0.
      double& best = continuations.try_emplace(std::string(continuation), 0.0).first->second;
      if (std::isnan(best) || p > best) best = p;
    }
  }
  return continuations;
}

// A prefix of five or more characters is ranked from the lexicon and gives at most 400 ids; a
// shorter one gives its full list from the flat index, or nothing when it has none.
std::vector<std::uint32_t> Engine::prefix_bucket(std::string_view prefix) const {
  if (!fewer_chars_than(prefix, kLexiconPrefixChars)) {
    std::vector<std::uint32_t> ids;
    most_frequent_of(assets_->lexicon, assets_->lexicon.prefix_range(prefix), kLexiconBucketLimit, ids);
    return ids;
  }
  return assets_->indexes.prefix_idx.get(prefix).value_or(std::vector<std::uint32_t>{});
}

// Picks the cheapest source for up to `k` ids: the flat index for a short prefix, then a direct
// sort, the folded index's stored list or best_words for a long one. `within` narrows only the
// lexicon range of a long prefix; a short prefix ignores it.
void Engine::prefix_best(std::string_view prefix, std::size_t k, std::vector<std::uint32_t>& out,
                         std::optional<format::IdRange> within) const {
  out.clear();
  if (fewer_chars_than(prefix, kLexiconPrefixChars)) {
    const auto values = assets_->indexes.prefix_idx.find_values(prefix);
    if (!values) return;
    // The list is already in rank order, so its first `k` entries are the answer.
    for (std::size_t i = 0; i < std::min(k, values->size()); ++i) out.push_back((*values)[i]);
    return;
  }
  const format::Lexicon& lexicon = assets_->lexicon;
  // Keeps the long-prefix routes that rank a range to the same 400 words as prefix_bucket, however
  // large `k` is.
  const std::size_t kept = std::min<std::size_t>(k, kLexiconBucketLimit);
  const format::IdRange range = within ? lexicon.prefix_range_in(prefix, *within) : lexicon.prefix_range(prefix);
  // A short range is sorted whole; the best words of a long one are listed
  // when many words share it.
  if (range.end - range.start <= kShortRange) {
    most_frequent_of(lexicon, range, kept, out);
    return;
  }
  // A larger `k`, or a prefix without a stored list, falls through to best_words below.
  if (k <= FoldedPrefixIndex::kListed) {
    if (const auto tops = assets_->indexes.folded_prefixes.find(prefix)) {
      for (std::size_t i = 0; i < std::min(k, tops->lower.size()); ++i) out.push_back(tops->lower[i]);
      return;
    }
  }
  assets_->best_words().best(lexicon, range, kept, out);
}

std::vector<std::string> Engine::debug_prefix_bucket(std::string_view prefix) const {
  std::vector<std::string> words;
  for (const std::uint32_t id : prefix_bucket(prefix)) words.emplace_back(assets_->lexicon.word(id));
  return words;
}

// Cuts at each single space, so two spaces in a row give an empty token and an empty text gives
// one empty token.
std::vector<std::string> Engine::phrase_toks(std::uint32_t phrase) const {
  const std::string_view text = assets_->lexicon.phrase_tokens(phrase);
  std::vector<std::string> tokens;
  std::size_t start = 0;
  while (true) {
    const std::size_t space = text.find(' ', start);
    tokens.emplace_back(text.substr(start, space - start));
    if (space == std::string_view::npos) return tokens;
    start = space + 1;
  }
}

std::vector<MvfSuffix> Engine::all_mvf_suffixes() const {
  if (lang() != "mvf") return {};
  const format::Lexicon& lexicon = assets_->lexicon;
  std::vector<MvfSuffix> suffixes;
  suffixes.reserve(kMvfSuffixes.size());
  for (const std::string_view text : kMvfSuffixes) {
    const std::optional<std::uint32_t> id = lexicon.word_id(text);
    // A suffix that the lexicon lacks stays in the result with frequency 0 and so sorts behind
    // those that have been counted.
    suffixes.push_back({std::string(text), id ? static_cast<double>(lexicon.unigram(*id)) : 0.0});
  }
  std::sort(suffixes.begin(), suffixes.end(), [](const MvfSuffix& a, const MvfSuffix& b) {
    if (a.frequency != b.frequency) return a.frequency > b.frequency;
    return a.text < b.text;
  });
  // unique drops only neighbours. Equal texts get equal frequencies from the same lookup, so the
  // sort has already put them side by side.
  suffixes.erase(std::unique(suffixes.begin(), suffixes.end(),
                             [](const MvfSuffix& a, const MvfSuffix& b) { return a.text == b.text; }),
                 suffixes.end());
  return suffixes;
}

IndexStats Engine::debug_index_stats() const {
  const FlatAbbrev& abbreviations = assets_->indexes.abbrev_map;
  const FlatStrIdMap& codes = assets_->translit_prefix;
  // The values are matched by position, so their order must follow the fields of IndexStats.
  return {abbreviations.size(), abbreviations.value_count(), codes.size(), codes.value_count()};
}

}  // namespace ime::engine
