/*
 * Checks that normalize_query brings a query to the spelling its language expects. Two tests
 * compare it with an outside measure, Unicode's conformance data and the general lower_case
 * mapping; the rest are small tables for the rules of single languages, the conversion of legacy
 * Mongolian codes and the clean-up of suffix bodies. Because several steps run one after another,
 * many cases are chosen so that a wrong order gives a different result.
 */
#include "data/query_norm/normalize_query.h"

#include <gtest/gtest.h>

#include <sstream>

#include "bz2_text.h"
#include "mongolian/menksoft/menksoft.h"
#include "text/lower_case.h"
#include "text/utf8.h"

namespace ime::query_norm {
namespace {

constexpr const char* kNormalizationTest = "/usr/share/unicode/NormalizationTest.txt.bz2";

// Turns a field of hex code points separated by spaces into UTF-8: "0044 0307" becomes two
// characters in one string.
std::string from_hex_sequence(const std::string& field) {
  std::u32string chars;
  std::istringstream in(field);
  std::string hex;
  while (in >> hex) chars.push_back(static_cast<char32_t>(std::stoul(hex, nullptr, 16)));
  return utf8::encode(chars);
}

// Names the characters that Uyghur folding changes or drops after NFKC. For a line that contains
// one of them the conformance column is not the final answer, so the caller skips the Uyghur check
// there. Hamza U+0621 is absent because Uyghur keeps it.
bool touched_by_arabic_folding(const std::string& text) {
  for (const char32_t c : utf8::decode(text)) {
    if (c == 0x0640 || c == 0x06A9 || c == 0x06CC || c == 0x0671 || (c >= 0x064B && c <= 0x065F) ||
        c == 0x0670)
      return true;
  }
  return false;
}

// Every line of Unicode's own conformance file: a Mongolian query without
// legacy codes is brought to NFC, a Uyghur one to NFKC before its foldings.
TEST(NormalizeQuery, MatchesUnicodeNormalizationConformanceFile) {
  const std::string text = testing::decompress_bz2(kNormalizationTest);
  // Without this an absent or unreadable file would give no lines to compare; the count at the end
  // guards against a file that is mostly skipped.
  ASSERT_FALSE(text.empty()) << kNormalizationTest;
  std::istringstream lines(text);
  std::string line;
  std::size_t checked = 0;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#' || line[0] == '@') continue;
    std::vector<std::string> columns;
    std::istringstream fields(line);
    std::string field;
    // Stops after five columns, so the remark at the end of the line is not parsed as hex.
    while (columns.size() < 5 && std::getline(fields, field, ';'))
      columns.push_back(from_hex_sequence(field));
    ASSERT_EQ(columns.size(), 5u) << line;
    for (int i = 0; i < 5; ++i) {
      SCOPED_TRACE(line);
      // The columns are source, NFC, NFD, NFKC and NFKD. The first three share the NFC form in
      // column 1; the last two have already lost their compatibility characters, so their NFC form
      // is column 3. NFKC is column 3 for all five.
      EXPECT_EQ(normalize_query("mvf", columns[i]), i < 3 ? columns[1] : columns[3]);
      EXPECT_EQ(normalize_query("mn_cyrl", columns[i]), lower_case(i < 3 ? columns[1] : columns[3]));
      if (!touched_by_arabic_folding(columns[3])) {
        EXPECT_EQ(normalize_query("ug", columns[i]), columns[3]);
      }
    }
    ++checked;
  }
  EXPECT_GT(checked, 10000u);
}

// The quick way for plain ASCII and Cyrillic text gives what the Unicode
// way gives, letter by letter and for mixed text.
TEST(NormalizeQuery, CyrillicAndAsciiFoldLikeUnicodeCaseMapping) {
  std::string all;
  for (char32_t c = 0x20; c < 0x7F; ++c) utf8::append(all, c);
  for (char32_t c = 0x0400; c <= 0x04FF; ++c) {
    std::string letter;
    utf8::append(letter, c);
    all += letter;
    // The added "Ab" puts an ASCII capital next to each Cyrillic letter, so a letter that leaves
    // the quick way must still have its neighbours folded.
    EXPECT_EQ(normalize_query("mn_cyrl", letter + "Ab"), lower_case(letter + "Ab"))
        << std::hex << static_cast<std::uint32_t>(c);
  }
  EXPECT_EQ(normalize_query("mn_cyrl", all), lower_case(all));
  // Other languages keep their capitals; case folding belongs to Cyrillic Mongolian here.
  for (const char* lang : {"latin", "bo", "ug", "kk_arab", "mvf"})
    EXPECT_EQ(normalize_query(lang, "Hello, World 42"), "Hello, World 42") << lang;
}

TEST(NormalizeQuery, FoldsEachLanguageByItsRules) {
  struct Case {
    const char* name;
    const char* lang;
    std::string query;
    std::string expected;
  };
  // In "jvv" the second v follows a v in the original text, not j, so just the first becomes u.
  // For Kazakh, a precomposed front vowel is split: its plain letter stays in place and one ٴ
  // moves to the front of that word, unless kaf already marks the word as front or the mark was
  // typed. In the last row even the full-width letter and the loose accent stay, since Latin gets
  // no normalisation.
  const Case cases[] = {
      {"empty", "mn_cyrl", "", ""},
      {"pinyin jv", "zh", "jv", "ju"},
      {"pinyin xvan", "zh", "xvan", "xuan"},
      {"pinyin nv stays", "zh", "nv", "nv"},
      {"pinyin vv stays", "zh", "vv", "vv"},
      {"pinyin looks at the original text", "zh", "jvv", "juv"},
      {"cyrillic lower case after NFC", "mn_cyrl", "МОНГОЛ Ё", "монгол ё"},
      {"cyrillic composes", "mn_cyrl", "\u0435\u0308", "\u0451"},
      {"uyghur keeps hamza", "ug", "\u0621\u06A9\u06CC\u0671\u0640\u064E", "\u0621\u0643\u0649\u0627"},
      {"kazakh maps hamza", "kk_arab", "\u0621\u06A9", "\u0674\u0643"},
      {"kazakh NFKC first", "kk_arab", "\uFEE9", "\u0647"},
      // The layout's precomposed front vowels reach the spelling the lexicon writes, ٴ first.
      {"kazakh precomposed yeh", "kk_arab", "بٸلٸم", "ٴبىلىم"},
      {"kazakh precomposed waw", "kk_arab", "سٶز", "ٴسوز"},
      {"kazakh precomposed alef and u", "kk_arab", "ٵكٷ", "اكۇ"},  // kaf marks the word: no ٴ
      {"kazakh mark typed already", "kk_arab", "ءتٸل", "ٴتىل"},
      {"kazakh each word", "kk_arab", "بٸلٸم سٶز", "ٴبىلىم ٴسوز"},
      {"tibetan tsheg and marks", "bo", "\u0F40\u0F0C\u0F8E\u0F41\u0F8F", "\u0F40\u0F0B\u0F41"},
      {"mongolian unicode keeps separators", "mvf", "\u1820\u180E\u1820", "\u1820\u180E\u1820"},
      {"other language unchanged", "latin", "Ａb\u0065\u0301", "Ａb\u0065\u0301"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(normalize_query(c.lang, c.query), c.expected);
  }
}

TEST(NormalizeQuery, ConvertsMenksoftCodesBeforeNormalising) {
  const std::string legacy = "\uE26C\uE28C";
  const std::string expected = menksoft::mvf_suffix_sep_to_nnbsp(menksoft::menksoft_to_unicode(legacy));
  // If the conversion returned its input, the comparison below would also pass for a
  // normalize_query that does nothing.
  ASSERT_NE(expected, legacy);
  EXPECT_EQ(normalize_query("mvf", legacy), expected);
}

TEST(MvfNormSuffixBody, DropsSelectorsBeforeReadingTheFinalYa) {
  // The selector U+180B stands last and must go first; otherwise ya would not be seen as final and
  // would not become U+1822. In the next case ya is not final and stays.
  EXPECT_EQ(mvf_norm_suffix_body("\u1823\u1825\u1836\u180B"), "\u1824\u1826\u1822");
  EXPECT_EQ(mvf_norm_suffix_body("\u1836\u1820"), "\u1836\u1820");
  EXPECT_EQ(mvf_norm_suffix_body(""), "");
}

}  // namespace
}  // namespace ime::query_norm
