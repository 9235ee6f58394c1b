#include "uyghur_spelling.h"

#include <algorithm>

#include "text/utf8.h"

namespace tolv::langdata {
namespace {

constexpr char32_t kHamza = U'\u0626';  // ئ
// ا ە و ۇ ۆ ۈ ې ى
constexpr char32_t kVowels[] = {U'\u0627', U'\u06D5', U'\u0648', U'\u06C7',
                                U'\u06C6', U'\u06C8', U'\u06D0', U'\u0649'};
// ب پ ت ج چ خ د ر ز ژ س ش غ ف ق ك گ ڭ ل م ن ھ ۋ ي
constexpr char32_t kConsonants[] = {U'\u0628', U'\u067E', U'\u062A', U'\u062C', U'\u0686', U'\u062E',
                                    U'\u062F', U'\u0631', U'\u0632', U'\u0698', U'\u0633', U'\u0634',
                                    U'\u063A', U'\u0641', U'\u0642', U'\u0643', U'\u06AF', U'\u06AD',
                                    U'\u0644', U'\u0645', U'\u0646', U'\u06BE', U'\u06CB', U'\u064A'};

bool is_vowel(char32_t c) {
  return std::find(std::begin(kVowels), std::end(kVowels), c) != std::end(kVowels);
}
bool is_consonant(char32_t c) {
  return std::find(std::begin(kConsonants), std::end(kConsonants), c) != std::end(kConsonants);
}

}  // namespace

bool is_uyghur_spelling(std::string_view word) {
  const std::u32string letters = ime::utf8::decode(word);
  if (std::none_of(letters.begin(), letters.end(), is_vowel)) return false;
  for (std::size_t i = 0; i < letters.size(); ++i) {
    const char32_t c = letters[i];
    if (c == kHamza) {
      if (i + 1 == letters.size() || !is_vowel(letters[i + 1])) return false;
    } else if (is_vowel(c)) {
      if (i == 0 || is_vowel(letters[i - 1])) return false;
    } else if (!is_consonant(c)) {
      return false;
    }
  }
  return true;
}

}  // namespace tolv::langdata
