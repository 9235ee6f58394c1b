#include "mongolian/mvf_translit/mvf_translit.h"

#include <algorithm>
#include <span>

#include "base/lazy_slot.h"
#include "text/utf8.h"

namespace ime::mvf_translit {
namespace {

struct LetterCode {
  char32_t letter;
  const char* code;
};

#include "mongolian/mvf_translit/letter_maps_data.inc"

constexpr char32_t kI = 0x1822;
constexpr char32_t kAng = 0x1829;
constexpr char32_t kGa = 0x182D;
constexpr char32_t kYa = 0x1836;

bool is_vowel(char32_t c) { return c >= 0x1820 && c <= 0x1827; }

bool is_mark(char32_t c) { return (c >= 0x180B && c <= 0x180E) || c == 0x200C || c == 0x200D || c == 0x202F; }

LetterMap table(std::span<const LetterCode> pairs) {
  LetterMap map;
  for (const LetterCode& p : pairs) map.emplace(p.letter, p.code);
  return map;
}

const std::string* code_of(const LetterMap& map, char32_t letter) {
  const auto it = map.find(letter);
  return it == map.end() ? nullptr : &it->second;
}

LazySlot<maps::Maps> M_slot;

}  // namespace

const maps::Maps& maps::M() {
  return M_slot.get([] {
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
    if (code == nullptr) return std::nullopt;
    out += *code;
  }
  return out;
}

std::optional<std::string> encode_gb(std::u32string_view letters, bool ang_always_ng) {
  const LetterMap& gb = maps::M().gb;
  std::string out;
  for (std::size_t i = 0; i < letters.size(); ++i) {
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

}  // namespace ime::mvf_translit
