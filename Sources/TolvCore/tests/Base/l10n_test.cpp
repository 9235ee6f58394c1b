/*
 * Checks the interface texts: lookup by key in the current language, filling of placeholders, and
 * the choice of the interface language from the system's tags and the installed edition. The
 * current language and the edition are state shared by the whole process, so a test installs the
 * edition first, then applies a language, then looks texts up. Expectations cover both single rows
 * and rules that hold over the whole table.
 */
#include "TolvCore/Base/l10n.h"

#include <set>
#include <string>

#include <gtest/gtest.h>

#include "TolvCore/Base/language.h"
#include "TolvCore/Base/localization_table.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

// Each test starts from the full edition, whatever the one before it installed, and leaves Chinese
// as the current language, because later tests may compare with Chinese names without applying a
// language themselves.
class L10nTest : public ::testing::Test {
 protected:
  void SetUp() override { testing::installEdition("full"); }
  void TearDown() override { L10n::apply(UiLanguage::zh); }
};

TEST_F(L10nTest, LooksUpTheCurrentLanguageWithFallbacks) {
  struct Case {
    UiLanguage language;
    const char* expected;
  };
  const Case cases[] = {{UiLanguage::zh, "通用"}, {UiLanguage::en, "General"}, {UiLanguage::ug, "ئادەتتىكى"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.expected);
    L10n::apply(c.language);
    EXPECT_EQ(L10n::t("tab.general"), c.expected);
    EXPECT_EQ(L10n::t("不存在"), "不存在");
  }
}

// No text shows up as its raw key, whichever interface language is current:
// every row has a cell in every interface language's own column.
TEST_F(L10nTest, NoKeyIsShownAsItselfInAnyInterfaceLanguage) {
  const auto keys = L10n::allKeys();
  for (auto language : allCases<UiLanguage>()) {
    SCOPED_TRACE(std::string(rawValue(language)));
    L10n::apply(language);
    for (const auto& key : keys) {
      // A lookup that finds nothing returns the key itself, so a text equal to its key reveals a
      // gap in the table.
      EXPECT_NE(L10n::t(key), key);
      // The system choice has no column of its own; its table key is zh, which the loop covers as
      // Chinese.
      if (language == UiLanguage::system) continue;
      // Given a language, the lookup returns an optional and does not fall back to the key, so an
      // absent cell can be told from a filled one.
      const auto cell = L10n::t(key, language);
      ASSERT_TRUE(cell.has_value()) << key;
      EXPECT_FALSE(cell->empty()) << key;
    }
  }
  EXPECT_EQ(L10n::t("不存在", UiLanguage::zh), std::nullopt);
  EXPECT_EQ(L10n::t("tab.general", UiLanguage::ug), "ئادەتتىكى");
}

TEST_F(L10nTest, FillsPlaceholdersInOrder) {
  L10n::apply(UiLanguage::en);
  EXPECT_EQ(L10n::t("translate.pdf.page", "3", "10"), "Page 3 of 10");
  EXPECT_EQ(L10n::t("font.result.failedItem", "a.ttf", "denied"), "a.ttf failed: denied");
  // An argument without a placeholder left to take it is dropped.
  EXPECT_EQ(L10n::t("about.update.available", "2.0", "unused"), "New version 2.0 available");
  // An argument that itself holds %@ must come out unchanged.
  EXPECT_EQ(L10n::t("about.update.available", "%@"), "New version %@ available");
  EXPECT_EQ(L10n::t("tab.general", "x", "y"), "General");
  L10n::apply(UiLanguage::zh);
  // Placeholders carry no numbers: the first argument goes to the first %@ in every language. A
  // translation that turned the two round would show the page count as the page.
  EXPECT_EQ(L10n::t("translate.pdf.page", "3", "10"), "第 3 / 10 页");
  EXPECT_EQ(L10n::t("about.update.available", "2.0"), "有新版本 2.0");
}

TEST_F(L10nTest, TableHoldsEveryListedKeyAndTheProductNameEverywhere) {
  const auto keys = L10n::allKeys();
  // A lower bound, so that rows can be added without touching this test.
  EXPECT_GE(keys.size(), 674u);
  EXPECT_TRUE(std::is_sorted(keys.begin(), keys.end()));
  for (const char* key : {"skin", "about.appName", "wordpack.update", "voice.trimPunct", "tibetanDialect.kb"}) {
    EXPECT_NE(L10n::table().row(key), nullptr) << key;
  }
  for (auto language : allCases<UiLanguage>()) EXPECT_EQ(L10n::t("about.appName", language), "TolvType");
  // The name is one word in every text the user reads.
  for (const auto& key : keys) {
    for (const auto& [language, text] : *L10n::table().row(key)) {
      EXPECT_EQ(text.find("Tolv Type"), std::string::npos) << key << " in " << language;
    }
  }
}

// The desktops list one input source per language under the language's name
// in itself and in English: seven names of each, none shared, whatever the
// interface language.
TEST_F(L10nTest, NamesEveryInputLanguageInItselfAndInEnglishApartFromTheOthers) {
  struct Case {
    Language language;
    const char* english;
  };
  const Case cases[] = {
      {Language::zh, "Chinese"},
      {Language::mvf, "Traditional Mongolian"},
      {Language::mnCyrl, "Cyrillic Mongolian"},
      {Language::bo, "Tibetan"},
      {Language::ug, "Uyghur"},
      {Language::kkArab, "Kazakh"},
      {Language::latin, "Latin"},
  };
  for (const auto ui : {UiLanguage::zh, UiLanguage::ug}) {
    L10n::apply(ui);
    std::set<std::string> own;
    std::set<std::string> english;
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(languageCode(c.language)));
      EXPECT_EQ(englishName(c.language), c.english);
      own.emplace(nativeName(c.language));
      english.insert(englishName(c.language));
    }
    // A set drops duplicates, so seven entries mean that no two languages share a name.
    EXPECT_EQ(own.size(), std::size(cases));
    EXPECT_EQ(english.size(), std::size(cases));
  }
}

TEST_F(L10nTest, ResolvesTheSystemLanguageByTheFirstMatchingTag) {
  struct Case {
    const char* name;
    std::vector<std::string> tags;
    const char* edition;
    UiLanguage expected;
  };
  // Tags are tried in order and compared without regard to case. Traditional Mongolian yields
  // Chinese at once; were it skipped like fr-FR, the en-US behind it would yield English. A
  // language outside the edition, or no tag at all, ends in Chinese.
  const Case cases[] = {
      {"traditional script first", {"mn-Mong-CN", "en-US"}, "full", UiLanguage::zh},
      {"unknown tag skipped", {"fr-FR", "mn-MN"}, "full", UiLanguage::mnCyrl},
      {"uyghur", {"ug-CN"}, "full", UiLanguage::ug},
      {"uyghur excluded", {"ug-CN"}, "mongolian", UiLanguage::zh},
      {"kazakh", {"KK-Arab"}, "full", UiLanguage::kkArab},
      {"tibetan excluded", {"bo"}, "mongolian", UiLanguage::zh},
      {"english", {"en-GB"}, "mongolian", UiLanguage::en},
      {"no tags", {}, "full", UiLanguage::zh},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    testing::installEdition(c.edition);
    EXPECT_EQ(UiLanguage::resolveSystem(c.tags), c.expected);
  }
}

TEST_F(L10nTest, ApplyReplacesAnExcludedLanguageByChinese) {
  testing::installEdition("mongolian");
  L10n::apply(UiLanguage::kkArab);
  EXPECT_EQ(L10n::current(), UiLanguage::zh);
  L10n::apply(UiLanguage::mnCyrl);
  EXPECT_EQ(L10n::current(), UiLanguage::mnCyrl);
  // Applying system resolves it at once to a real language. Which one depends on the machine, so
  // the test can only rule out system itself.
  L10n::apply(UiLanguage::system);
  EXPECT_NE(L10n::current(), UiLanguage::system);
}

TEST_F(L10nTest, ChoicesFollowTheEdition) {
  EXPECT_EQ(UiLanguage::choices().size(), 7u);
  testing::installEdition("mongolian");
  // Tibetan, Uyghur and Kazakh drop out of the seven choices; the order of the rest is part of the
  // expectation.
  const std::vector<UiLanguage> expected{UiLanguage::system, UiLanguage::zh, UiLanguage::en, UiLanguage::mnCyrl};
  EXPECT_EQ(UiLanguage::choices(), expected);
}

TEST_F(L10nTest, UiLanguagePropertiesMatchTheirTable) {
  EXPECT_EQ(UiLanguage(UiLanguage::system).tableKey(), "zh");
  EXPECT_EQ(UiLanguage(UiLanguage::mnCyrl).tableKey(), "mn_cyrl");
  EXPECT_TRUE(UiLanguage(UiLanguage::ug).isRTL());
  EXPECT_TRUE(UiLanguage(UiLanguage::kkArab).isRTL());
  EXPECT_FALSE(UiLanguage(UiLanguage::bo).isRTL());
  EXPECT_EQ(UiLanguage(UiLanguage::mnCyrl).displayName(), "Монгол");
  // Languages are named in themselves, but the system choice has a translated name, so the current
  // language must be set before it is read.
  L10n::apply(UiLanguage::en);
  EXPECT_EQ(UiLanguage(UiLanguage::system).displayName(), "Follow System");
  EXPECT_EQ(fromRawValue<UiLanguage>("mn_cyrl"), UiLanguage::mnCyrl);
  // mvf is an input language and a table column, but not an interface language.
  EXPECT_EQ(fromRawValue<UiLanguage>("mvf"), std::nullopt);
  EXPECT_EQ(uiLanguageHeader, "X-Tolv-UI-Language");
}

}  // namespace
}  // namespace tolv::core
