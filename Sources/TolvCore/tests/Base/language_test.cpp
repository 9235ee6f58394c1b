/*
 * Checks the fixed facts of each input language: its code, names, fonts, writing direction, commit
 * mode and place in the display order. Facts such as codes and fonts are compared directly, while
 * display names pass through L10n and follow the current interface language. The display order
 * follows the installed edition, so tests that depend on either state set it first, and the one
 * that switches the language puts Chinese back.
 */
#include "TolvCore/Base/language.h"

#include <algorithm>
#include <vector>

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Base/mongolian_encoding.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

TEST(Language, AcceptsExactlyTheSevenCodes) {
  for (const Language language : allCases<Language>()) {
    EXPECT_EQ(languageFrom(languageCode(language)), language) << languageCode(language);
  }
  // Codes are matched exactly: another case, a hyphen for the underscore, a shortened code or a
  // trailing space is refused rather than repaired.
  for (const char* code : {"", "MVF", "mn-cyrl", "Mn_cyrl", "mn", "kk", "latin ", "zh_hans"}) {
    EXPECT_FALSE(languageFrom(code).has_value()) << code;
  }
  EXPECT_EQ(languageFrom("mn_cyrl"), Language::mnCyrl);
}

TEST(Language, CarriesItsFacts) {
  EXPECT_EQ(nativeName(Language::mvf), "ᠮᠣᠩᠭᠣᠯ");
  EXPECT_EQ(chineseName(Language::kkArab), "哈萨克文");
  EXPECT_EQ(intendedLanguage(Language::zh), "zh-Hans");
  EXPECT_EQ(bundledFontFile(Language::ug), "NotoNaskhArabic-Regular.ttf");
  EXPECT_FALSE(bundledFontFile(Language::mnCyrl).has_value());
  // The size is asserted, not just expected, because the next line indexes the list and would read
  // past an empty one.
  ASSERT_EQ(bundledSupplementFontFiles(Language::bo).size(), 1u);
  EXPECT_EQ(bundledSupplementFontFiles(Language::bo)[0], "SarvelunTibetanPatch-Regular.ttf");
  EXPECT_TRUE(bundledSupplementFontFiles(Language::zh).empty());
  // Each line names the languages for which a property holds and so also checks that it fails for
  // the others. A language added later has to fit these rules or extend them.
  for (const Language language : allCases<Language>()) {
    SCOPED_TRACE(std::string(languageCode(language)));
    EXPECT_EQ(isVertical(language), language == Language::mvf);
    EXPECT_EQ(isRTL(language), language == Language::ug || language == Language::kkArab);
    EXPECT_EQ(hasEngine(language), language != Language::latin);
    EXPECT_EQ(keyCasefold(language), language == Language::mnCyrl);
    EXPECT_EQ(defaultCommitMode(language), language == Language::latin ? CommitMode::direct : CommitMode::intercept);
  }
}

TEST(Language, DisplayNamesUseTheirLocalisationKeys) {
  // Both sides read the current interface language, so none has to be set here. They would also
  // agree if the lookup handed back the key, which the next test rules out.
  EXPECT_EQ(displayName(Language::latin), L10n::t("latin.name"));
  EXPECT_EQ(displayName(Language::mvf), L10n::t("lang.name.mvf"));
  EXPECT_EQ(displayName(Language::mnCyrl), L10n::t("lang.name.mn_cyrl"));
  EXPECT_EQ(displayName(CommitMode::direct), L10n::t("commit.direct"));
  EXPECT_EQ(displayName(MongolianEncoding::androidLegacy), L10n::t("enc.android"));
  EXPECT_EQ(chineseName(CommitMode::intercept), "候选拦截(选词后输入)");
  EXPECT_EQ(chineseName(MongolianEncoding::unicode), "标准 Unicode(2023)");
}

// Every language, commit mode and encoding has a real name in every interface
// language, never its localisation key.
TEST(Language, DisplayNamesAreRealNamesInEveryInterfaceLanguage) {
  testing::installEdition("full");
  // These Chinese names are read before any language is applied here, so they rely on Chinese
  // being current. A test that applies another language has to restore it.
  EXPECT_EQ(displayName(Language::latin), "拉丁字母");
  EXPECT_EQ(displayName(Language::kkArab), "哈萨克文");
  EXPECT_EQ(displayName(CommitMode::intercept), "候选拦截(选词后输入)");
  for (auto ui : allCases<UiLanguage>()) {
    SCOPED_TRACE(std::string(rawValue(ui)));
    L10n::apply(ui);
    for (const Language language : allCases<Language>()) {
      const std::string name = displayName(language);
      EXPECT_FALSE(name.empty());
      // rfind with position 0 looks at the start of the name alone, so a result of 0 means that
      // the name begins with the key's prefix.
      EXPECT_NE(name.rfind("lang.name.", 0), 0u) << name;
      // Latin's key lacks the common prefix and needs a check of its own.
      EXPECT_NE(name, "latin.name");
    }
    for (const CommitMode mode : allCases<CommitMode>()) EXPECT_NE(displayName(mode).rfind("commit.", 0), 0u);
    for (const MongolianEncoding encoding : allCases<MongolianEncoding>()) {
      EXPECT_NE(displayName(encoding).rfind("enc.", 0), 0u);
    }
  }
  L10n::apply(UiLanguage::en);
  EXPECT_EQ(displayName(Language::latin), "Latin");
  EXPECT_EQ(displayName(CommitMode::direct), "Direct (suggestions never intercept)");
  // There is no fixture to do this; without it later tests would see English names.
  L10n::apply(UiLanguage::zh);
}

TEST(Language, DisplayOrderFollowsTheEditionAndNeverHoldsLatin) {
  testing::installEdition("mongolian");
  std::vector<Language> order(languageDisplayOrder().begin(), languageDisplayOrder().end());
  EXPECT_EQ(order, (std::vector<Language>{Language::mvf, Language::mnCyrl, Language::zh}));
  testing::installEdition("full");
  // The order has to be fetched again after the edition changes; the vector still holds the copy
  // made for the previous one.
  order.assign(languageDisplayOrder().begin(), languageDisplayOrder().end());
  EXPECT_EQ(order, (std::vector<Language>{Language::mvf, Language::mnCyrl, Language::bo, Language::ug,
                                          Language::kkArab, Language::zh}));
  EXPECT_EQ(std::count(order.begin(), order.end(), Language::latin), 0);
}

TEST(MongolianEncoding, DecodesAndroidOnlyByItsStoredCode) {
  // The stored code differs from the enumerator's name, so the name must not be accepted in its
  // place.
  EXPECT_EQ(fromRawValue<MongolianEncoding>("android"), MongolianEncoding::androidLegacy);
  EXPECT_FALSE(fromRawValue<MongolianEncoding>("androidLegacy").has_value());
}

}  // namespace
}  // namespace tolv::core
