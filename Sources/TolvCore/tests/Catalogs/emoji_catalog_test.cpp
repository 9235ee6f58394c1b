#include "TolvCore/Catalogs/emoji_catalog.h"

#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Platform/Files/folders.h"

namespace tolv::core::EmojiData {
namespace {

using Kind = CatalogError::Kind;
using Strings = std::vector<std::string>;

Catalog parsed(std::string_view text) {
  auto result = Catalog::parse(text);
  if (!result) {
    ADD_FAILURE() << "kind " << static_cast<int>(result.error().kind) << " at line " << result.error().line;
    return Catalog::parse("@smileys\nx\t\t\t\n").value();
  }
  return std::move(result).value();
}

std::optional<CatalogError> errorOf(std::string_view text) {
  const auto result = Catalog::parse(text);
  if (!result) return result.error();
  return std::nullopt;
}

const Acceptance acceptAll = [](std::string_view) { return true; };

TEST(EmojiCatalog, RefusesMalformedLinesWithTheirLineNumbers) {
  struct Case {
    const char* name;
    const char* text;
    CatalogError error;
  };
  const Case cases[] = {
      {"a number sign glued to a word is an entry", "#smileys\n@smileys\n", {Kind::invalidEntry, 1}},
      {"an entry before any header", "\n😀\ta\tb\tc\n@smileys\n", {Kind::invalidEntry, 2}},
      {"a header repeated", "@smileys\n😀\ta\tb\tc\n@smileys\n", {Kind::invalidCategory, 3}},
      {"a header with a capital", "@Smileys\n", {Kind::invalidCategory, 1}},
      {"a header naming no category", "@food\n🍔\ta\tb\tc\n@snacks\n", {Kind::invalidCategory, 3}},
      {"three fields", "@food\n🍔\ta\tb\n", {Kind::invalidEntry, 2}},
      {"five fields", "@food\n🍔\ta\tb\tc\td\n", {Kind::invalidEntry, 2}},
      {"an empty emoji", "@food\n \ta\tb\tc\n", {Kind::invalidEntry, 2}},
      {"an emoji under two categories", "@food\n🍔\ta\tb\tc\n@objects\n🍔\td\te\tf\n", {Kind::invalidEntry, 4}},
      {"a canonically equal emoji", "@symbols\n\u00C5\ta\t\t\n\nA\u030A\tb\t\t\n", {Kind::invalidEntry, 4}},
      {"headers without entries", "# comment\n@smileys\n@food\n\n", {Kind::emptyCatalog, 0}},
      {"nothing", "", {Kind::emptyCatalog, 0}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(errorOf(c.text), c.error);
  }
}

TEST(EmojiCatalog, ReadsHeadersEntriesAndCommentsInFileOrder) {
  const auto catalog = parsed(
      "# The catalog\r\n"
      "@ \tfood \r\n"
      "🍔\tburger\t\t\r\n"
      "🍕\tpizza\t\t\n"
      "\n"
      "@smileys\n"
      "😀\t\t\t\n");
  ASSERT_EQ(catalog.categories().size(), 2U);
  EXPECT_EQ(catalog.categories()[0], (Category{CategoryID::food, {"🍔", "🍕"}}));
  EXPECT_EQ(catalog.categories()[1], (Category{CategoryID::smileys, {"😀"}}));
  EXPECT_EQ(catalog.entryCount(), 3U);
  EXPECT_EQ(catalog.categories()[0].icon(), "🍔");
  EXPECT_EQ((Category{CategoryID::symbols, {}}).icon(), "\u2764\uFE0F");
  EXPECT_EQ((Category{CategoryID::activities, {}}).icon(), "\u26BD\uFE0F");
}

TEST(EmojiCatalog, NormalisesKeywords) {
  EXPECT_EQ(normalizedKeyword("  Red \t Heart\n"), "red heart");
  EXPECT_EQ(normalizedKeyword("a|b\x01"
                              "c"),
            "a b c");
  EXPECT_EQ(normalizedKeyword("\u3000ÀÉ\u3000ΣΑΣ "), "àé σασ");
  EXPECT_EQ(normalizedKeyword(" | "), "");
  EXPECT_EQ(normalizedKeyword("İ"), "i\u0307");  // the full lower-case mapping
}

TEST(EmojiCatalog, NamesAndKeywordsPerField) {
  // Field 2 yields one name smile; field 3 the same keyword but not a name.
  auto catalog = parsed("@smileys\n😀\tSmile|smile| SMILE \t\t\n😃\t\tSmile|smile| SMILE \t\n");
  EXPECT_EQ(catalog.search("smile", 10, acceptAll), (Strings{"😀", "😃"}));
  EXPECT_EQ(catalog.search("SMILE", 10, acceptAll), (Strings{"😀", "😃"}));

  // Field 4 leads with a name; later keywords of a list are no names.
  catalog = parsed("@smileys\n😀\t\tjoy\tgrin|happy\n😃\thappy\t\t\n");
  EXPECT_EQ(catalog.search("happy", 10, acceptAll), (Strings{"😃", "😀"}));
  EXPECT_EQ(catalog.search("grin", 10, acceptAll), (Strings{"😀"}));
}

TEST(EmojiCatalog, FlagNamesAlsoNameTheCountryAlone) {
  const auto catalog = parsed(
      "@flags\n"
      "🇨🇳\t旗: 中国|旗\tflag\tflag: China\n"
      "🇲🇳\t旗：蒙古\t\tflag:\n"
      "@symbols\n"
      "🔣\tsign: symbols\t\t\n");
  EXPECT_EQ(catalog.search("china", 10, acceptAll), (Strings{"🇨🇳"}));
  EXPECT_EQ(catalog.search("中国", 10, acceptAll), (Strings{"🇨🇳"}));
  EXPECT_EQ(catalog.search("蒙古", 10, acceptAll), (Strings{"🇲🇳"}));
  // Only flags get the extra name: "symbols" merely starts a keyword's tail.
  const auto symbols = catalog.search("symbols", 10, acceptAll);
  EXPECT_EQ(symbols, (Strings{"🔣"}));
  auto flagsFirst = parsed("@symbols\n🔣\tsign: symbols\t\t\n@flags\n🏁\t\tsymbols\t\n");
  EXPECT_EQ(flagsFirst.search("symbols", 10, acceptAll), (Strings{"🏁", "🔣"}));
}

TEST(EmojiCatalog, SearchRanksExactNamesThenKeywordsThenPrefixesThenContainment) {
  const auto catalog = parsed(
      "@symbols\n"
      "💔\tbroken heart\t\t\n"     // contains
      "💗\t\theartbeat\t\n"        // keyword prefix
      "💖\theart shine\t\t\n"      // name prefix
      "🫀\t\theart\t\n"         // keyword equal
      "❤\theart\t\t\n"            // name equal
      "🖤\t\theart|x\theart\n"  // name equal in field 4 after a loose equal
      "🍎\tapple\t\t\n");
  EXPECT_EQ(catalog.search("heart", 60, acceptAll), (Strings{"❤", "🖤", "🫀", "💖", "💗", "💔"}));
  EXPECT_EQ(catalog.search("  Heart ", 2, acceptAll), (Strings{"❤", "🖤"}));
  EXPECT_EQ(catalog.search("heart", 0, acceptAll), Strings{});
  EXPECT_EQ(catalog.search("heart", -1, acceptAll), Strings{});
  EXPECT_EQ(catalog.search(" \t ", 10, acceptAll), Strings{});
  EXPECT_EQ(catalog.search("pear", 10, acceptAll), Strings{});
  // Rejected emoji leave room for the next ranks.
  const Acceptance noNames = [](std::string_view e) { return e != "❤" && e != "🖤"; };
  EXPECT_EQ(catalog.search("heart", 3, noNames), (Strings{"🫀", "💖", "💗"}));
}

TEST(EmojiCatalog, SearchMatchesMultiWordKeywordsAndCanonicalForms) {
  const auto catalog = parsed("@symbols\n❤️\tred heart\t\t\n@food\n🍮\tcrème brûlée\t\t\n");
  EXPECT_EQ(catalog.search("  Red   Heart ", 10, acceptAll), (Strings{"❤️"}));
  // Decomposed accents find the precomposed keyword.
  EXPECT_EQ(catalog.search("cre\u0300me", 10, acceptAll), (Strings{"🍮"}));
}

TEST(EmojiCatalog, ReadsAFileAsUtf8) {
  const auto folder = platform::Folders::applicationSupport() / "emoji_catalog_test";
  std::filesystem::create_directories(folder);
  std::ofstream(folder / "good.tsv") << "@food\n🍔\tburger\t\t\n";
  std::ofstream(folder / "bad.tsv") << "@food\n\xff\tburger\t\t\n";
  ASSERT_TRUE(Catalog::read(folder / "good.tsv").ok());
  EXPECT_EQ(Catalog::read(folder / "bad.tsv").error().kind, Kind::unreadableFile);
  EXPECT_EQ(Catalog::read(folder / "absent.tsv").error().kind, Kind::unreadableFile);
}

}  // namespace
}  // namespace tolv::core::EmojiData
