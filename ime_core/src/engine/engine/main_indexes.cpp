/*
 * Derives an engine's lookup tables from its lexicon: words and phrases by prefix, n-gram totals,
 * fallback predictions, Mongolian suffixes and selector-free texts, and Tibetan abbreviations.
 * Each builder reads the lexicon and returns its own table, so builders can run on separate
 * threads or one after another. `MainIndexes::build` chooses between the two and moves the results
 * into place. Most lists are ranked by count with a tie-break on id or text, which keeps hash map
 * order out of them.
 */
#include "engine/engine/main_indexes.h"

#include <algorithm>
#include <unordered_map>

#include "base/scoped_worker.h"
#include "data/query_norm/morphology.h"
#include "engine/engine/phrase_tables.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

// The word maps apply this cap after ranking, the phrase prefix map in order of phrase number.
constexpr std::size_t kMaxIdsPerKey = 40;
constexpr std::size_t kPredictFallbackSize = 16;
constexpr std::string_view kNnbsp = "\u202F";

using IdLists = std::unordered_map<std::string, std::vector<std::uint32_t>>;

// Byte lengths of the first 1 to 4 characters of a text.
std::vector<std::size_t> prefix_lengths(std::string_view text) {
  // "aé" gives 1 and 3, as é takes two bytes. A shorter text gives fewer lengths, an empty one
  // none.
  std::vector<std::size_t> lengths;
  std::size_t offset = 0;
  while (offset < text.size() && lengths.size() < 4) {
    utf8::next(text, offset);
    lengths.push_back(offset);
  }
  return lengths;
}

// The range stops short of U+180E, the vowel separator, which is part of the spelling and stays.
bool is_fvs(char32_t c) { return c >= 0x180B && c <= 0x180D; }

// The text with every free variation selector removed; none when it has none.
std::optional<std::string> without_fvs(std::string_view text) {
  std::string out;
  bool removed = false;
  std::size_t offset = 0;
  while (offset < text.size()) {
    const std::size_t start = offset;
    const char32_t c = utf8::next(text, offset);
    if (is_fvs(c)) {
      removed = true;
      continue;
    }
    // Copies the source bytes of the character, so what is kept matches the word byte for byte.
    out.append(text.substr(start, offset - start));
  }
  if (!removed) return std::nullopt;
  // A word made of selectors alone comes out as an empty string, which `build_fvs_idx` leaves out.
  return out;
}

std::vector<std::uint64_t> row_sums(const format::Lexicon& lexicon, const format::RowTable& table) {
  // One total per row list, at the list's own index; a list without rows keeps 0.
  std::vector<std::uint64_t> sums(table.n, 0);
  for (std::uint32_t j = 0; j < table.n; ++j)
    for (const format::Row& row : lexicon.rows_at(table, j)) sums[j] += row.value;
  return sums;
}


// Both ways of building fill this same set, so `build` unpacks them alike. `build_in_line`
// initialises it by position: the field order matters there.
struct WorkerResults {
  FlatStrIdMap prefix_idx;
  NgramSums sums;
  std::vector<aux_cache::Pair> predict_fb;
  MvfSuffixAssets suffix;
  FvsIndexes fvs;
};

// The five slow builders, each on its own scoped worker, joined in start order.
WorkerResults build_on_workers(const format::Lexicon& lexicon, const auto& on_calling_thread) {
  // The workers hold the lexicon by reference, so it has to outlive the joins below.
  ScopedWorker<FlatStrIdMap> prefix([&] { return build_prefix_idx(lexicon); });
  ScopedWorker<NgramSums> sums([&] { return build_ngram_sums(lexicon); });
  ScopedWorker<std::vector<aux_cache::Pair>> predict([&] { return build_predict_fb(lexicon); });
  ScopedWorker<MvfSuffixAssets> suffix([&] { return build_mvf_suffix_assets(lexicon); });
  ScopedWorker<FvsIndexes> fvs([&] { return build_fvs_idx(lexicon); });
  // The calling thread does its own share before it waits for the first join.
  on_calling_thread();
  WorkerResults out;
  out.prefix_idx = prefix.join_or_fatal("prefix_idx 构建线程 panic");
  out.sums = sums.join_or_fatal("ngram_sums 构建线程 panic");
  out.predict_fb = predict.join_or_fatal("predict_fb 构建线程 panic");
  out.suffix = suffix.join_or_fatal("mvf_suffix 构建线程 panic");
  out.fvs = fvs.join_or_fatal("fvs_idx 构建线程 panic");
  return out;
}

WorkerResults build_in_line(const format::Lexicon& lexicon, const auto& on_calling_thread) {
  on_calling_thread();
  return {build_prefix_idx(lexicon), build_ngram_sums(lexicon), build_predict_fb(lexicon),
          build_mvf_suffix_assets(lexicon), build_fvs_idx(lexicon)};
}

}  // namespace

MainIndexes MainIndexes::build(const format::Lexicon& lexicon, std::string_view word_separator,
                               std::size_t workers) {
  // Filled through the lambda's references, so these two are ready only once the chosen builder
  // has returned.
  PhraseIndexes phrases;
  FlatAbbrev abbrev;
  const auto on_calling_thread = [&] {
    phrases = build_phrase_idx(lexicon, word_separator);
    abbrev = build_bo_abbrev(lexicon, word_separator);
  };
  // Both branches call the same builders; the worker count changes where they run, not what they
  // make.
  WorkerResults built = workers >= kWorkers ? build_on_workers(lexicon, on_calling_thread)
                                            : build_in_line(lexicon, on_calling_thread);
  MainIndexes out;
  out.prefix_idx = std::move(built.prefix_idx);
  out.bigram_sums = U64View(std::move(built.sums.bigram));
  out.trigram_sums = U64View(std::move(built.sums.trigram));
  out.predict_fb = PairView(std::move(built.predict_fb));
  out.mvf_suffix_ids = U32View(std::move(built.suffix.suffix_ids));
  out.suffix_fallback = std::move(built.suffix.fallback);
  // `from_list` keeps the order it is given, so the pairs must arrive sorted, as `build_fvs_idx`
  // leaves them.
  out.fvs_pairs = FvsView::from_list(built.fvs.pairs);
  out.fvs_idx = std::move(built.fvs.idx);
  out.phrase_head_idx = std::move(phrases.head_idx);
  out.phrase_idx = std::move(phrases.idx);
  out.abbrev_map = std::move(abbrev);
  return out;
}

FlatStrIdMap build_prefix_idx(const format::Lexicon& lexicon) {
  // A word is listed under each of its first one to four characters: "hello" under "h", "he",
  // "hel" and "hell".
  IdLists lists;
  for (std::uint32_t i = 0; i < lexicon.word_count(); ++i) {
    const std::string_view word = lexicon.word(i);
    for (const std::size_t length : prefix_lengths(word))
      lists[std::string(word.substr(0, length))].push_back(i);
  }
  for (auto& [key, ids] : lists) {
    // Highest count first, then lowest id: ids 3, 7 and 9 with counts 5, 5 and 8 become 9, 3, 7.
    // Sorting has to come before the cut, or frequent words with high ids would be lost.
    std::stable_sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::uint32_t va = lexicon.unigram(a);
      const std::uint32_t vb = lexicon.unigram(b);
      return va != vb ? va > vb : a < b;
    });
    if (ids.size() > kMaxIdsPerKey) ids.resize(kMaxIdsPerKey);
  }
  return FlatStrIdMap::from_hash(lists);
}

NgramSums build_ngram_sums(const format::Lexicon& lexicon) {
  return {row_sums(lexicon, lexicon.bigram_table()), row_sums(lexicon, lexicon.trigram_table())};
}

std::vector<aux_cache::Pair> build_predict_fb(const format::Lexicon& lexicon) {
  // These pairs hold (word id, count), not a key start. Words that begin with the narrow no-break
  // space are suffixes and cannot stand alone as predictions.
  std::vector<aux_cache::Pair> words;
  for (std::uint32_t i = 0; i < lexicon.word_count(); ++i)
    if (!lexicon.word(i).starts_with(kNnbsp)) words.push_back({i, lexicon.unigram(i)});
  // Keeps the middle iterator of the partial sort within the list when there are fewer words than
  // the limit.
  const std::size_t kept = std::min(words.size(), kPredictFallbackSize);
  std::partial_sort(words.begin(), words.begin() + static_cast<std::ptrdiff_t>(kept), words.end(),
                    [&](const aux_cache::Pair& a, const aux_cache::Pair& b) {
                      if (a.second != b.second) return a.second > b.second;
                      return lexicon.word(a.first) < lexicon.word(b.first);
                    });
  words.resize(kept);
  return words;
}

MvfSuffixAssets build_mvf_suffix_assets(const format::Lexicon& lexicon) {
  MvfSuffixAssets out;
  if (lexicon.lang() == "mvf") {
    for (std::uint32_t i = 0; i < lexicon.word_count(); ++i)
      if (lexicon.word(i).starts_with(kNnbsp)) out.suffix_ids.push_back(i);
  }
  // Other languages pass an empty list here and get an empty table.
  out.fallback = build_suffix_fallback(lexicon, out.suffix_ids);
  return out;
}

SuffixFallback build_suffix_fallback(const format::Lexicon& lexicon,
                                     std::span<const std::uint32_t> suffix_ids) {
  struct Candidate {
    // Views into the lexicon; the text is copied only when the final entries are made.
    std::string_view text;
    std::uint32_t value;
  };
  SuffixFallback table;
  for (const char gender : {'m', 'f', 'n'}) {
    std::vector<Candidate> gender_list;
    for (const std::uint32_t id : suffix_ids) {
      const std::string_view text = lexicon.word(id);
      if (query_norm::mvf_suffix_matches_gender(text, gender))
        gender_list.push_back({text, lexicon.unigram(id)});
    }
    // A gender without suffixes gets no key at all, so a lookup in the table can miss.
    if (gender_list.empty()) continue;
    // Each coda is tested with one sample stem, a vowel letter for 'v' and a consonant for 'c'.
    // For 'a' the test is skipped and the stem unused.
    for (const auto& [coda, stem] :
         {std::pair{'v', "\u1820"}, std::pair{'c', "\u182A"}, std::pair{'a', ""}}) {
      std::vector<Candidate> coda_list;
      for (const Candidate& c : gender_list)
        if (coda == 'a' || query_norm::mvf_suffix_matches_coda(c.text, stem)) coda_list.push_back(c);
      // Falls back to the whole gender list, so a gender that has suffixes gets an entry for all
      // three codas.
      if (coda_list.empty()) coda_list = gender_list;
      std::uint64_t sum = 0;
      for (const Candidate& c : coda_list) sum += c.value;
      // Counts 3 and 1 become shares 0.75 and 0.25. When all counts are 0, dividing by 1 gives
      // shares of 0 rather than 0 / 0, and the text alone decides the order.
      const double total = sum == 0 ? 1.0 : static_cast<double>(sum);
      std::vector<std::pair<std::string, double>> entries;
      for (const Candidate& c : coda_list) entries.emplace_back(c.text, static_cast<double>(c.value) / total);
      std::stable_sort(entries.begin(), entries.end(), [](const auto& a, const auto& b) {
        return a.second != b.second ? a.second > b.second : a.first < b.first;
      });
      table[suffix_fallback_key(gender, coda)] = std::move(entries);
    }
  }
  return table;
}

FvsIndexes build_fvs_idx(const format::Lexicon& lexicon) {
  FvsIndexes out;
  if (lexicon.lang() != "mvf") return out;
  for (std::uint32_t i = 0; i < lexicon.word_count(); ++i) {
    auto stripped = without_fvs(lexicon.word(i));
    if (stripped && !stripped->empty()) out.pairs.emplace_back(std::move(*stripped), i);
  }
  if (out.pairs.empty()) return out;
  // Words that differ only in their selectors share a text and end up side by side, ordered by
  // their full spelling.
  std::stable_sort(out.pairs.begin(), out.pairs.end(), [&](const auto& a, const auto& b) {
    return a.first != b.first ? a.first < b.first : lexicon.word(a.second) < lexicon.word(b.second);
  });
  // Keys come from the stripped text, while the ids still name the words with their selectors.
  IdLists lists;
  for (const auto& [text, id] : out.pairs)
    for (const std::size_t length : prefix_lengths(text)) lists[text.substr(0, length)].push_back(id);
  for (auto& [key, ids] : lists) {
    // Equal counts go by spelling here, not by id as in `build_prefix_idx`.
    std::stable_sort(ids.begin(), ids.end(), [&](std::uint32_t a, std::uint32_t b) {
      const std::uint32_t va = lexicon.unigram(a);
      const std::uint32_t vb = lexicon.unigram(b);
      return va != vb ? va > vb : lexicon.word(a) < lexicon.word(b);
    });
    if (ids.size() > kMaxIdsPerKey) ids.resize(kMaxIdsPerKey);
  }
  out.idx = FlatStrIdMap::from_hash(lists);
  return out;
}

PhraseIndexes build_phrase_idx(const format::Lexicon& lexicon, std::string_view word_separator) {
  IdLists heads;
  IdLists prefixes;
  const std::uint32_t phrases = std::min(lexicon.phrase_count(), kMaxIndexedPhrases);
  for (std::uint32_t p = 0; p < phrases; ++p) {
    const std::string_view text = lexicon.phrase_tokens(p);
    const std::size_t space = text.find(' ');
    // A phrase of a single token has no head to continue from and enters neither map.
    if (space == std::string_view::npos) continue;
    // Head lists are not capped: every indexed phrase that starts with this token is listed.
    heads[std::string(text.substr(0, space))].push_back(p);
    const std::string joined = phrase_display(text, word_separator);
    for (const std::size_t length : prefix_lengths(joined)) {
      auto& ids = prefixes[joined.substr(0, length)];
      // Phrases are visited in ascending number, so a full list holds the lowest numbered ones,
      // whatever their values.
      if (ids.size() < kMaxIdsPerKey) ids.push_back(p);
    }
  }
  return {FlatStrIdMap::from_hash(heads), FlatStrIdMap::from_hash(prefixes)};
}

FlatAbbrev build_bo_abbrev(const format::Lexicon& lexicon, std::string_view word_separator) {
  if (lexicon.lang() != "bo") return {};
  constexpr std::size_t kMaxValuesPerKey = 20;
  struct Record {
    // An index rather than a pointer, because `candidates` reallocates as it grows.
    std::size_t candidate;
    std::uint32_t value;
  };
  std::vector<std::string> candidates;
  std::unordered_map<std::string, std::vector<Record>> by_key;
  const auto add = [&](std::string text, std::uint32_t value) {
    const auto key = query_norm::bo_abbrev_key(text);
    if (!key) return;
    // The size before the push is the index the text is about to get, so the record goes first.
    by_key[*key].push_back({candidates.size(), value});
    candidates.push_back(std::move(text));
  };
  for (std::uint32_t i = 0; i < lexicon.word_count(); ++i) {
    const std::string_view word = lexicon.word(i);
    if (word.find("\u0F0B") != std::string_view::npos) add(std::string(word), lexicon.unigram(i));
  }
  const std::uint32_t phrases = std::min(lexicon.phrase_count(), kMaxIndexedPhrases);
  for (std::uint32_t p = 0; p < phrases; ++p) {
    const std::string_view text = lexicon.phrase_tokens(p);
    if (text.find(' ') != std::string_view::npos)
      add(phrase_display(text, word_separator), lexicon.phrase_value(p));
  }

  std::vector<std::string_view> keys;
  keys.reserve(by_key.size());
  for (const auto& [key, records] : by_key) keys.push_back(key);
  // `from_sorted` is handed the entries in this order, which the hash map could not supply.
  std::sort(keys.begin(), keys.end());

  // Keyed by views into `candidates`, which must not grow from here on.
  std::unordered_map<std::string_view, std::shared_ptr<const std::string>> stored;
  std::vector<FlatAbbrev::Entry> entries;
  entries.reserve(keys.size());
  for (const std::string_view key : keys) {
    auto& records = by_key.find(std::string(key))->second;
    // Puts the highest value of a repeated text first, which the duplicate check below relies on.
    std::stable_sort(records.begin(), records.end(), [&](const Record& a, const Record& b) {
      return a.value != b.value ? a.value > b.value : candidates[a.candidate] < candidates[b.candidate];
    });
    std::vector<FlatAbbrev::Value> values;
    for (const Record& r : records) {
      // Counts distinct texts, not records: "x" 9, "x" 7 and "y" 5 give "x" 9 and "y" 5, using two
      // places.
      if (values.size() == kMaxValuesPerKey) break;
      const std::string& text = candidates[r.candidate];
      const bool taken =
          std::any_of(values.begin(), values.end(), [&](const auto& v) { return *v.first == text; });
      if (taken) continue;
      auto [it, inserted] = stored.try_emplace(text);
      if (inserted) it->second = std::make_shared<const std::string>(text);
      values.emplace_back(it->second, r.value);
    }
    entries.emplace_back(std::string(key), std::move(values));
  }
  return FlatAbbrev::from_sorted(entries);
}

}  // namespace ime::engine
