#include "kazakh_arabic.h"

#include <algorithm>
#include <array>

#include "text/utf8.h"

namespace tolv::langdata {
namespace {

// U+0674, the mark of a front-vowel word.
constexpr char32_t kFrontMark = U'\u0674';
// Letters whose words are front-vowel words without the mark: ە, ك, گ.
constexpr std::array<char32_t, 3> kFrontLetters = {U'\u06D5', U'\u0643', U'\u06AF'};

struct Letter {
  char32_t cyrillic;  // lower case
  std::u32string_view arabic;
  bool front_vowel;  // spelled with the letter of its back partner
};

constexpr Letter kLetters[] = {
    {U'а', U"\u0627", false}, {U'ә', U"\u0627", true},        {U'б', U"\u0628", false},
    {U'в', U"\u06C6", false}, {U'г', U"\u06AF", false},       {U'ғ', U"\u0639", false},
    {U'д', U"\u062F", false}, {U'е', U"\u06D5", false},       {U'ё', U"\u064A\u0648", false},
    {U'ж', U"\u062C", false}, {U'з', U"\u0632", false},       {U'и', U"\u064A", false},
    {U'й', U"\u064A", false}, {U'к', U"\u0643", false},       {U'қ', U"\u0642", false},
    {U'л', U"\u0644", false}, {U'м', U"\u0645", false},       {U'н', U"\u0646", false},
    {U'ң', U"\u06AD", false}, {U'о', U"\u0648", false},       {U'ө', U"\u0648", true},
    {U'п', U"\u067E", false}, {U'р', U"\u0631", false},       {U'с', U"\u0633", false},
    {U'т', U"\u062A", false}, {U'у', U"\u06CB", false},       {U'ұ', U"\u06C7", false},
    {U'ү', U"\u06C7", true},  {U'ф', U"\u0641", false},       {U'х', U"\u062D", false},
    {U'һ', U"\u06BE", false}, {U'ц', U"\u062A\u0633", false}, {U'ч', U"\u0686", false},
    {U'ш', U"\u0634", false}, {U'щ', U"\u0634\u0634", false}, {U'ъ', U"", false},
    {U'ы', U"\u0649", false}, {U'і', U"\u0649", true},        {U'ь', U"", false},
    {U'э', U"\u06D5", false}, {U'ю', U"\u064A\u06CB", false}, {U'я', U"\u064A\u0627", false},
};

// The lower case of a Kazakh Cyrillic capital; other characters unchanged.
char32_t lower(char32_t c) {
  if (c >= U'А' && c <= U'Я') return c + 0x20;
  if (c == U'Ё' || c == U'І') return c + 0x50;
  // Ғ Қ Ң Ү Ұ Һ Ә Ө: the capital is the even code point of each pair.
  constexpr char32_t kPairs[] = {U'Ғ', U'Қ', U'Ң', U'Ү', U'Ұ', U'Һ', U'Ә', U'Ө'};
  if (std::find(std::begin(kPairs), std::end(kPairs), c) != std::end(kPairs)) return c + 1;
  return c;
}

const Letter* find_letter(char32_t c) {
  const auto it = std::find_if(std::begin(kLetters), std::end(kLetters),
                               [&](const Letter& letter) { return letter.cyrillic == c; });
  return it == std::end(kLetters) ? nullptr : &*it;
}

}  // namespace

bool is_kazakh_capital(char32_t c) { return lower(c) != c; }

std::optional<std::string> kazakh_arabic_from_cyrillic(std::string_view cyrillic) {
  std::u32string arabic;
  bool front_vowel = false;
  std::size_t offset = 0;
  while (offset < cyrillic.size()) {
    const Letter* letter = find_letter(lower(ime::utf8::next(cyrillic, offset)));
    if (letter == nullptr) return std::nullopt;
    arabic += letter->arabic;
    front_vowel |= letter->front_vowel;
  }
  if (arabic.empty()) return std::nullopt;
  const bool marked_by_letters = std::any_of(arabic.begin(), arabic.end(), [](char32_t c) {
    return std::find(kFrontLetters.begin(), kFrontLetters.end(), c) != kFrontLetters.end();
  });
  if (front_vowel && !marked_by_letters) arabic.insert(arabic.begin(), kFrontMark);
  return ime::utf8::encode(arabic);
}

}  // namespace tolv::langdata
