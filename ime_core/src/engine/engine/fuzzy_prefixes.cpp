// What the user may have meant to type: a query's misspelt and mistyped
// alternatives, for completion and correction to look words up under.

#include <algorithm>
#include <array>
#include <optional>
#include <span>
#include <utility>

#include "data/query_norm/morphology.h"
#include "engine/engine/confusion_pairs.h"
#include "engine/engine/engine.h"
#include "engine/engine/fuzzy_prefixes.h"
#include "text/ascii.h"
#include "text/utf8.h"

namespace ime::engine {
namespace {

using confusion_pairs::ConfusionPair;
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

using Edit = FuzzyVariants::Edit;
using Kind = Edit::Kind;

// The changes the rules make, in three parts.
struct Edits {
  std::vector<Edit> main;
  std::vector<Edit> omitted_vowels;
  std::vector<Edit> deletions_and_swaps;
};

Edit change(Kind kind, std::size_t at, char32_t c, double cost, bool filtered) {
  return {cost, 0, kind, static_cast<std::uint32_t>(at), c, filtered};
}
Edit replace(std::size_t i, char32_t c, double cost, bool filtered) {
  return change(Kind::kReplace, i, c, cost, filtered);
}
Edit insert(std::size_t position, char32_t c, double cost, bool filtered) {
  return change(Kind::kInsert, position, c, cost, filtered);
}

void add_substitutions(const std::u32string& q, Edits& e, std::span<const ConfusionPair> pairs,
                       const SideTables& side, bool edit) {
  for (std::size_t i = 0; i < q.size(); ++i) {
    for (const ConfusionPair& pair : pairs) {
      if (pair.from == q[i]) e.main.push_back(replace(i, pair.to, pair.cost, false));
    }
    if (!edit || side.keymap.empty()) continue;
    const auto neighbours = side.keymap.find(q[i]);
    if (neighbours == side.keymap.end()) continue;
    for (const auto& [neighbour, weight] : neighbours->second) e.main.push_back(replace(i, neighbour, weight, true));
  }
}

void add_latin_confusions(const std::u32string& q, Edits& e) {
  for (std::size_t i = 0; i < q.size(); ++i) {
    for (const ConfusionPair& pair : kMvfLatin) {
      if (pair.from == q[i]) e.main.push_back(replace(i, pair.to, pair.cost, false));
    }
  }
}

void add_hamza(const std::u32string& q, Edits& e, std::string_view lang) {
  if (lang == "kk_arab" && q.front() != kKkHamza) e.main.push_back(insert(0, kKkHamza, kHamzaCost, false));
  if (lang != "ug") return;
  if (kUgVowels.find(q.front()) != std::u32string_view::npos)
    e.main.push_back(insert(0, kUgHamza, kHamzaCost, false));
  for (std::size_t p = q.size() - 1; p >= 1; --p) {
    if (kUgVowels.find(q[p]) != std::u32string_view::npos && q[p - 1] != kUgHamza)
      e.main.push_back(insert(p, kUgHamza, kHamzaCost, false));
  }
}

// A Tibetan syllable often ends in a sa that users leave off.
void add_final_sa(const std::u32string& q, Edits& e) {
  const std::size_t n = q.size();
  for (std::size_t k = n; k >= 1; --k) {
    const bool syllable_end = k == n || q[k] == kTsheg;
    if (syllable_end && q[k - 1] != kTsheg && q[k - 1] != kTibetanSa)
      e.main.push_back(insert(k, kTibetanSa, kFinalSaCost, false));
  }
}

// A final a or e of traditional Mongolian stands after a vowel separator.
void add_vowel_separator(const std::u32string& q, Edits& e) {
  const std::size_t n = q.size();
  if ((q[n - 1] == U'\u1820' || q[n - 1] == U'\u1821') && q[n - 2] != kMongolianVowelSeparator)
    e.main.push_back(insert(n - 1, kMongolianVowelSeparator, kVowelSeparatorCost, false));
}

void add_omitted(const std::u32string& q, std::vector<Edit>& part, std::u32string_view letters) {
  const std::size_t n = q.size();
  for (std::size_t p = n; p >= 1; --p) {
    for (const char32_t letter : letters) part.push_back(insert(p, letter, insertion_cost(n, p), true));
  }
}

void add_edits(const std::u32string& q, Edits& e, bool edit) {
  const std::size_t n = q.size();
  const auto swap = [&](std::size_t i, double cost) {
    e.deletions_and_swaps.push_back(change(Kind::kSwap, i, 0, cost, true));
  };
  if (!edit) {
    if (n >= 3 && q[n - 2] != q[n - 1]) swap(n - 2, kLastSwapCost);
    return;
  }
  for (std::size_t k = n; k >= 1; --k) e.main.push_back(insert(k, q[k - 1], kDoublingCost, true));
  if (n < 3) return;
  for (std::size_t k = n; k >= 1; --k) {
    const char32_t c = q[k - 1];
    const bool repeated = (k >= 2 && q[k - 2] == c) || (k < n && q[k] == c);
    e.deletions_and_swaps.push_back(
        change(Kind::kDelete, k - 1, 0, repeated ? kRepeatDeletionCost : kDeletionCost, true));
  }
  for (std::size_t i = 0; i + 1 < n; ++i) {
    if (q[i] == q[i + 1]) continue;
    swap(i, i == n - 2 ? kLastSwapCost : kSwapCost);
  }
}

// Two changes make the same text exactly when they are the same
// replacement, insert the same letter into the same run of it, drop a
// letter of the same run or swap the same letters: each is written in the
// run's first place, its key.
void to_key(const std::u32string& q, Edit& edit) {
  switch (edit.kind) {
    case Kind::kReplace:
    case Kind::kSwap:
      edit.changed_at = edit.at;
      return;
    case Kind::kInsert: {
      std::uint32_t at = edit.at;
      while (at > 0 && q[at - 1] == edit.c) --at;
      edit.at = at;
      std::uint32_t changed = at;
      while (changed < q.size() && q[changed] == edit.c) ++changed;
      edit.changed_at = changed;
      return;
    }
    case Kind::kDelete: {
      std::uint32_t at = edit.at;
      while (at > 0 && q[at - 1] == q[edit.at]) --at;
      std::uint32_t changed = edit.at;
      while (changed + 1 < q.size() && q[changed + 1] == q[edit.at]) ++changed;
      edit.at = at;
      edit.changed_at = changed;
      return;
    }
  }
}

bool same_text(const Edit& a, const Edit& b) { return a.kind == b.kind && a.at == b.at && a.c == b.c; }
bool key_then_cost(const Edit& a, const Edit& b) {
  if (a.kind != b.kind) return a.kind < b.kind;
  if (a.at != b.at) return a.at < b.at;
  if (a.c != b.c) return a.c < b.c;
  return a.cost < b.cost;
}
// Cheapest first; equal costs in key order, so that the order is total.
bool cheaper(const Edit& a, const Edit& b) {
  if (a.cost != b.cost) return a.cost < b.cost;
  return key_then_cost(a, b);
}

bool by_cost_then_text(const FuzzyPrefix& a, const FuzzyPrefix& b) {
  if (a.cost != b.cost) return a.cost < b.cost;
  return a.text < b.text;
}

}  // namespace

double Engine::cheapest_fuzzy_cost() const {
  double cheapest =
      std::min({kHamzaCost, kFinalSaCost, kVowelSeparatorCost, kDoublingCost, kRepeatDeletionCost,
                kDeletionCost, kLastSwapCost, kSwapCost, kLatinCost, insertion_cost(1, 1)});
  for (const ConfusionPair& pair : confusion_pairs::for_language(lang()))
    cheapest = std::min(cheapest, pair.cost);
  return std::min(cheapest, assets_->side.keymap_cheapest.value_or(cheapest));
}

FuzzyVariants::FuzzyVariants(const Engine& engine, std::string_view query, bool wide)
    : lang_(engine.lang()), query_(utf8::decode(query)) {
  const std::uint32_t flags = engine.recall_flags();
  if ((flags & Engine::kRecallFuzzy) == 0 || query_.size() < 2) return;
  ends_.reserve(query_.size() + 1);
  ends_.push_back(0);
  for (const char32_t c : query_) {
    utf8::append(text_, c);
    ends_.push_back(text_.size());
  }
  const bool edit = (flags & Engine::kRecallEdit) != 0;
  // A query that already breaks vowel harmony keeps every variant.
  harmony_filter_ = edit && query_norm::has_vowel_harmony(lang_) && !query_norm::harmony_conflict(lang_, query);
  for (const char32_t c : query_) {
    const char side = query_norm::harmony_conflict_class(lang_, c);
    back_ += side == 'a';
    front_ += side == 'b';
  }
  const std::size_t n = query_.size();
  const std::span<const ConfusionPair> pairs = confusion_pairs::for_language(lang_);
  const EngineAssets& assets = engine.assets();
  const bool latin_query = n >= 3 && is_ascii_letters(query) && assets.translit.size() != 0;

  Edits e;
  add_substitutions(query_, e, pairs, assets.side, edit);
  if (lang_ == "mvf" && (flags & Engine::kRecallTranslitFuzzy) != 0 && latin_query) add_latin_confusions(query_, e);
  add_hamza(query_, e, lang_);
  if (lang_ == "bo") add_final_sa(query_, e);
  if (lang_ == "mvf") add_vowel_separator(query_, e);
  if (lang_ == "ug") add_omitted(query_, e.main, kUgOmitted);
  if (lang_ == "kk_arab") add_omitted(query_, e.main, kKkOmitted);
  if (lang_ == "mvf" && (flags & Engine::kRecallTranslitOmit) != 0 && latin_query)
    add_omitted(query_, e.omitted_vowels, kMvfOmittedLatin);
  add_edits(query_, e, edit);

  take_cheapest(e.main, wide ? kWideCut : pairs.empty() ? kPlainCut : kConfusionLanguageCut);
  take_cheapest(e.omitted_vowels, kOmittedVowelCut);
  take_cheapest(e.deletions_and_swaps, e.deletions_and_swaps.size());
}

bool FuzzyVariants::breaks_harmony(const Edit& edit) const {
  if (!edit.filtered || !harmony_filter_ || edit.kind == Kind::kSwap) return false;
  std::size_t back = back_;
  std::size_t front = front_;
  const auto count = [&](char32_t c, bool added) {
    const char side = query_norm::harmony_conflict_class(lang_, c);
    std::size_t& letters = side == 'a' ? back : front;
    if (side == 'n') return;
    if (added)
      ++letters;
    else
      --letters;
  };
  if (edit.kind != Kind::kInsert) count(query_[edit.at], false);
  if (edit.kind != Kind::kDelete) count(edit.c, true);
  return back > 0 && front > 0;
}

void FuzzyVariants::take_cheapest(std::vector<Edit>& part, std::size_t limit) {
  const std::size_t first = edits_.size();
  parts_.push_back(first);
  std::erase_if(part, [&](Edit& edit) {
    to_key(query_, edit);
    return breaks_harmony(edit) || (edit.kind == Kind::kReplace && edit.c == query_[edit.at]);
  });
  std::sort(part.begin(), part.end(), cheaper);
  // Each text once, at its lowest cost (its first place in this order), and
  // none an earlier part lists. Only the first of a long part are looked at.
  const auto listed = [&](const Edit& edit) {
    return std::any_of(edits_.begin(), edits_.end(), [&](const Edit& e) { return same_text(e, edit); });
  };
  for (std::size_t start = 0; start < part.size() && edits_.size() - first < limit;) {
    const std::size_t group = edits_.size();
    std::size_t end = start;
    for (; end < part.size() && part[end].cost == part[start].cost; ++end)
      if (!listed(part[end])) edits_.push_back(part[end]);
    start = end;
    if (edits_.size() - first <= limit) continue;
    // The cut falls among equal costs: the first texts in byte order pass.
    std::vector<std::pair<std::string, Edit>> equal;
    for (std::size_t i = group; i < edits_.size(); ++i) equal.emplace_back(text(edits_[i]), edits_[i]);
    std::sort(equal.begin(), equal.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    edits_.resize(group);
    for (std::size_t i = 0; edits_.size() - first < limit; ++i) edits_.push_back(equal[i].second);
  }
}

std::string FuzzyVariants::text(const Edit& edit) const {
  const auto bytes = [&](std::size_t from, std::size_t to) {
    return std::string_view(text_).substr(ends_[from], ends_[to] - ends_[from]);
  };
  const std::size_t at = edit.at;
  const std::size_t n = query_.size();
  std::string out;
  out.reserve(text_.size() + 4);
  switch (edit.kind) {
    case Kind::kReplace:
    case Kind::kInsert:
      out += bytes(0, at);
      utf8::append(out, edit.c);
      out += bytes(edit.kind == Kind::kReplace ? at + 1 : at, n);
      break;
    case Kind::kDelete:
      out += bytes(0, at);
      out += bytes(at + 1, n);
      break;
    case Kind::kSwap:
      out += bytes(0, at);
      out += bytes(at + 1, at + 2);
      out += bytes(at, at + 1);
      out += bytes(at + 2, n);
      break;
  }
  return out;
}

std::optional<char32_t> FuzzyVariants::char_at(const Edit& edit, std::size_t i) const {
  const std::size_t at = edit.at;
  const std::size_t n = query_.size();
  const auto typed = [&](std::size_t j) -> std::optional<char32_t> {
    if (j >= n) return std::nullopt;
    return query_[j];
  };
  switch (edit.kind) {
    case Kind::kReplace:
      return i == at ? std::optional<char32_t>(edit.c) : typed(i);
    case Kind::kInsert:
      return i < at ? typed(i) : i == at ? std::optional<char32_t>(edit.c) : typed(i - 1);
    case Kind::kDelete:
      return i < at ? typed(i) : typed(i + 1);
    case Kind::kSwap:
      return i == at ? typed(at + 1) : i == at + 1 ? typed(at) : typed(i);
  }
  return std::nullopt;
}

std::vector<FuzzyPrefix> FuzzyVariants::all() const {
  std::vector<FuzzyPrefix> out;
  out.reserve(edits_.size());
  for (std::size_t part = 0; part < parts_.size(); ++part) {
    const std::size_t begin = out.size();
    const std::size_t end = part + 1 < parts_.size() ? parts_[part + 1] : edits_.size();
    for (std::size_t i = parts_[part]; i < end; ++i) out.push_back({text(edits_[i]), edits_[i].cost});
    std::sort(out.begin() + static_cast<std::ptrdiff_t>(begin), out.end(), by_cost_then_text);
  }
  return out;
}

std::vector<FuzzyPrefix> Engine::fuzzy_prefixes_budget(std::string_view query, bool wide) const {
  return FuzzyVariants(*this, query, wide).all();
}

}  // namespace ime::engine
