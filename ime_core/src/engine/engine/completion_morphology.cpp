// Morphological completion: words built from a lexicon stem and one suffix,
// or a chain of two, by splitting the typed text itself or, for a typed
// Latin code, a stem code and a suffix code. Each stage hands only its eight
// best words to the candidate map.

#include <algorithm>
#include <cmath>
#include <unordered_map>

#include "data/query_norm/morphology.h"
#include "engine/engine/completion_p.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

// A stem is a lexicon word seen at least this often.
constexpr std::uint32_t kMinStemCount = 20;
constexpr std::size_t kHandedOver = 8;
constexpr std::size_t kMaxFirstSuffixes = 64;
constexpr double kSuffixFactor = 0.3;

bool agree(char a, char b) { return a == b || a == 'n' || b == 'n'; }
char harmony_byte(Harmony harmony) { return static_cast<char>(harmony); }

// Arabic-script letters that a suffix of an alternated stem must begin with.
bool is_arabic_vowel(char32_t c) {
  return c == 0x0627 || c == 0x0648 || c == 0x0649 || c == 0x06C6 || c == 0x06C7 || c == 0x06C8 ||
         c == 0x06D0 || c == 0x06D5;
}

// Words built in one stage, each at its best score.
class MorphMap {
 public:
  void raise(std::string word, double score) {
    double& stored = scores_.try_emplace(std::move(word), 0.0).first->second;
    if (score > stored) stored = score;
  }

  // The best words go to the candidate map as direct matches.
  void hand_over(CompletionQuery& c) const {
    std::vector<ScoredView> rows(scores_.begin(), scores_.end());
    keep_best(rows, kHandedOver);
    for (const auto& [word, score] : rows) c.candidates.raise_owned(word, score).marks |= kDirectMatch;
  }

 private:
  std::unordered_map<std::string, double> scores_;
};

struct Stem {
  // The lexicon's own text of the word.
  std::string_view text;
  std::uint32_t id;
  // The words that begin with the stem; a word built on it is one of them,
  // unless what follows the stem begins with a character from U+F000 up.
  format::IdRange words;
};

std::optional<Stem> stem_of_id(const CompletionQuery& c, std::optional<std::uint32_t> id,
                               format::IdRange words) {
  if (!id || c.assets.lexicon.unigram(*id) < kMinStemCount) return std::nullopt;
  return Stem{c.word(*id), *id, words};
}

// A stem of any text.
std::optional<Stem> as_stem(const CompletionQuery& c, std::string_view text) {
  return stem_of_id(c, c.word_id(text), {0, c.assets.lexicon.word_count()});
}

// The typed text's first `chars` characters as a stem.
std::optional<Stem> typed_stem(CompletionQuery& c, std::size_t chars) {
  return stem_of_id(c, c.heads.word(chars), c.heads.range(chars));
}

bool alternates(std::string_view lang) { return lang == "ug" || lang == "kk_arab"; }

// The most characters of the query that some lexicon word begins with; a
// stem is never longer.
std::size_t longest_word_prefix(CompletionQuery& c) {
  std::size_t chars = 0;
  while (chars < c.heads.size()) {
    const format::IdRange range = c.heads.range(chars + 1);
    if (range.start == range.end) break;
    ++chars;
  }
  return chars;
}

// Neither a lexicon word nor a block word: only such a built word is new.
bool admissible(const CompletionQuery& c, const Stem& stem, const std::string& word) {
  const bool among_stem_words =
      word.size() == stem.text.size() || static_cast<unsigned char>(word[stem.text.size()]) < 0xEF;
  const format::IdRange within =
      among_stem_words ? stem.words : format::IdRange{0, c.assets.lexicon.word_count()};
  return !c.assets.lexicon.word_id_in(word, within.start, within.end) &&
         !c.assets.side.block_words.contains(word);
}

// The larger of a built word's score and its model score.
double with_model(const CompletionQuery& c, const std::string& word, double score) {
  const std::optional<double> model = c.scoring.model_value(word);
  if (!model || std::isnan(*model)) return score;
  return std::max(score, *model);
}

// The stems a suffix turns the typed stem into, for the languages whose
// stems alternate: a final consonant that voices, and for Uyghur a last
// vowel U+0649 that stands for U+0627 or U+06D5.
std::vector<std::u32string> alternated_stems(std::string_view lang, const std::u32string& typed) {
  std::vector<std::u32string> out;
  if (typed.empty()) return out;
  const auto consonant = [&](char32_t from, char32_t to) {
    if (typed.back() != from) return false;
    std::u32string alternated = typed;
    alternated.back() = to;
    out.push_back(std::move(alternated));
    return true;
  };
  if (lang == "kk_arab") {
    consonant(0x0628, 0x067E) || consonant(0x0639, 0x0642) || consonant(0x06AF, 0x0643);
    return out;
  }
  if (lang != "ug") return out;
  consonant(0x063A, 0x0642) || consonant(0x06AF, 0x0643);
  std::vector<std::u32string> bases{typed};
  bases.insert(bases.end(), out.begin(), out.end());
  for (const std::u32string& base : bases) {
    const auto vowel = std::find_if(base.rbegin(), base.rend(), is_arabic_vowel);
    if (vowel == base.rend() || *vowel != 0x0649) continue;
    for (const char32_t replacement : {char32_t{0x0627}, char32_t{0x06D5}}) {
      std::u32string alternated = base;
      *(alternated.rbegin() + (vowel - base.rbegin())) = replacement;
      out.push_back(std::move(alternated));
    }
  }
  return out;
}

std::string text_of(const std::u32string& chars, std::size_t begin, std::size_t end) {
  return utf8::encode(std::u32string_view(chars).substr(begin, end - begin));
}

// Built words scoring below `floor` cannot reach the page and are not built.
// (What is left out this way is noted without its word: built words are
// direct matches.)
void stem_with_suffix(CompletionQuery& c, const Stem& stem, std::string_view rest, bool alternated,
                      double floor, MorphMap& built) {
  const SuffixTables& suffixes = c.assets.suffixes;
  const double base = 0.16 * c.scoring.p(stem.id);
  const double total = static_cast<double>(suffixes.suffix_total);
  // The suffixes are counted most frequent first.
  const double best =
      static_cast<double>(suffixes.suffix_entries.front().count) / total * base * kSuffixFactor;
  if (best < floor) {
    c.left_out.note(best, {}, true, std::nullopt);
    return;
  }
  const char harmony = query_norm::stem_harmony_class(c.engine.lang(), stem.text);
  // The entries whose text begins with the rest, by the text order.
  const auto& order = suffixes.entries_by_text;
  auto it = std::lower_bound(order.begin(), order.end(), rest, [&](std::uint32_t i, std::string_view text) {
    return suffixes.suffix_entries[i].text < text;
  });
  for (; it != order.end() && suffixes.suffix_entries[*it].text.starts_with(rest); ++it) {
    const SuffixEntry& suffix = suffixes.suffix_entries[*it];
    const double score = static_cast<double>(suffix.count) / total * base * kSuffixFactor;
    if (score < floor) {
      c.left_out.note(score, {}, true, std::nullopt);
      continue;
    }
    if (!agree(harmony_byte(suffix.harmony), harmony)) continue;
    if (!stem_meets(suffix.condition, stem.text)) continue;
    if (alternated) {
      std::size_t offset = 0;
      if (suffix.text.empty() || !is_arabic_vowel(utf8::next(suffix.text, offset))) continue;
    }
    std::string word(stem.text);
    word += suffix.text;
    if (!admissible(c, stem, word)) continue;
    const double best = with_model(c, word, score);
    built.raise(std::move(word), best);
  }
}

// The rest after the stem, `rest`, splits after each of its first
// characters into a chain's first suffix and the beginning of its second;
// both are views of the typed text, and only the words built are made.
void stem_with_chain(CompletionQuery& c, const Stem& stem, std::size_t stem_chars, double floor,
                     MorphMap& built) {
  const SuffixTables& suffixes = c.assets.suffixes;
  const char harmony = query_norm::stem_harmony_class(c.engine.lang(), stem.text);
  const double base = 0.16 * c.scoring.p(stem.id);
  const double total = static_cast<double>(suffixes.suffix_total);
  const std::string_view typed = c.q;
  const std::size_t rest_start = c.heads.end(stem_chars);
  for (std::size_t split = stem_chars + 1; split < c.heads.size(); ++split) {
    const std::string_view first = typed.substr(rest_start, c.heads.end(split) - rest_start);
    const auto chain = suffixes.suffix_chains.find(first);
    if (!chain) continue;
    const auto first_entry = suffixes.suffix_map.entry_of(first);
    if (!first_entry) continue;
    const SuffixEntry& first_info = suffixes.suffix_entries[*first_entry];
    if (!agree(harmony_byte(first_info.harmony), harmony)) continue;
    const std::string_view second_start = typed.substr(c.heads.end(split));
    for (std::size_t i = 0; i < chain->size(); ++i) {
      const SuffixEntry& second = suffixes.suffix_entries[(*chain)[i]];
      const double score = ((static_cast<double>(first_info.count) / total) * base * kSuffixFactor) *
                           (static_cast<double>(second.count) / total) * kSuffixFactor;
      if (score < floor) {  // the chain lists its suffixes most frequent first
        c.left_out.note(score, {}, true, std::nullopt);
        break;
      }
      if (!second.text.starts_with(second_start) || !agree(harmony_byte(second.harmony), harmony)) continue;
      std::string word;
      word.reserve(stem.text.size() + first.size() + second.text.size());
      word.append(stem.text).append(first).append(second.text);
      if (!admissible(c, stem, word)) continue;
      const double best = with_model(c, word, score);
      built.raise(std::move(word), best);
    }
  }
}

// The lexicon words typed with a Latin code that can take suffixes.
Result<std::vector<Stem>, QueryCancelled> code_stems(const CompletionQuery& c, std::string_view code) {
  IME_TRY_ASSIGN(ids,
                 Engine::translit_exact_ids_in_controlled(c.assets, code, c.assets.translit.size(), c.token));
  std::vector<Stem> stems;
  for (const std::uint32_t id : ids) {
    if (c.assets.lexicon.unigram(id) >= kMinStemCount)
      stems.push_back({c.word(id), id, {0, c.assets.lexicon.word_count()}});
  }
  return stems;
}

// The suffixes whose code is exactly `code` (the run of at most 64 entries
// from the first code not less than it) that can begin a chain, sorted and
// distinct.
std::vector<std::string> chain_starts_of_code(const SuffixTables& suffixes, std::string_view code) {
  const auto& codes = suffixes.suffix_codes;
  auto it = std::lower_bound(codes.begin(), codes.end(), code,
                             [](const auto& entry, std::string_view key) { return entry.first < key; });
  std::vector<std::string> out;
  for (std::size_t taken = 0; it != codes.end() && taken < kMaxFirstSuffixes; ++it, ++taken) {
    if (it->first != code) break;
    if (suffixes.suffix_chains.contains(it->second)) out.push_back(it->second);
  }
  std::sort(out.begin(), out.end());
  out.erase(std::unique(out.begin(), out.end()), out.end());
  return out;
}

}  // namespace

StageOutcome stage_stem_suffixes(CompletionQuery& c) {
  const SuffixTables& suffixes = c.assets.suffixes;
  if (!c.on(Engine::kRecallMorph) || suffixes.suffix_entries.empty()) return {};
  const std::size_t n = c.heads.size();
  if (n < 3) return {};
  const std::string_view typed = c.q;
  const std::string_view lang = c.engine.lang();
  MorphMap built;
  // Without personal evidence or context, a built word below the page's
  // floor changes nothing (-1: no floor).
  const double floor = page_floor(c, c.count).value_or(-1.0);
  // Only splits whose stem begins a lexicon word and whose rest fits in a
  // suffix (two for a chain) can build a word: that bounds the work by the
  // lengths of words and suffixes, not of the query.
  // (An alternated stem may be a word where the typed one begins none.)
  const std::size_t longest_stem = alternates(lang) ? n : longest_word_prefix(c);
  const std::size_t longest_rest = 2 * suffixes.longest_suffix;
  const std::size_t first_k = std::max<std::size_t>(2, n > longest_rest ? n - longest_rest : 0);
  const std::size_t last_k = std::min(n - 1, longest_stem);
  // The plain stems by length, for the chains below.
  std::vector<std::optional<Stem>> plain(n);
  for (std::size_t k = last_k; k >= first_k && k >= 2; --k) {
    if (c.stopped()) return QueryCancelled{};
    const std::string_view rest = typed.substr(c.heads.end(k));
    plain[k] = typed_stem(c, k);
    if (n - k > suffixes.longest_suffix) continue;
    if (plain[k]) stem_with_suffix(c, *plain[k], rest, false, floor, built);
    if (!alternates(lang)) continue;
    for (const std::u32string& alternated : alternated_stems(lang, utf8::decode(c.heads.head(k)))) {
      if (const auto stem = as_stem(c, utf8::encode(alternated)))
        stem_with_suffix(c, *stem, rest, true, floor, built);
    }
  }
  if (n >= 5 && !suffixes.suffix_chains.empty()) {
    for (std::size_t k = std::min(n - 2, last_k); k >= first_k && k >= 2; --k) {
      if (c.stopped()) return QueryCancelled{};
      if (plain[k]) stem_with_chain(c, *plain[k], k, floor, built);
    }
  }
  built.hand_over(c);
  return {};
}

StageOutcome stage_code_morphology(CompletionQuery& c) {
  const SuffixTables& suffixes = c.assets.suffixes;
  const std::u32string chars = utf8::decode(c.q);
  const std::size_t n = chars.size();
  if (!c.on(Engine::kRecallTranslitMorph) || suffixes.suffix_codes.empty() || n < 5) return {};
  const double total = static_cast<double>(suffixes.suffix_total);
  const std::string_view lang = c.engine.lang();
  MorphMap built;
  for (std::size_t k = n - 1; k >= 3; --k) {
    IME_TRY_ASSIGN(stems, code_stems(c, text_of(chars, 0, k)));
    if (stems.empty()) continue;
    const std::vector<std::string> endings = c.engine.suffix_code_bucket(text_of(chars, k, n));
    for (const Stem& stem : stems) {
      if (c.stopped()) return QueryCancelled{};
      const char harmony = query_norm::stem_harmony_class(lang, stem.text);
      const double base = 0.16 * c.scoring.p(stem.id);
      for (const std::string& ending : endings) {
        const auto entry = suffixes.suffix_map.entry_of(ending);
        if (!entry) continue;
        const SuffixEntry& info = suffixes.suffix_entries[*entry];
        if (!agree(harmony_byte(info.harmony), harmony)) continue;
        std::string word(stem.text);
        word += ending;
        if (!admissible(c, stem, word)) continue;
        built.raise(std::move(word), static_cast<double>(info.count) / total * base * kSuffixFactor);
      }
    }
  }
  if (n >= 7 && !suffixes.suffix_chains.empty()) {
    for (std::size_t k = n - 1; k >= 3; --k) {
      if (n - k < 2) continue;
      IME_TRY_ASSIGN(stems, code_stems(c, text_of(chars, 0, k)));
      if (stems.empty()) continue;
      for (std::size_t j = 1; j < n - k; ++j) {
        if (c.stopped()) return QueryCancelled{};
        const std::vector<std::string> firsts = chain_starts_of_code(suffixes, text_of(chars, k, k + j));
        if (firsts.empty()) continue;
        const std::vector<std::string> seconds = c.engine.suffix_code_bucket(text_of(chars, k + j, n));
        for (const Stem& stem : stems) {
          const char harmony = query_norm::stem_harmony_class(lang, stem.text);
          const double base = 0.16 * c.scoring.p(stem.id);
          for (const std::string& first : firsts) {
            const auto first_entry = suffixes.suffix_map.entry_of(first);
            if (!first_entry) continue;
            const SuffixEntry& first_info = suffixes.suffix_entries[*first_entry];
            if (!agree(harmony_byte(first_info.harmony), harmony)) continue;
            const auto chain = suffixes.suffix_chains.find(first);
            for (const std::string& second : seconds) {
              const SuffixEntry* link = nullptr;
              for (std::size_t i = 0; i < chain->size() && link == nullptr; ++i) {
                const SuffixEntry& follower = suffixes.suffix_entries[(*chain)[i]];
                if (follower.text == second) link = &follower;
              }
              if (link == nullptr || !agree(harmony_byte(link->harmony), harmony)) continue;
              std::string word(stem.text);
              word.append(first).append(second);
              if (!admissible(c, stem, word)) continue;
              const double score = ((static_cast<double>(first_info.count) / total) * base * kSuffixFactor) *
                                   (static_cast<double>(link->count) / total) * kSuffixFactor;
              built.raise(std::move(word), score);
            }
          }
        }
      }
    }
  }
  built.hand_over(c);
  return {};
}

}  // namespace ime::engine
