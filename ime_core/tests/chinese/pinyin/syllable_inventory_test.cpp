// Checks the syllable inventory against the readings of the Unicode Han
// database (Debian's unicode-data), an independent list of Mandarin syllables.

#include <gtest/gtest.h>
#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "bz2_text.h"
#include "chinese/pinyin/syllable_table.h"

namespace ime::pinyin {
namespace {

constexpr const char* kUnihanReadings = "/usr/share/unicode/Unihan_Readings.txt.bz2";

// A toned reading (zhōng, lǜ) as the table spells it: tone marks dropped,
// u-umlaut written v.
std::string toneless(const std::string& reading) {
  UErrorCode status = U_ZERO_ERROR;
  const icu::Normalizer2* nfd = icu::Normalizer2::getNFDInstance(status);
  const icu::UnicodeString decomposed = nfd->normalize(icu::UnicodeString::fromUTF8(reading), status);
  EXPECT_TRUE(U_SUCCESS(status));
  std::string out;
  for (int32_t i = 0; i < decomposed.length(); ++i) {
    const char16_t c = decomposed[i];
    if (c == 0x0308 && !out.empty() && out.back() == 'u') {
      out.back() = 'v';
    } else if (c >= 0x0300 && c <= 0x036F) {
      continue;  // tone mark
    } else if (c < 0x80) {
      out.push_back(static_cast<char>(c));
    } else {
      out += "?";  // a letter outside pinyin; shows up as a difference
    }
  }
  return out;
}

// Toneless readings per Unihan field.
std::map<std::string, std::set<std::string>> unihan_syllables() {
  std::map<std::string, std::set<std::string>> by_field;
  std::istringstream lines(testing::decompress_bz2(kUnihanReadings));
  std::string line;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    std::istringstream fields(line);
    std::string code, field, value;
    if (!std::getline(fields, code, '\t') || !std::getline(fields, field, '\t') ||
        !std::getline(fields, value))
      continue;
    if (field != "kMandarin" && field != "kXHC1983") continue;
    std::istringstream words(value);
    std::string word;
    while (words >> word) {
      // kXHC1983 entries are "page.position:reading".
      const std::string reading = word.substr(word.find(':') == std::string::npos ? 0 : word.find(':') + 1);
      by_field[field].insert(toneless(reading));
    }
  }
  return by_field;
}

std::set<std::string> minus(const std::set<std::string>& a, const std::set<std::string>& b) {
  std::set<std::string> out;
  for (const auto& s : a) {
    if (!b.contains(s)) out.insert(s);
  }
  return out;
}

const std::set<std::string>& unihan(const std::string& field) {
  static const auto by_field = unihan_syllables();
  static const std::set<std::string> none;
  const auto it = by_field.find(field);
  return it == by_field.end() ? none : it->second;
}

const std::set<std::string>& inventory() {
  static const SyllableTable table;
  static const std::set<std::string> syllables(table.syllables().begin(), table.syllables().end());
  return syllables;
}

// The Xiandai Hanyu Cidian readings hold every syllable of the table; all they
// add are the vowel-less interjections (hm, hng, m, n, ng), which have no
// pinyin spelling a user types for a character.
TEST(SyllableInventory, MatchesTheXiandaiHanyuCidianReadings) {
  const auto& xhc = unihan("kXHC1983");
  ASSERT_FALSE(xhc.empty()) << "no readings in " << kUnihanReadings;
  EXPECT_EQ(minus(inventory(), xhc), std::set<std::string>{});
  EXPECT_EQ(minus(xhc, inventory()), (std::set<std::string>{"hm", "hng", "m", "n", "ng"}));
}

// kMandarin gives only the most customary reading of each character, so it
// misses colloquial syllables that are never a character's first reading:
// dei (得 děi), dia (嗲 diǎ), tei (忒 tēi), zhei (这 zhèi). It adds the
// interjections hm, m, n, the dialect coinage biang and the rare readings din
// and wong, none of which the input method offers.
TEST(SyllableInventory, DiffersFromTheMandarinReadingsOnlyAsExplained) {
  const auto& mandarin = unihan("kMandarin");
  ASSERT_FALSE(mandarin.empty()) << "no readings in " << kUnihanReadings;
  EXPECT_EQ(minus(inventory(), mandarin), (std::set<std::string>{"dei", "dia", "tei", "zhei"}));
  EXPECT_EQ(minus(mandarin, inventory()), (std::set<std::string>{"biang", "din", "hm", "m", "n", "wong"}));
}

}  // namespace
}  // namespace ime::pinyin
