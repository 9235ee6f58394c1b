/*
 * Answers the keystroke questions for traditional Mongolian: it cuts the text before the caret
 * into context tokens, turns key codes into letters, and orders the forms of a suffix group to
 * suit the word they will follow. For the ordering, mvfSuffixForms isolates the trailing word and
 * preferredForm combines its gender, coda class and last letter into an index into the stored
 * forms. Text comes in and goes out as UTF-8 but is examined as Unicode scalars. Nothing is kept
 * between calls beyond one constant table.
 */
#include "TolvCore/Session/language_rules.h"

#include <algorithm>
#include <array>

#include "TolvCore/Base/mvf_suffix_groups.h"
#include "TolvCore/Engine/mvf_encoder.h"
#include "TolvCore/Session/unicode_scalars.h"

namespace tolv::core {

namespace {

constexpr char32_t kNnbsp = 0x202F;

bool isMongolLetter(char32_t c) { return c >= 0x1820 && c <= 0x1842; }
bool isMascVowel(char32_t c) { return c == 0x1820 || c == 0x1823 || c == 0x1824; }
bool isFemVowel(char32_t c) { return c == 0x1821 || c == 0x1825 || c == 0x1826; }
// U+1822 and U+1827 count as vowels but sit in neither gender set, so they decide the coda class
// while an earlier vowel decides the gender.
bool isAnyVowel(char32_t c) { return c >= 0x1820 && c <= 0x1827; }
bool isHardConsonant(char32_t c) {
  return c == 0x182A || c == 0x182D || c == 0x1833 || c == 0x1837 || c == 0x1830;
}

// The preferred form's index for a word classified by gender and coda.
std::size_t preferredForm(int key, const std::u32string& word) {
  char32_t coda = 0;
  for (auto it = word.rbegin(); it != word.rend(); ++it) {
    if (isMongolLetter(*it)) {
      coda = *it;
      break;
    }
  }
  // With no letter to judge by, each group has a fixed default; for groups 3 to 9 it falls among
  // the feminine forms.
  if (coda == 0) {
    switch (key) {
      case 3:
      case 6:
      case 8:
        return 3;
      case 4:
      case 5:
      case 7:
        return 2;
      case 9:
        return 1;
      default:
        return 0;
    }
  }
  const std::string wordText = toUtf8(word);
  const bool masculine = MvfRules::mvfGender(wordText) == "m";
  const bool consonant = MvfRules::mvfStemCodaClass(wordText) != "v";
  const bool hard = isHardConsonant(coda);
  // Groups 3 to 8 store the masculine pair at 0 and 1 and the other pair at 2 and 3; a word with
  // no gendered vowel takes the second pair too. In group 3, a word ending U+1820 U+182D is
  // masculine with a hard coda, giving 1 + 0 = 1; with U+1821 instead it gives 1 + 2 = 3.
  const std::size_t feminineShift = masculine ? 0 : 2;
  switch (key) {
    case 1:
      // Group 1 has five cases: 0 after a vowel, 2 or 4 after U+1828, 1 or 3 after other
      // consonants.
      if (!consonant) return 0;
      if (coda == 0x1828) return masculine ? 2 : 4;
      return masculine ? 1 : 3;
    case 2:
      return consonant ? 1 : 0;
    case 3:
    case 6:
    case 8:
      return (hard ? 1 : 0) + feminineShift;
    case 4:
    case 5:
      return (consonant ? 1 : 0) + feminineShift;
    case 7:
      // U+1828 is grouped with the vowels here, unlike in groups 4 and 5.
      return (consonant && coda != 0x1828 ? 1 : 0) + feminineShift;
    case 9:
      return masculine ? 0 : 1;
    default:
      return 0;
  }
}

}  // namespace

bool MvfRules::isWordChar(std::string_view text) const {
  // The size test comes first, so empty text never reaches text[0] and multi-byte UTF-8 is
  // refused.
  return text.size() == 1 && ((text[0] >= 'a' && text[0] <= 'z') || (text[0] >= 'A' && text[0] <= 'Z'));
}

std::vector<std::string> MvfRules::splitContext(std::string_view text) const {
  const std::string sentence = lastSegment(MvfEncoder::toUnicode(text), U"\u1803\u1805!?\n\u3002");
  std::vector<std::string> words = splitTokens(sentence, U" \t\u1802\u1804", isTokenWhitespace);
  // Three words can still yield more than four tokens once suffixes are split off, hence the
  // second cut below.
  if (words.size() > 3) words.erase(words.begin(), words.end() - 3);
  // A suffix joined by U+202F is a token of its own, joiner included.
  std::vector<std::string> tokens;
  for (const std::string& word : words) {
    const std::u32string scalars = toScalars(word);
    std::size_t start = 0;
    for (std::size_t i = 0; i <= scalars.size(); ++i) {
      // The end of the word flushes the last token. The i > 0 test stops a leading joiner from
      // being cut off; a two-letter stem with a joined suffix splits at i = 2, and the joiner
      // opens the second token.
      if (i == scalars.size() || (scalars[i] == kNnbsp && i > 0)) {
        if (i > start) tokens.push_back(toUtf8(std::u32string_view(scalars).substr(start, i - start)));
        start = i;
      }
    }
  }
  if (tokens.size() > 4) tokens.erase(tokens.begin(), tokens.end() - 4);
  return tokens;
}

bool MvfRules::isSentenceEnd(std::string_view mark) const {
  return mark == "᠃" || mark == "᠅" || mark == "!" || mark == "?" || mark == "。";
}

// Trimming spares U+202F, so a committed suffix keeps the joiner that isAppendToken looks for.
std::string MvfRules::tokenOf(std::string_view text) const {
  std::u32string scalars = toScalars(text);
  std::size_t begin = 0;
  std::size_t end = scalars.size();
  while (begin < end && isTokenWhitespace(scalars[begin])) ++begin;
  while (end > begin && isTokenWhitespace(scalars[end - 1])) --end;
  return toUtf8(std::u32string_view(scalars).substr(begin, end - begin));
}

bool MvfRules::isAppendToken(std::string_view token) const { return token.starts_with(nnbsp); }

std::string MvfRules::composingDisplay(std::string_view composing) const {
  // The word the keys spell in the engine's romanisation, which is also what
  // a raw commit writes; keys it cannot read (the capital codes) letter by letter.
  if (auto reading = MvfEncoder::fromLatin(composing)) return std::move(*reading);
  std::u32string shown = toScalars(composing);
  for (char32_t& c : shown) {
    if (const auto letter = codeToMongol().find(c); letter != codeToMongol().end()) c = letter->second;
  }
  return toUtf8(shown);
}

const std::map<char32_t, char32_t>& MvfRules::codeToMongol() {
  // Case matters: 'n' gives U+1828 and 'N' gives U+1829. Capitals without an entry, such as 'A',
  // stay as typed in composingDisplay.
  static const std::map<char32_t, char32_t> table{
      {U'C', U'\u183C'}, {U'E', U'\u1827'}, {U'H', U'\u183E'}, {U'L', U'\u1840'}, {U'N', U'\u1829'},
      {U'Q', U'\u1842'}, {U'R', U'\u183F'}, {U'a', U'\u1820'}, {U'b', U'\u182A'}, {U'c', U'\u1834'},
      {U'd', U'\u1833'}, {U'e', U'\u1821'}, {U'f', U'\u1839'}, {U'g', U'\u182D'}, {U'h', U'\u182C'},
      {U'i', U'\u1822'}, {U'j', U'\u1835'}, {U'k', U'\u183A'}, {U'l', U'\u182F'}, {U'm', U'\u182E'},
      {U'n', U'\u1828'}, {U'o', U'\u1825'}, {U'p', U'\u182B'}, {U'q', U'\u1823'}, {U'r', U'\u1837'},
      {U's', U'\u1830'}, {U't', U'\u1832'}, {U'u', U'\u1826'}, {U'v', U'\u1824'}, {U'w', U'\u1838'},
      {U'x', U'\u1831'}, {U'y', U'\u1836'}, {U'z', U'\u183D'},
  };
  return table;
}

bool MvfRules::isVariationSelector(char32_t c) { return (c >= 0x180B && c <= 0x180D) || c == 0x180F; }

bool MvfRules::isTokenWhitespace(char32_t c) { return c != kNnbsp && isWhitespaceOrNewline(c); }

bool MvfRules::needsGapBefore(char32_t c) {
  // The excluded range also covers U+180E, which is not a variation selector. U+202F lies outside
  // the block, so no gap follows a joiner.
  return c >= 0x1800 && c <= 0x18AF && !(c >= 0x180B && c <= 0x180F);
}

bool MvfRules::needsGapBefore(std::string_view text) {
  const std::u32string scalars = toScalars(text);
  for (auto it = scalars.rbegin(); it != scalars.rend(); ++it) {
    // Selectors only modify the letter before them, so that letter decides; empty text or
    // selectors alone give false.
    if (!isVariationSelector(*it)) return needsGapBefore(*it);
  }
  return false;
}

std::vector<std::string> MvfRules::mvfSuffixGroup(int index) { return MvfSuffixGroups::forms(index); }

std::string MvfRules::mvfGender(std::string_view text) {
  const std::u32string scalars = toScalars(text);
  for (auto it = scalars.rbegin(); it != scalars.rend(); ++it) {
    if (isMascVowel(*it)) return "m";
    if (isFemVowel(*it)) return "f";
  }
  return "n";
}

std::string MvfRules::mvfStemCodaClass(std::string_view text) {
  const std::u32string scalars = toScalars(text);
  for (auto it = scalars.rbegin(); it != scalars.rend(); ++it) {
    if (isMongolLetter(*it)) return isAnyVowel(*it) ? "v" : "c";
  }
  return "a";
}

std::vector<std::string> MvfRules::mvfSuffixForms(int key, std::string_view before) {
  std::vector<std::string> forms = mvfSuffixGroup(key);
  if (forms.empty()) return forms;
  const std::u32string scalars = toScalars(before);
  std::size_t start = scalars.size();
  while (start > 0) {
    const char32_t c = scalars[start - 1];
    // Stopping at the first other character keeps earlier words out of the decision. U+202F does
    // not stop the walk, so a suffix already joined to the word helps choose the next one.
    if (!(isMongolLetter(c) || (c >= 0x180B && c <= 0x180F) || c == 0x200D || c == kNnbsp)) break;
    --start;
  }
  const std::size_t preferred = preferredForm(key, scalars.substr(start));
  // An index past the end of a shorter group leaves the stored order as it is.
  if (preferred != 0 && preferred < forms.size()) {
    // Brings one form to the front and keeps the rest in order: index 2 turns A B C D into C A B
    // D.
    std::rotate(forms.begin(), forms.begin() + static_cast<std::ptrdiff_t>(preferred),
                forms.begin() + static_cast<std::ptrdiff_t>(preferred) + 1);
  }
  return forms;
}

std::optional<int> MvfRules::mvfSuffixShortcut(std::string_view text) {
  return MvfSuffixGroups::groupOfJoinedSuffix(text);
}

}  // namespace tolv::core
