// The emoji catalog the build generates, checked against the Unicode data it
// was made from.
#include <fstream>
#include <map>
#include <regex>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <QList>
#include <QString>

#include "TolvCore/Catalogs/emoji_catalog.h"
#include "TolvCore/Catalogs/emoji_data.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core::EmojiData {
namespace {

using Strings = std::vector<std::string>;

// emoji-test.txt: every fully-qualified sequence → the emoji version that
// brought it ("15.0").
std::map<std::string, std::string> fullyQualifiedEmoji() {
  // gtest's ASSERT macros need a function returning void, hence EXPECT. If the file can't be
  // opened, the map comes back empty.
  std::ifstream in(TOLV_TEST_UNICODE_EMOJI_TEST);
  EXPECT_TRUE(in) << TOLV_TEST_UNICODE_EMOJI_TEST;
  // Captures the code points and the version: "1F600 ; fully-qualified # 😀 E1.0 grinning face"
  // gives "1F600" and "1.0". Lines with another status fail at the word after the semicolon, and
  // comment lines at their leading "#".
  const std::regex line(R"(^([0-9A-F ]+?)\s*;\s*fully-qualified\s*#\s*\S+\s+E(\d+\.\d+)\s)");
  std::map<std::string, std::string> emoji;
  for (std::string text; std::getline(in, text);) {
    std::smatch match;
    if (!std::regex_search(text, match, line)) continue;
    std::u32string scalars;
    std::istringstream codes(match[1].str());
    // Each piece is one hexadecimal code point: "1F1E8 1F1F3" becomes two scalars and then the
    // single UTF-8 key 🇨🇳. Keys must be UTF-8 because they are compared byte for byte with the
    // catalog's emoji.
    for (std::string code; codes >> code;)
      scalars.push_back(static_cast<char32_t>(std::stoul(code, nullptr, 16)));
    emoji[QString::fromUcs4(scalars.data(), static_cast<qsizetype>(scalars.size())).toStdString()] = match[2];
  }
  return emoji;
}

// Looks only at the block U+4E00 to U+9FFF, which holds 心 (U+5FC3); Han characters in the
// extension blocks don't count.
bool hasHan(std::string_view text) {
  const auto scalars = QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size())).toUcs4();
  return std::ranges::any_of(scalars, [](char32_t c) { return c >= 0x4E00 && c <= 0x9FFF; });
}

// Can go byte by byte, as all bytes of a multi-byte UTF-8 character are 0x80 or above and never
// look like an ASCII letter.
bool hasLatinLetter(std::string_view text) {
  return std::ranges::any_of(text, [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); });
}

// The four tab-separated fields of each entry line of the shipped file.
std::vector<Strings> entryLines() {
  std::istringstream in(testing::buildBundleResource(kCatalogResource));
  std::vector<Strings> entries;
  for (std::string line; std::getline(in, line);) {
    // The space in "# " matters: the keycap emoji #️⃣ also begins with "#", and its entry must not
    // be skipped as a comment.
    if (line.empty() || line.starts_with("# ") || line.starts_with('@')) continue;
    Strings fields;
    std::istringstream pieces(line);
    for (std::string field; std::getline(pieces, field, '\t');) fields.push_back(field);
    // getline() yields no piece after a final tab, so an empty last field would vanish:
    // "a\tb\tc\t" splits into three. Adding it back keeps the field count exact.
    if (line.ends_with('\t')) fields.emplace_back();
    entries.push_back(fields);
  }
  return entries;
}

class ShippedEmojiCatalog : public ::testing::Test {
 protected:
  // Runs once, before the first test of the suite, so the catalog resource is in place when a test
  // first asks for it.
  static void SetUpTestSuite() { testing::installBuildBundle(); }
  // Lets every emoji through, so search results depend on the query and the limit alone.
  const Acceptance acceptAll = [](std::string_view) { return true; };
};

TEST_F(ShippedEmojiCatalog, ListsOnlyFullyQualifiedUnicodeEmojiInEveryCategory) {
  const auto unicode = fullyQualifiedEmoji();
  // Stops here when the Unicode file yielded too little, instead of failing once for every emoji
  // below.
  ASSERT_GT(unicode.size(), 3000U);
  const auto& shipped = categories();
  // Must hold before the loop, which uses the same index for both lists.
  ASSERT_EQ(shipped.size(), allCases<CategoryID>().size());
  std::size_t count = 0;
  for (std::size_t i = 0; i < shipped.size(); ++i) {
    EXPECT_EQ(shipped[i].id, allCases<CategoryID>()[i]);
    EXPECT_GT(shipped[i].emojis.size(), 20U) << rawValue(shipped[i].id);
    for (const auto& emoji : shipped[i].emojis) {
      EXPECT_TRUE(unicode.contains(emoji)) << emoji;
      ++count;
    }
  }
  // The sum over the categories must equal the catalog's own count.
  EXPECT_EQ(count, shippedCatalog().entryCount());
  EXPECT_GT(count, 1500U);
}

TEST_F(ShippedEmojiCatalog, EveryEmojiHasEnglishAndAllButTheNewestChineseKeywords) {
  const auto unicode = fullyQualifiedEmoji();
  std::size_t withoutChinese = 0;
  for (const auto& fields : entryLines()) {
    // Guards the access to fields[3] below.
    ASSERT_EQ(fields.size(), 4U);
    const auto& emoji = fields[0];
    EXPECT_TRUE(hasLatinLetter(fields[3])) << emoji;  // the English name
    if (hasHan(fields[1])) continue;
    // Only emoji newer than the CLDR annotations go without Chinese.
    EXPECT_EQ(unicode.at(emoji), "15.0") << emoji;
    ++withoutChinese;
  }
  // Bounds the exception, so that the newest emoji can't lose their Chinese keywords wholesale
  // without notice.
  EXPECT_LT(withoutChinese, 40U);
}

// The position of `emoji` in `results`, past the end when absent.
std::size_t positionOf(const Strings& results, std::string_view emoji) {
  // An absent emoji gets results.size(), which is larger than any real position. "A before B"
  // therefore also holds when B is missing, so the callers check the last emoji of a chain against
  // size() as well; the earlier ones are then present too.
  return static_cast<std::size_t>(std::ranges::find(results, emoji) - results.begin());
}

TEST_F(ShippedEmojiCatalog, SearchesInChineseAndEnglishWithRanks) {
  // "face" has at least as many matches as the panel shows, so the result fills the limit exactly.
  EXPECT_EQ(search("face", kPanelSearchLimit, acceptAll).size(), static_cast<std::size_t>(kPanelSearchLimit));
  // Keyword "heart" (red heart), before a name starting with it (heart suit),
  // before a name merely holding it (broken heart).
  const auto heart = search("heart", 2000, acceptAll);
  EXPECT_LT(positionOf(heart, "\u2764\uFE0F"), positionOf(heart, "\u2665\uFE0F"));
  EXPECT_LT(positionOf(heart, "\u2665\uFE0F"), positionOf(heart, "💔"));
  EXPECT_LT(positionOf(heart, "💔"), heart.size());
  EXPECT_LT(positionOf(heart, "\u2764\uFE0F"), 10U);
  // 心 is a keyword of the red heart and starts 心碎, the broken heart.
  const auto xin = search("心", 2000, acceptAll);
  EXPECT_LT(positionOf(xin, "\u2764\uFE0F"), positionOf(xin, "💔"));
  EXPECT_LT(positionOf(xin, "💔"), xin.size());
  // An exact name comes first.
  EXPECT_EQ(search("红心", 1, acceptAll), Strings{"\u2764\uFE0F"});
  // Capitals and a doubled space in the query must not prevent the exact match.
  EXPECT_EQ(search("Grinning  Face", 1, acceptAll), Strings{"😀"});
  EXPECT_EQ(search("china", 1, acceptAll), Strings{"🇨🇳"});
  EXPECT_EQ(search("中国", 1, acceptAll), Strings{"🇨🇳"});
}

TEST(EmojiDataFixedLists, SymbolsAndKaomojiPages) {
  const auto symbolPage = symbols();
  ASSERT_EQ(symbolPage.size(), 93U);
  EXPECT_EQ(symbolPage.front(), ",");
  // The quote and the backslash need escapes in C++ literals; a slip there would show at these
  // positions.
  EXPECT_EQ(symbolPage[7], "\"");
  EXPECT_EQ(symbolPage[24], "\\");
  EXPECT_EQ(symbolPage[32], "€");
  EXPECT_EQ(symbolPage.back(), "§");
  std::set<std::string_view> distinct(symbolPage.begin(), symbolPage.end());
  EXPECT_EQ(distinct.size(), symbolPage.size());
  for (const auto symbol : symbolPage) {
    // Counts code points after decoding, because bytes would mislead: "€" is one character but
    // three bytes.
    EXPECT_EQ(QString::fromUtf8(symbol.data(), static_cast<qsizetype>(symbol.size())).toUcs4().size(), 1)
        << symbol;
  }

  const auto page = kaomoji();
  ASSERT_EQ(page.size(), 36U);
  EXPECT_EQ(page.front(), "(^_^)");
  EXPECT_EQ(page[25], "\\(^▽^)/");
  EXPECT_EQ(page[27], "¯\\_(ツ)_/¯");
  // The bullets carry combining accents, U+0300 and U+0301; the escapes pin down their exact
  // order.
  EXPECT_EQ(page[32], "(ง\u2022\u0300_\u2022\u0301)ง");
  EXPECT_EQ(page.back(), "(?_?)");
}

}  // namespace
}  // namespace tolv::core::EmojiData
