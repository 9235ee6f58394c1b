/*
 * Classifies words by walking their code points and testing them against small letter sets and
 * ranges. The harmony functions choose a back and a front set by language tag and give a neutral
 * answer when there is none. The traditional Mongolian functions compare the letters where stem
 * and suffix meet, or the gender of their vowels. The Tibetan ones rebuild a syllable as stacks of
 * letters, pick its root by position, and join the roots of a word into a key. No state is kept
 * between calls.
 */
#include "data/query_norm/morphology.h"

#include <algorithm>
#include <array>
#include <vector>

#include "text/utf8.h"

namespace ime::query_norm {
namespace {

// Calls `visit` with each code point until it returns false or the text ends.
template <class Visit>
void for_each_char(std::string_view text, Visit&& visit) {
  std::size_t offset = 0;
  while (offset < text.size()) {
    if (!visit(utf8::next(text, offset))) return;
  }
}

bool contains_any(std::string_view text, std::u32string_view set) {
  bool found = false;
  for_each_char(text, [&](char32_t c) {
    found = set.find(c) != std::u32string_view::npos;
    return !found;
  });
  return found;
}

struct HarmonySets {
  std::u32string_view back;
  std::u32string_view front;
};

// Kazakh is left out on purpose of this table: conflict_sets and stem_harmony_class each treat it
// with sets of their own.
std::optional<HarmonySets> harmony_sets(std::string_view lang) {
  if (lang == "mn_cyrl")
    return HarmonySets{U"\u0430\u043E\u0443\u044F\u0451\u044B", U"\u044D\u04E9\u04AF\u0435"};
  if (lang == "mvf") return HarmonySets{U"\u1820\u1823\u1824", U"\u1821\u1825\u1826"};
  if (lang == "ug") return HarmonySets{U"\u0627\u0648\u06C7", U"\u06D5\u06D0\u06C6\u06C8"};
  return std::nullopt;
}

// Only these two letters prove the back side in a conflict. The vowels that kKazakhBackStem adds
// also spell front vowels in a word carrying U+0674, so next to a front sign they prove nothing.
constexpr std::u32string_view kKazakhBack = U"\u063A\u0642";
constexpr std::u32string_view kKazakhBackStem = U"\u063A\u0642\u0627\u0648\u0649\u06C7";
constexpr std::u32string_view kKazakhFront = U"\u0643\u0674\u06AF\u06D5";

// The letters `harmony_conflict` counts on each side.
std::optional<HarmonySets> conflict_sets(std::string_view lang) {
  if (lang == "kk_arab") return HarmonySets{kKazakhBack, kKazakhFront};
  return harmony_sets(lang);
}

char side_of(const HarmonySets& sets, char32_t c) {
  if (sets.back.find(c) != std::u32string_view::npos) return 'a';
  return sets.front.find(c) != std::u32string_view::npos ? 'b' : 'n';
}

bool is_mongolian_letter(char32_t c) { return c >= 0x1820 && c <= 0x1842; }
bool is_mongolian_vowel(char32_t c) { return c >= 0x1820 && c <= 0x1827; }
// The gendered letters are the same as the "mvf" sets above. U+1822 and U+1827 are vowels too but
// belong to neither gender.
bool is_masculine(char32_t c) { return c == 0x1820 || c == 0x1823 || c == 0x1824; }
bool is_feminine(char32_t c) { return c == 0x1821 || c == 0x1825 || c == 0x1826; }

// The last Mongolian letter of a text, if any.
std::optional<char32_t> last_mongolian_letter(std::string_view text) {
  std::optional<char32_t> last;
  for_each_char(text, [&](char32_t c) {
    if (is_mongolian_letter(c)) last = c;
    return true;
  });
  return last;
}

std::optional<char32_t> first_mongolian_letter(std::string_view text) {
  std::optional<char32_t> first;
  for_each_char(text, [&](char32_t c) {
    if (is_mongolian_letter(c)) first = c;
    return !first;
  });
  return first;
}

bool is_bo_consonant(char32_t c) { return c >= 0x0F40 && c <= 0x0F6C; }
bool is_bo_subjoined(char32_t c) { return c >= 0x0F90 && c <= 0x0FBC; }
bool is_bo_vowel_sign(char32_t c) { return c >= 0x0F71 && c <= 0x0F84; }
bool is_bo_head(char32_t c) { return c == 0x0F62 || c == 0x0F63 || c == 0x0F66; }
// Takes base letters, as Stack stores them. U+0F62 and U+0F63 are heads as well as subscripts;
// their place in the stack decides.
bool is_bo_subscript(char32_t c) { return c == 0x0F5D || c == 0x0F61 || c == 0x0F62 || c == 0x0F63; }
bool is_bo_prefix(char32_t c) {
  return c == 0x0F42 || c == 0x0F51 || c == 0x0F56 || c == 0x0F58 || c == 0x0F60;
}

// One base consonant and the letters written below it, top to bottom, each stored as its base code
// point.
struct Stack {
  char32_t consonant;
  std::vector<char32_t> subjoined;
};

// A head letter yields to the letter below it unless that one is a subscript. U+0F62 over U+0F90
// gives U+0F40, while U+0F62 over U+0FB1 stays U+0F62.
char32_t head_rule(const Stack& stack) {
  if (is_bo_head(stack.consonant) && !stack.subjoined.empty() && !is_bo_subscript(stack.subjoined.front()))
    return stack.subjoined.front();
  return stack.consonant;
}

}  // namespace

bool has_vowel_harmony(std::string_view lang) { return conflict_sets(lang).has_value(); }

char harmony_conflict_class(std::string_view lang, char32_t c) {
  const auto sets = conflict_sets(lang);
  return sets ? side_of(*sets, c) : 'n';
}

bool harmony_conflict(std::string_view lang, std::string_view word) {
  const auto sets = conflict_sets(lang);
  if (!sets) return false;
  bool back = false;
  bool front = false;
  for_each_char(word, [&](char32_t c) {
    const char side = side_of(*sets, c);
    back = back || side == 'a';
    front = front || side == 'b';
    // Stops as soon as both sides have been seen; later letters cannot undo a conflict.
    return !(back && front);
  });
  return back && front;
}

char stem_harmony_class(std::string_view lang, std::string_view stem) {
  if (stem.empty()) return 'n';
  if (lang == "kk_arab") {
    // In Kazakh a front sign anywhere outweighs all back letters, so it is tested first.
    if (contains_any(stem, kKazakhFront)) return 'b';
    return contains_any(stem, kKazakhBackStem) ? 'a' : 'n';
  }
  const auto sets = harmony_sets(lang);
  if (!sets) return 'n';
  const std::u32string chars = utf8::decode(stem);
  // Elsewhere the harmonic letter nearest the end decides: in "mn_cyrl", U+0430 followed by U+044D
  // gives 'b'.
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
    if (sets->back.find(*it) != std::u32string_view::npos) return 'a';
    if (sets->front.find(*it) != std::u32string_view::npos) return 'b';
  }
  return 'n';
}

bool ed1(std::string_view a, std::string_view b) {
  if (a == b) return false;
  const std::u32string x = utf8::decode(a);
  const std::u32string y = utf8::decode(b);
  const std::size_t m = x.size();
  const std::size_t n = y.size();
  // The larger length comes first in the subtraction, as unsigned values would wrap otherwise.
  if ((m > n ? m - n : n - m) >= 2) return false;
  if (m == n) {
    std::size_t differences = 0;
    for (std::size_t i = 0; i < m; ++i) differences += x[i] != y[i];
    return differences == 1;
  }
  const std::u32string& shorter = m < n ? x : y;
  const std::u32string& longer = m < n ? y : x;
  std::size_t i = 0;
  while (i < shorter.size() && shorter[i] == longer[i]) ++i;
  // After the common start, one character of the longer text is skipped and the rest must agree.
  // For "cat" and "cart", i stops at 2 and "t" equals "t". The lengths differ by one, so i + 1
  // never passes the end of the longer text.
  return std::u32string_view(shorter).substr(i) == std::u32string_view(longer).substr(i + 1);
}

std::optional<char32_t> bo_root_letter(std::string_view syllable) {
  std::vector<Stack> stacks;
  // An index and not a pointer, because `stacks` may reallocate as it grows.
  std::optional<std::size_t> vowel_stack;
  for_each_char(syllable, [&](char32_t c) {
    if (is_bo_consonant(c)) {
      stacks.push_back({c, {}});
    } else if (is_bo_subjoined(c)) {
      // Subjoined letters lie 0x50 above their base forms: U+0F90 becomes U+0F40. One that comes
      // before any consonant is ignored.
      if (!stacks.empty()) stacks.back().subjoined.push_back(c - 0x50);
    } else if (is_bo_vowel_sign(c)) {
      // The first vowel sign marks the stack open at that moment; later signs change nothing.
      if (!stacks.empty() && !vowel_stack) vowel_stack = stacks.size() - 1;
    }
    return true;
  });
  if (stacks.empty()) return std::nullopt;
  // The vowel's stack is the strongest evidence for the root, then the first stack with subjoined
  // letters, and only then the position among bare letters.
  if (vowel_stack) return head_rule(stacks[*vowel_stack]);
  const auto stacked =
      std::find_if(stacks.begin(), stacks.end(), [](const Stack& s) { return !s.subjoined.empty(); });
  if (stacked != stacks.end()) return head_rule(*stacked);
  // With three or more bare letters, a leading prefix letter is passed over: U+0F56 U+0F51 U+0F42
  // gives U+0F51. With two, the first letter is taken.
  if (stacks.size() >= 3 && is_bo_prefix(stacks.front().consonant)) return stacks[1].consonant;
  return stacks.front().consonant;
}

std::optional<std::string> bo_abbrev_key(std::string_view word) {
  std::vector<std::string_view> syllables;
  constexpr std::string_view kTsheg = "\u0F0B";
  std::size_t start = 0;
  while (start <= word.size()) {
    const std::size_t end = std::min(word.find(kTsheg, start), word.size());
    // Empty pieces are dropped, so leading, trailing or doubled separators do not count as
    // syllables.
    if (end > start) syllables.push_back(word.substr(start, end - start));
    start = end + kTsheg.size();
  }
  if (syllables.size() < 2) return std::nullopt;
  std::string key;
  for (const std::string_view syllable : syllables) {
    const auto root = bo_root_letter(syllable);
    // One syllable without a root voids the whole key, so a key has exactly one letter per
    // syllable.
    if (!root) return std::nullopt;
    utf8::append(key, *root);
  }
  return key;
}

char mvf_gender(std::string_view stem) {
  const std::u32string chars = utf8::decode(stem);
  // Scans from the end and passes over neutral vowels and consonants.
  for (auto it = chars.rbegin(); it != chars.rend(); ++it) {
    if (is_masculine(*it)) return 'm';
    if (is_feminine(*it)) return 'f';
  }
  return 'n';
}

bool mvf_suffix_matches_gender(std::string_view suffix, char gender) {
  if (gender == 'n') return true;
  char found = 0;
  for_each_char(suffix, [&](char32_t c) {
    if (is_masculine(c)) found = 'm';
    if (is_feminine(c)) found = 'f';
    // The first gendered vowel of the suffix decides; a suffix without one fits either gender.
    return found == 0;
  });
  return found == 0 || found == gender;
}

char mvf_stem_coda_class(std::string_view stem) {
  const auto last = last_mongolian_letter(stem);
  if (!last) return 'a';
  return is_mongolian_vowel(*last) ? 'v' : 'c';
}

bool mvf_suffix_matches_coda(std::string_view suffix, std::string_view stem) {
  const auto first = first_mongolian_letter(suffix);
  const auto last = last_mongolian_letter(stem);
  if (!first || !last) return true;
  const bool stem_vowel = is_mongolian_vowel(*last);
  // A suffix starting with a vowel needs a stem ending in a consonant, and one starting with
  // U+1836 needs a stem ending in a vowel. Other consonants follow either.
  if (is_mongolian_vowel(*first)) return !stem_vowel;
  if (*first == 0x1836) return stem_vowel;
  return true;
}

}  // namespace ime::query_norm
