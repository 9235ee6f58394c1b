// What the user may have meant to type: a query's misspelt and mistyped
// alternatives, for completion and correction to look words up under.

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <unordered_map>
#include <unordered_set>
#include <utility>

#include "data/query_norm/morphology.h"
#include "engine/engine/confusion_pairs.h"
#include "engine/engine/engine.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using confusion_pairs::ConfusionPair;
using Costs = std::unordered_map<std::string, double>;

// Where a variant starts before its first cost: above every real cost.
constexpr double kUnseenCost = 9.0;
constexpr double kHamzaCost = 0.3;
constexpr double kFinalSaCost = 0.4;
constexpr double kVowelSeparatorCost = 0.3;
constexpr double kDoublingCost = 0.35;
// Dropping one of two equal neighbours undoes a bounced key; dropping a lone
// letter is a real change.
constexpr double kRepeatDeletionCost = 0.35;
constexpr double kDeletionCost = 0.85;
// The last two letters are the ones most often swapped while typing on.
constexpr double kLastSwapCost = 0.6;
constexpr double kSwapCost = 0.9;

// Variants beyond these cuts cost more to look up than they find.
constexpr std::size_t kWideCut = 64;
constexpr std::size_t kConfusionLanguageCut = 32;
constexpr std::size_t kPlainCut = 8;
constexpr std::size_t kOmittedVowelCut = 64;

// Latin spellings of traditional Mongolian mix these letters up.
constexpr double kLatinCost = 0.4;
constexpr std::array<ConfusionPair, 10> kMvfLatin = {{
    {U't', U'd', kLatinCost},
    {U'd', U't', kLatinCost},
    {U'h', U'g', kLatinCost},
    {U'g', U'h', kLatinCost},
    {U'o', U'u', kLatinCost},
    {U'u', U'o', kLatinCost},
    {U'q', U'v', kLatinCost},
    {U'v', U'q', kLatinCost},
    {U'q', U'c', kLatinCost},
    {U'c', U'q', kLatinCost},
}};

// Letters users leave out, in the order they are tried.
constexpr std::u32string_view kUgOmitted = U"\u0627\u0626\u06D5\u06D0\u0649\u0648\u06C7\u06C6\u06C8";
constexpr std::u32string_view kKkOmitted = U"\u0627\u06D5\u0649\u0648\u06C7\u06C6";
constexpr std::u32string_view kMvfOmittedLatin = U"aceioquv";

// A Uyghur word never starts with a vowel letter: it is written after a
// hamza carrier, which users leave out.
constexpr std::u32string_view kUgVowels = U"\u0627\u0648\u0649\u06C6\u06C7\u06C8\u06D5\u06D0";
constexpr char32_t kUgHamza = U'\u0626';
constexpr char32_t kKkHamza = U'\u0674';
constexpr char32_t kTsheg = U'\u0F0B';
constexpr char32_t kTibetanSa = U'\u0F66';
constexpr char32_t kMongolianVowelSeparator = U'\u180E';

// Inserting a letter costs less towards the end of the query, where it is
// typed last and checked least.
double insertion_cost(std::size_t n, std::size_t position) {
  return std::min(0.45 + 0.01 * static_cast<double>(n - position), 0.59);
}

// The variants of one query: three maps from variant to its lowest cost.
class Variants {
 public:
  Variants(std::string_view lang, std::u32string query, bool harmony_filter)
      : lang_(lang), query_(std::move(query)), harmony_filter_(harmony_filter) {}

  const std::u32string& query() const { return query_; }
  std::size_t size() const { return query_.size(); }

  // Rules marked filtered give up variants that break vowel harmony.
  enum class Filter { kNone, kHarmony };

  void put(Costs& map, const std::u32string& chars, double cost, Filter filter) const {
    std::string text = utf8::encode(chars);
    if (filter == Filter::kHarmony && harmony_filter_ && query_norm::harmony_conflict(lang_, text)) return;
    double& stored = map.try_emplace(std::move(text), kUnseenCost).first->second;
    stored = std::min(stored, cost);
  }

  std::u32string replaced(std::size_t i, char32_t c) const {
    std::u32string out = query_;
    out[i] = c;
    return out;
  }
  std::u32string inserted(std::size_t position, char32_t c) const {
    std::u32string out = query_;
    out.insert(out.begin() + static_cast<std::ptrdiff_t>(position), c);
    return out;
  }
  std::u32string deleted(std::size_t i) const {
    std::u32string out = query_;
    out.erase(out.begin() + static_cast<std::ptrdiff_t>(i));
    return out;
  }
  std::u32string swapped(std::size_t i) const {
    std::u32string out = query_;
    std::swap(out[i], out[i + 1]);
    return out;
  }

  Costs main;
  Costs omitted_vowels;
  Costs deletions_and_swaps;

 private:
  std::string_view lang_;
  std::u32string query_;
  bool harmony_filter_;
};

void add_substitutions(Variants& v, std::span<const ConfusionPair> pairs, const SideTables& side, bool edit) {
  const std::u32string& q = v.query();
  for (std::size_t i = 0; i < q.size(); ++i) {
    for (const ConfusionPair& pair : pairs) {
      if (pair.from == q[i]) v.put(v.main, v.replaced(i, pair.to), pair.cost, Variants::Filter::kNone);
    }
    if (!edit || side.keymap.empty()) continue;
    const auto neighbours = side.keymap.find(q[i]);
    if (neighbours == side.keymap.end()) continue;
    for (const auto& [neighbour, weight] : neighbours->second)
      v.put(v.main, v.replaced(i, neighbour), weight, Variants::Filter::kHarmony);
  }
}

void add_latin_confusions(Variants& v) {
  const std::u32string& q = v.query();
  for (std::size_t i = 0; i < q.size(); ++i) {
    for (const ConfusionPair& pair : kMvfLatin) {
      if (pair.from == q[i]) v.put(v.main, v.replaced(i, pair.to), pair.cost, Variants::Filter::kNone);
    }
  }
}

void add_hamza(Variants& v, std::string_view lang) {
  const std::u32string& q = v.query();
  if (lang == "kk_arab" && q.front() != kKkHamza)
    v.put(v.main, v.inserted(0, kKkHamza), kHamzaCost, Variants::Filter::kNone);
  if (lang != "ug") return;
  if (kUgVowels.find(q.front()) != std::u32string_view::npos)
    v.put(v.main, v.inserted(0, kUgHamza), kHamzaCost, Variants::Filter::kNone);
  for (std::size_t p = q.size() - 1; p >= 1; --p) {
    if (kUgVowels.find(q[p]) != std::u32string_view::npos && q[p - 1] != kUgHamza)
      v.put(v.main, v.inserted(p, kUgHamza), kHamzaCost, Variants::Filter::kNone);
  }
}

// A Tibetan syllable often ends in a sa that users leave off.
void add_final_sa(Variants& v) {
  const std::u32string& q = v.query();
  const std::size_t n = q.size();
  for (std::size_t k = n; k >= 1; --k) {
    const bool syllable_end = k == n || q[k] == kTsheg;
    if (syllable_end && q[k - 1] != kTsheg && q[k - 1] != kTibetanSa)
      v.put(v.main, v.inserted(k, kTibetanSa), kFinalSaCost, Variants::Filter::kNone);
  }
}

// A final a or e of traditional Mongolian stands after a vowel separator.
void add_vowel_separator(Variants& v) {
  const std::u32string& q = v.query();
  const std::size_t n = q.size();
  if ((q[n - 1] == U'\u1820' || q[n - 1] == U'\u1821') && q[n - 2] != kMongolianVowelSeparator)
    v.put(v.main, v.inserted(n - 1, kMongolianVowelSeparator), kVowelSeparatorCost, Variants::Filter::kNone);
}

void add_omitted(Variants& v, Costs& map, std::u32string_view letters) {
  const std::size_t n = v.size();
  for (std::size_t p = n; p >= 1; --p) {
    for (const char32_t letter : letters)
      v.put(map, v.inserted(p, letter), insertion_cost(n, p), Variants::Filter::kHarmony);
  }
}

void add_edits(Variants& v, bool edit) {
  const std::u32string& q = v.query();
  const std::size_t n = q.size();
  if (!edit) {
    if (n >= 3 && q[n - 2] != q[n - 1])
      v.put(v.deletions_and_swaps, v.swapped(n - 2), kLastSwapCost, Variants::Filter::kHarmony);
    return;
  }
  for (std::size_t k = n; k >= 1; --k)
    v.put(v.main, v.inserted(k, q[k - 1]), kDoublingCost, Variants::Filter::kHarmony);
  if (n < 3) return;
  for (std::size_t k = n; k >= 1; --k) {
    const char32_t c = q[k - 1];
    const bool repeated = (k >= 2 && q[k - 2] == c) || (k < n && q[k] == c);
    v.put(v.deletions_and_swaps, v.deleted(k - 1), repeated ? kRepeatDeletionCost : kDeletionCost,
          Variants::Filter::kHarmony);
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (q[i] == q[i + 1]) continue;
    v.put(v.deletions_and_swaps, v.swapped(i), i == n - 2 ? kLastSwapCost : kSwapCost,
          Variants::Filter::kHarmony);
  }
}

// Cheapest first, equal costs in byte order of the text.
std::vector<FuzzyPrefix> sorted(const Costs& map) {
  std::vector<FuzzyPrefix> out;
  out.reserve(map.size());
  for (const auto& [text, cost] : map) out.push_back({text, cost});
  std::sort(out.begin(), out.end(), [](const FuzzyPrefix& a, const FuzzyPrefix& b) {
    if (a.cost != b.cost) return a.cost < b.cost;
    return a.text < b.text;
  });
  return out;
}

// Appends up to `limit` variants (all without a limit) not output before.
void append_new(std::vector<FuzzyPrefix>& out, std::unordered_set<std::string>& seen, const Costs& map,
                std::optional<std::size_t> limit) {
  std::size_t taken = 0;
  for (FuzzyPrefix& prefix : sorted(map)) {
    if (limit && taken == *limit) return;
    if (!seen.insert(prefix.text).second) continue;
    out.push_back(std::move(prefix));
    ++taken;
  }
}

}  // namespace

double Engine::cheapest_fuzzy_cost() const {
  double cheapest =
      std::min({kHamzaCost, kFinalSaCost, kVowelSeparatorCost, kDoublingCost, kRepeatDeletionCost,
                kDeletionCost, kLastSwapCost, kSwapCost, kLatinCost, insertion_cost(1, 1)});
  for (const ConfusionPair& pair : confusion_pairs::for_language(lang()))
    cheapest = std::min(cheapest, pair.cost);
  for (const auto& [key, substitutes] : assets_->side.keymap)
    for (const auto& [substitute, weight] : substitutes) cheapest = std::min(cheapest, weight);
  return cheapest;
}

std::vector<FuzzyPrefix> Engine::fuzzy_prefixes_budget(std::string_view query, bool wide) const {
  std::u32string chars = utf8::decode(query);
  if ((recall_flags_ & kRecallFuzzy) == 0 || chars.size() < 2) return {};
  const std::string& language = lang();
  const bool edit = (recall_flags_ & kRecallEdit) != 0;
  // A query that already breaks vowel harmony keeps every variant.
  const bool harmony_filter = edit && !query_norm::harmony_conflict(language, query);
  Variants v(language, std::move(chars), harmony_filter);
  const std::size_t n = v.size();
  const std::span<const ConfusionPair> pairs = confusion_pairs::for_language(language);
  const bool latin_query = n >= 3 && is_ascii_letters(query) && assets_->translit.size() != 0;

  add_substitutions(v, pairs, assets_->side, edit);
  if (language == "mvf" && (recall_flags_ & kRecallTranslitFuzzy) != 0 && latin_query)
    add_latin_confusions(v);
  add_hamza(v, language);
  if (language == "bo") add_final_sa(v);
  if (language == "mvf") add_vowel_separator(v);
  if (language == "ug") add_omitted(v, v.main, kUgOmitted);
  if (language == "kk_arab") add_omitted(v, v.main, kKkOmitted);
  if (language == "mvf" && (recall_flags_ & kRecallTranslitOmit) != 0 && latin_query)
    add_omitted(v, v.omitted_vowels, kMvfOmittedLatin);
  add_edits(v, edit);

  const std::string own = utf8::encode(v.query());
  v.main.erase(own);
  v.omitted_vowels.erase(own);
  v.deletions_and_swaps.erase(own);

  const std::size_t main_cut = wide ? kWideCut : pairs.empty() ? kPlainCut : kConfusionLanguageCut;
  std::vector<FuzzyPrefix> out;
  std::unordered_set<std::string> seen;
  append_new(out, seen, v.main, main_cut);
  append_new(out, seen, v.omitted_vowels, kOmittedVowelCut);
  append_new(out, seen, v.deletions_and_swaps, std::nullopt);
  return out;
}

}  // namespace ime::engine
