/*
 * Checks how the edition is read from the bundle's info and what each edition offers. The text
 * there selects the Mongolian edition or, failing an exact match, the full one; the edition then
 * decides the list of input languages and which language codes are let through.
 */
#include "TolvCore/Base/tolv_edition.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

TEST(TolvEdition, IsMongolianOnlyForTheExactText) {
  struct Case {
    const char* info;
    TolvEdition expected;
  };
  // A missing entry, another case, a number and an empty text all fall back to the full edition
  // instead of raising an error.
  const Case cases[] = {
      {R"({})", TolvEdition::full},
      {R"({"TolvEdition": "full"})", TolvEdition::full},
      {R"({"TolvEdition": "Mongolian"})", TolvEdition::full},
      {R"({"TolvEdition": 2})", TolvEdition::full},
      {R"({"TolvEdition": ""})", TolvEdition::full},
      {R"({"TolvEdition": "mongolian"})", TolvEdition::mongolian},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.info);
    testing::installBundleInfo(c.info);
    EXPECT_EQ(TolvEdition::current(), c.expected);
  }
}

TEST(TolvEdition, MongolianEditionOffersOnlyItsLanguagesAndCodes) {
  const TolvEdition edition = TolvEdition::mongolian;
  const std::vector<Language> languages(edition.languages().begin(), edition.languages().end());
  EXPECT_EQ(languages, (std::vector<Language>{Language::mvf, Language::mnCyrl, Language::zh}));
  for (const char* code : {"bo", "zw-ad", "kk", "kk_arab", "ug", "ww", "hw"}) EXPECT_FALSE(edition.offers(code)) << code;
  // offers covers more than the input languages: en is let through although languages() does not
  // list it.
  for (const char* code : {"mn_cyrl", "zh", "en", "mvf"}) EXPECT_TRUE(edition.offers(code)) << code;
}

TEST(TolvEdition, FullEditionOffersEveryCodeAndSixLanguages) {
  const TolvEdition edition = TolvEdition::full;
  const std::vector<Language> languages(edition.languages().begin(), edition.languages().end());
  EXPECT_EQ(languages, (std::vector<Language>{Language::mvf, Language::mnCyrl, Language::bo, Language::ug,
                                              Language::kkArab, Language::zh}));
  // The full edition does not compare the code with a list, so even an unknown or empty one
  // passes.
  for (const char* code : {"bo", "zw-ad", "kk", "no-such-language", ""}) EXPECT_TRUE(edition.offers(code)) << code;
  EXPECT_EQ(fromRawValue<TolvEdition>("mongolian"), TolvEdition::mongolian);
  EXPECT_EQ(fromRawValue<TolvEdition>("Full"), std::nullopt);
}

}  // namespace
}  // namespace tolv::core
