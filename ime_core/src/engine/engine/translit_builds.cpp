#include "engine/engine/translit_builds.h"

#include <algorithm>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "base/index_search.h"
#include "base/scoped_worker.h"
#include "engine/engine/abbrev_merge.h"
#include "engine/engine/main_indexes.h"
#include "engine/engine/phrase_tables.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using translit::CodePair;

constexpr std::size_t kPrefixChars = 4;
constexpr std::size_t kIdsPerPrefix = 40;
constexpr std::size_t kKeysPerPhrase = 16;
constexpr std::size_t kValuesPerKey = 20;

// (unigram value, word id)
using Ranked = std::pair<std::uint32_t, std::uint32_t>;
using SegmentResult = std::vector<std::pair<std::string_view, std::vector<std::uint32_t>>>;

std::uint8_t first_byte(std::string_view code) {
  return code.empty() ? 0 : static_cast<std::uint8_t>(code[0]);
}

// The first `limit` distinct ids by value descending, then id ascending. Most
// lists are long and hold few repeats, so a partial sort usually suffices.
std::vector<std::uint32_t> best_ids(std::vector<Ranked>& list, std::size_t limit) {
  const auto better = [](const Ranked& a, const Ranked& b) {
    return a.first != b.first ? a.first > b.first : a.second < b.second;
  };
  const auto take = [&](std::size_t sorted) {
    std::vector<std::uint32_t> ids;
    for (std::size_t i = 0; i < sorted && ids.size() < limit; ++i) {
      if (i == 0 || list[i].second != list[i - 1].second || list[i].first != list[i - 1].first)
        ids.push_back(list[i].second);
    }
    return ids;
  };
  const std::size_t head = std::min(list.size(), 2 * limit);
  std::partial_sort(list.begin(), list.begin() + static_cast<std::ptrdiff_t>(head), list.end(), better);
  std::vector<std::uint32_t> ids = take(head);
  if (ids.size() == limit || head == list.size()) return ids;
  std::sort(list.begin(), list.end(), better);
  return take(list.size());
}

SegmentResult prefix_segment(const format::Lexicon& lexicon, std::span<const CodePair> pairs) {
  std::unordered_map<std::string_view, std::vector<Ranked>> lists;
  for (const CodePair& pair : pairs) {
    const std::uint32_t value = lexicon.unigram(pair.word);
    std::size_t offset = 0;
    for (std::size_t k = 0; k < kPrefixChars && offset < pair.code.size(); ++k) {
      utf8::next(pair.code, offset);
      lists[pair.code.substr(0, offset)].emplace_back(value, pair.word);
    }
  }
  SegmentResult out;
  out.reserve(lists.size());
  for (auto& [prefix, list] : lists) out.emplace_back(prefix, best_ids(list, kIdsPerPrefix));
  std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
  return out;
}

FlatStrIdMap flatten(const std::vector<SegmentResult>& segments) {
  std::size_t key_bytes = 0;
  std::size_t key_count = 0;
  std::size_t id_count = 0;
  for (const SegmentResult& segment : segments) {
    key_count += segment.size();
    for (const auto& [prefix, ids] : segment) {
      key_bytes += prefix.size();
      id_count += ids.size();
    }
  }
  std::string keys;
  keys.reserve(key_bytes);
  std::vector<aux_cache::Pair> starts;
  starts.reserve(key_count);
  std::vector<std::uint32_t> values;
  values.reserve(id_count);
  for (const SegmentResult& segment : segments) {
    for (const auto& [prefix, ids] : segment) {
      starts.push_back({static_cast<std::uint32_t>(keys.size()), static_cast<std::uint32_t>(values.size())});
      keys += prefix;
      values.insert(values.end(), ids.begin(), ids.end());
    }
  }
  return FlatStrIdMap::from_sorted(std::move(keys), std::move(starts), std::move(values));
}

// Segment borders where the first code byte changes, near n * i / t.
std::vector<std::size_t> segment_borders(std::span<const CodePair> pairs, unsigned threads) {
  const std::size_t n = pairs.size();
  std::vector<std::size_t> borders{0};
  for (unsigned i = 1; i < threads; ++i) {
    const std::size_t c = n * i / threads;
    if (c < 1 || c >= n) continue;
    const std::uint8_t before = first_byte(pairs[c - 1].code);
    const std::size_t p =
        first_where_not(c, n, [&](std::size_t j) { return first_byte(pairs[j].code) == before; });
    if (p < n && p > borders.back()) borders.push_back(p);
  }
  borders.push_back(n);
  return borders;
}

// Word id -> the distinct first characters of its non-empty codes, in the
// order first seen.
using FirstLetters = std::unordered_map<std::uint32_t, std::vector<char32_t>>;

FirstLetters first_letters_of(std::span<const CodePair> pairs) {
  FirstLetters letters;
  for (const CodePair& pair : pairs) {
    if (pair.code.empty()) continue;
    std::size_t offset = 0;
    const char32_t first = utf8::next(pair.code, offset);
    auto& list = letters[pair.word];
    if (std::find(list.begin(), list.end(), first) == list.end()) list.push_back(first);
  }
  return letters;
}

FirstLetters first_letters(std::span<const CodePair> pairs, const translit::BuildWorkers& workers) {
  const unsigned threads = translit::load_threads(pairs.size(), workers.build_pairs, workers.parallelism);
  const std::size_t chunk = std::max<std::size_t>(1, (pairs.size() + threads - 1) / threads);
  std::vector<std::unique_ptr<ScopedWorker<FirstLetters>>> chunks;
  for (std::size_t start = 0; start < pairs.size(); start += chunk) {
    const auto part = pairs.subspan(start, std::min(chunk, pairs.size() - start));
    chunks.push_back(std::make_unique<ScopedWorker<FirstLetters>>([part] { return first_letters_of(part); }));
  }
  FirstLetters merged;
  for (auto& worker : chunks) {
    for (auto& [word, letters] : worker->join_or_fatal("first_codes 分片线程 panic")) {
      auto& list = merged[word];
      for (const char32_t letter : letters) {
        if (std::find(list.begin(), list.end(), letter) == list.end()) list.push_back(letter);
      }
    }
  }
  for (auto& [word, list] : merged) std::sort(list.begin(), list.end());
  return merged;
}

// The keys of one phrase: one letter per token, the last token changing
// fastest, at most kKeysPerPhrase of them.
std::vector<std::string> phrase_keys(const std::vector<const std::vector<char32_t>*>& letters) {
  std::vector<std::string> keys;
  std::vector<std::size_t> choice(letters.size(), 0);
  while (keys.size() < kKeysPerPhrase) {
    std::string key;
    for (std::size_t t = 0; t < letters.size(); ++t) utf8::append(key, (*letters[t])[choice[t]]);
    keys.push_back(std::move(key));
    std::size_t t = letters.size();
    while (t > 0 && ++choice[t - 1] == letters[t - 1]->size()) choice[--t] = 0;
    if (t == 0) break;
  }
  return keys;
}

}  // namespace

FlatStrIdMap build_translit_prefix(const format::Lexicon& lexicon, std::span<const CodePair> pairs,
                                   const translit::BuildWorkers& workers) {
  const unsigned threads = translit::load_threads(pairs.size(), workers.build_pairs, workers.parallelism);
  if (threads <= 1) return flatten({prefix_segment(lexicon, pairs)});
  const std::vector<std::size_t> borders = segment_borders(pairs, threads);
  std::vector<std::unique_ptr<ScopedWorker<SegmentResult>>> segments;
  for (std::size_t s = 0; s + 1 < borders.size(); ++s) {
    const auto part = pairs.subspan(borders[s], borders[s + 1] - borders[s]);
    segments.push_back(std::make_unique<ScopedWorker<SegmentResult>>(
        [part, &lexicon] { return prefix_segment(lexicon, part); }));
  }
  std::vector<SegmentResult> results;
  results.reserve(segments.size());
  for (auto& segment : segments) results.push_back(segment->join_or_fatal("translit 前缀分段线程 panic"));
  return flatten(results);
}

std::vector<FlatAbbrev::Entry> build_translit_abbrev(const format::Lexicon& lexicon,
                                                     std::string_view word_separator,
                                                     std::span<const CodePair> pairs,
                                                     const translit::BuildWorkers& workers) {
  if (lexicon.lang() != "mvf" || lexicon.phrase_count() == 0 || pairs.empty()) return {};
  const FirstLetters letters = first_letters(pairs, workers);

  // Every token text is looked up once; null when it is no word or the word
  // has no code.
  std::unordered_map<std::string_view, const std::vector<char32_t>*> token_letters;
  const auto letters_of = [&](std::string_view token) {
    auto [it, inserted] = token_letters.try_emplace(token, nullptr);
    if (inserted) {
      const auto id = lexicon.word_id(token);
      const auto found = id ? letters.find(*id) : letters.end();
      if (found != letters.end()) it->second = &found->second;
    }
    return it->second;
  };

  std::vector<std::string> displays;
  // key -> (position in `displays`, phrase value)
  std::unordered_map<std::string, std::vector<std::pair<std::uint32_t, std::uint32_t>>> by_key;
  const std::uint32_t phrases = std::min(lexicon.phrase_count(), kMaxIndexedPhrases);
  std::vector<const std::vector<char32_t>*> token_lists;
  for (std::uint32_t p = 0; p < phrases; ++p) {
    const std::string_view text = lexicon.phrase_tokens(p);
    if (text.find(' ') == std::string_view::npos) continue;
    token_lists.clear();
    bool usable = true;
    std::size_t start = 0;
    while (usable) {
      const std::size_t space = text.find(' ', start);
      const auto* list = letters_of(text.substr(start, space - start));
      usable = list != nullptr;
      token_lists.push_back(list);
      if (space == std::string_view::npos) break;
      start = space + 1;
    }
    if (!usable) continue;
    const auto display = static_cast<std::uint32_t>(displays.size());
    displays.push_back(phrase_display(text, word_separator));
    for (std::string& key : phrase_keys(token_lists))
      by_key[std::move(key)].emplace_back(display, lexicon.phrase_value(p));
  }

  AbbrevTextPool pool;
  std::vector<FlatAbbrev::Entry> out;
  out.reserve(by_key.size());
  for (auto& [key, values] : by_key) {
    std::stable_sort(values.begin(), values.end(), [&](const auto& a, const auto& b) {
      if (a.second != b.second) return a.second > b.second;
      return displays[a.first] < displays[b.first];
    });
    std::vector<FlatAbbrev::Value> taken;
    std::unordered_set<std::string_view> seen;
    for (const auto& [display, value] : values) {
      if (taken.size() == kValuesPerKey) break;
      if (seen.insert(displays[display]).second) taken.emplace_back(pool.get(displays[display]), value);
    }
    out.emplace_back(key, std::move(taken));
  }
  return out;
}

}  // namespace ime::engine
