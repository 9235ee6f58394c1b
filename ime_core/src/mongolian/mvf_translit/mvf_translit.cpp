/*
 * Turns a traditional Mongolian word into the Latin strings it may be typed as, and typed keys
 * back into Mongolian letters. For a word, core_letters drops the marks, the encoders run the
 * remaining letters through the tables of maps::M(), and token_codes gathers the results through
 * push_unique. phrase_codes repeats this for each word, and codes_begin_with walks the resulting
 * lists against the typed keys. latin_reading goes the other way, using its own key table instead
 * of the letter maps.
 */
#include "mongolian/mvf_translit/mvf_translit.h"

#include <algorithm>
#include <span>

#include "base/lazy_slot.h"
#include "text/utf8.h"

namespace ime::mvf_translit {
namespace {

// One row of the letter tables. The code must be a non-null, zero-terminated string, because
// table() builds a std::string from it.
struct LetterCode {
  char32_t letter;
  const char* code;
};

#include "mongolian/mvf_translit/letter_maps_data.inc"

constexpr char32_t kI = 0x1822;
constexpr char32_t kO = 0x1823;
constexpr char32_t kU = 0x1824;
constexpr char32_t kOe = 0x1825;
constexpr char32_t kUe = 0x1826;
constexpr char32_t kAng = 0x1829;
constexpr char32_t kGa = 0x182D;
constexpr char32_t kYa = 0x1836;

// The letter of each key a to z read alone; o and u (0 here) take the
// word's harmony.
constexpr char32_t kKeyLetters[26] = {
    0x1820, 0x182A, 0x1834, 0x1833, 0x1821, 0x1839, 0x182D, 0x182C, 0x1822, 0x1835, 0x183A, 0x182F, 0x182E,
    0x1828, 0,      0x182B, kO,     0x1837, 0x1830, 0x1832, 0,      kU,     0x1838, 0x1831, kYa,    0x183D,
};

struct Digraph {
  std::string_view keys;
  char32_t letter;
};
// No entry is a prefix of another, so at most one matches at any place and their order is free.
constexpr Digraph kDigraphs[] = {
    {"ng", kAng}, {"ch", 0x1834}, {"sh", 0x1831}, {"zh", 0x1841}, {"kh", 0x182C}};

bool is_vowel_key(char key) {
  return key == 'a' || key == 'e' || key == 'i' || key == 'o' || key == 'u' || key == 'q' || key == 'v';
}

// Whether o and u are front vowels: the first key of fixed harmony decides,
// and a word without one is read as back.
bool front_harmony(std::string_view keys) {
  // i, o and u decide nothing and are passed over: in "uge" the scan reaches e and returns true,
  // so the u is read as 0x1826.
  for (const char key : keys) {
    if (key == 'a' || key == 'q' || key == 'v') return false;
    if (key == 'e') return true;
  }
  return false;
}

bool is_vowel(char32_t c) { return c >= 0x1820 && c <= 0x1827; }

bool is_mark(char32_t c) { return (c >= 0x180B && c <= 0x180E) || c == 0x200C || c == 0x200D || c == 0x202F; }

LetterMap table(std::span<const LetterCode> pairs) {
  LetterMap map;
  // emplace keeps the first row of a letter; a later row for the same letter has no effect.
  for (const LetterCode& p : pairs) map.emplace(p.letter, p.code);
  return map;
}

// The pointer refers into the map, so it must not outlive it.
const std::string* code_of(const LetterMap& map, char32_t letter) {
  const auto it = map.find(letter);
  return it == map.end() ? nullptr : &it->second;
}

LazySlot<maps::Maps> M_slot;

}  // namespace

const maps::Maps& maps::M() {
  return M_slot.get([] {
    // The order must follow the fields of Maps. They all have the same type, so two swapped tables
    // would still compile.
    return Maps{table(kPlain),   table(kSecondPlain),  table(kGb),
                table(kDigraph), table(kShortDigraph), table(kLongDigraph)};
  });
}

bool is_mong_letter(char32_t c) { return c >= 0x1820 && c <= 0x1877; }

std::optional<std::u32string> core_letters(std::string_view word) {
  std::u32string letters;
  for (char32_t c : utf8::decode(word)) {
    if (is_mong_letter(c)) {
      letters.push_back(c);
    } else if (!is_mark(c)) {
      return std::nullopt;
    }
  }
  if (letters.empty()) return std::nullopt;
  return letters;
}

std::optional<std::string> encode_plain(std::u32string_view letters, const LetterMap& table) {
  std::string out;
  for (char32_t letter : letters) {
    const std::string* code = code_of(table, letter);
    // A letter without a code drops the whole spelling, so no partial code gets out.
    if (code == nullptr) return std::nullopt;
    out += *code;
  }
  return out;
}

std::optional<std::string> encode_gb(std::u32string_view letters, bool ang_always_ng) {
  const LetterMap& gb = maps::M().gb;
  std::string out;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    // ANG is handled before the lookup, so a row for it in the gb table would never be read.
    // Without ang_always_ng it gives "ng" as the last letter and "n" elsewhere.
    if (letters[i] == kAng) {
      out += ang_always_ng || i + 1 == letters.size() ? "ng" : "n";
      continue;
    }
    const std::string* code = code_of(gb, letters[i]);
    if (code == nullptr) return std::nullopt;
    out += *code;
  }
  return out;
}

std::optional<std::string> encode_natural(std::u32string_view letters, const LetterMap& base,
                                          const LetterMap& override_table, bool ang_before_ga,
                                          bool i_after_vowel) {
  std::string out;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const char32_t letter = letters[i];
    if (i_after_vowel && letter == kI && i > 0 && is_vowel(letters[i - 1])) {
      const std::string* code = code_of(base, kI);
      out += "y";
      out += code != nullptr ? *code : "i";
      continue;
    }
    if (letter == kAng && !override_table.empty()) {
      if (const std::string* code = code_of(override_table, kAng)) {
        // Before GA the "n" is enough when ang_before_ga is set, since GA adds its own code on the
        // next pass.
        const bool ga_next = i + 1 < letters.size() && letters[i + 1] == kGa;
        out += ang_before_ga && ga_next ? "n" : *code;
        continue;
      }
    }
    const std::string* code = code_of(override_table, letter);
    if (code == nullptr) code = code_of(base, letter);
    if (code == nullptr) return std::nullopt;
    out += *code;
  }
  return out;
}

void push_unique(CodeList& list, std::optional<std::string> code) {
  // A full list drops later codes silently, so the order of the calls is also their priority.
  if (!code || code->empty() || list.size() >= kMaxCodes) return;
  if (std::find(list.begin(), list.end(), *code) != list.end()) return;
  list.push_back(std::move(*code));
}

CodeList token_codes(std::string_view word) {
  CodeList codes;
  const std::optional<std::u32string> letters = core_letters(word);
  if (!letters) return codes;
  const maps::Maps& m = maps::M();
  const LetterMap none;
  // These ten calls and the two for the reduced spelling add up to kMaxCodes, 12. One more could
  // be lost when all codes differ.
  push_unique(codes, encode_plain(*letters, m.plain));
  push_unique(codes, encode_natural(*letters, m.plain, m.digraph, false, false));
  push_unique(codes, encode_natural(*letters, m.plain, m.digraph, true, false));
  push_unique(codes, encode_plain(*letters, m.second_plain));
  push_unique(codes, encode_gb(*letters, false));
  push_unique(codes, encode_gb(*letters, true));
  push_unique(codes, encode_natural(*letters, m.plain, m.long_digraph, false, false));
  push_unique(codes, encode_natural(*letters, m.plain, none, false, true));
  push_unique(codes, encode_natural(*letters, m.second_plain, none, false, true));
  push_unique(codes, encode_natural(*letters, m.second_plain, m.short_digraph, false, false));

  // Spellings that leave out the glide YA between a vowel and I.
  std::u32string reduced;
  for (std::size_t i = 0; i < letters->size(); ++i) {
    const char32_t c = (*letters)[i];
    // Both neighbours are taken from the full word, so a YA at either end stays. 0x1820 0x1836
    // 0x1822 becomes 0x1820 0x1822.
    const bool glide = c == kYa && i > 0 && is_vowel((*letters)[i - 1]) && i + 1 < letters->size() &&
                       (*letters)[i + 1] == kI;
    if (!glide) reduced.push_back(c);
  }
  if (reduced.size() != letters->size()) {
    push_unique(codes, encode_plain(reduced, m.plain));
    push_unique(codes, encode_natural(reduced, m.plain, m.digraph, false, false));
  }
  return codes;
}

std::optional<std::vector<CodeList>> phrase_codes(std::string_view phrase) {
  std::vector<CodeList> lists;
  std::size_t start = 0;
  while (start <= phrase.size()) {
    std::size_t end = phrase.find(' ', start);
    if (end == std::string_view::npos) end = phrase.size();
    // Leading, trailing and doubled spaces give an empty piece, which is skipped.
    if (end > start) {
      CodeList codes = token_codes(phrase.substr(start, end - start));
      if (codes.empty()) return std::nullopt;
      lists.push_back(std::move(codes));
    }
    start = end + 1;
  }
  if (lists.empty()) return std::nullopt;
  return lists;
}

std::optional<std::u32string> latin_reading(std::string_view keys) {
  if (keys.empty() || !std::all_of(keys.begin(), keys.end(), [](char k) { return k >= 'a' && k <= 'z'; }))
    return std::nullopt;
  const bool front = front_harmony(keys);
  std::u32string word;
  for (std::size_t i = 0; i < keys.size();) {
    const std::string_view rest = keys.substr(i);
    // ANG spelt "n" before its GA: the g is read on its own.
    if (rest.size() >= 3 && rest.starts_with("ng") && is_vowel_key(rest[2])) {
      word.push_back(kAng);
      ++i;
      continue;
    }
    const auto digraph = std::find_if(std::begin(kDigraphs), std::end(kDigraphs),
                                      [&](const Digraph& d) { return rest.starts_with(d.keys); });
    if (digraph != std::end(kDigraphs)) {
      word.push_back(digraph->letter);
      i += digraph->keys.size();
      continue;
    }
    const char key = rest.front();
    if (key == 'o') {
      word.push_back(front ? kOe : kO);
    } else if (key == 'u') {
      word.push_back(front ? kUe : kU);
    } else {
      // The check at the top limits keys to a..z, which keeps this index within 0..25.
      word.push_back(kKeyLetters[key - 'a']);
    }
    ++i;
  }
  return word;
}

bool codes_begin_with(std::string_view phrase, std::string_view keys) {
  const auto lists = phrase_codes(phrase);
  if (!lists || keys.empty()) return false;
  // The places in the keys where a word's code can end.
  std::vector<std::size_t> ends{0};
  for (const CodeList& codes : *lists) {
    std::vector<std::size_t> next;
    // Codes differ in length, so several ends are followed at once. With codes "ab" and "a", then
    // "bc", the keys "abc" give ends 2 and 1; from 1 the rest "bc" matches.
    for (const std::size_t at : ends) {
      const std::string_view rest = keys.substr(at);
      for (const std::string& code : codes) {
        // An exact match also returns here, so a stored end always leaves at least one key for the
        // next word.
        if (std::string_view(code).starts_with(rest)) return true;
        if (rest.starts_with(code) && std::find(next.begin(), next.end(), at + code.size()) == next.end())
          next.push_back(at + code.size());
      }
    }
    if (next.empty()) return false;
    ends = std::move(next);
  }
  // Every word is used up and keys are still left over.
  return false;
}

}  // namespace ime::mvf_translit
