/*
 * Pins which offline models a language needs in an edition, and the download size estimated for
 * them. The fixture's tests install an edition first, query the static SdkLangMap functions, and
 * put the full edition back afterwards, since the edition is state shared between tests. The last
 * test checks the feature enum's names and needs no edition.
 */
#include "TolvCore/Offline/sdk_lang_map.h"

#include <gtest/gtest.h>

#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

using Models = std::vector<std::string_view>;

class SdkLangMapTest : public ::testing::Test {
 protected:
  void TearDown() override { testing::installEdition("full"); }
};

TEST_F(SdkLangMapTest, ModelsFollowTheEdition) {
  struct Case {
    const char* edition;
    const char* language;
    std::optional<std::string_view> model;
  };
  // Language codes match by exact case, so "MVF" finds no model although "mvf" does.
  const Case cases[] = {
      {"full", "mvf", "mon_i"},          {"full", "mn_cyrl", "mon_o"},  {"full", "bo", "tib"},
      {"full", "zh", std::nullopt},      {"full", "ug", std::nullopt},  {"full", "", std::nullopt},
      {"full", "MVF", std::nullopt},     {"mongolian", "mvf", "mon_i"}, {"mongolian", "mn_cyrl", "mon_o"},
      {"mongolian", "bo", std::nullopt},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.edition) + " " + c.language);
    testing::installEdition(c.edition);
    EXPECT_EQ(SdkLangMap::ocrModel(c.language), c.model);
    // The ocr answer must not change with the dialect: it is supported exactly when a model
    // exists.
    for (const auto dialect : {TibetanDialect::weizang, TibetanDialect::amdo, TibetanDialect::kham}) {
      EXPECT_EQ(SdkLangMap::supports(OfflineFeature::ocr, c.language, dialect), c.model.has_value());
    }
  }
}

TEST_F(SdkLangMapTest, RequiredModelsAndEstimatesPerEdition) {
  struct Case {
    const char* edition;
    std::vector<std::string> languages;
    Models models;
    std::int64_t bytes;
  };
  // Models come in the order the languages first ask for them, without repeats. In the first row
  // bo gives tib, mvf gives mon_i, the second bo adds nothing and zh has no model: two models at
  // 10,000,000 bytes make 20,000,000.
  const Case cases[] = {
      {"full", {"bo", "mvf", "bo", "zh"}, {"tib", "mon_i"}, 20'000'000},
      {"mongolian", {"bo", "mvf", "bo", "zh"}, {"mon_i"}, 10'000'000},
      {"full", {"mvf", "mn_cyrl", "bo"}, {"mon_i", "mon_o", "tib"}, 30'000'000},
      {"mongolian", {"mvf", "mn_cyrl", "bo"}, {"mon_i", "mon_o"}, 20'000'000},
      {"full", {}, {}, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.edition);
    testing::installEdition(c.edition);
    EXPECT_EQ(SdkLangMap::requiredModels(OfflineFeature::ocr, c.languages, TibetanDialect::amdo), c.models);
    EXPECT_EQ(SdkLangMap::estimatedBytes(c.languages, TibetanDialect::kham), c.bytes);
  }
}

TEST_F(SdkLangMapTest, DownloadableLanguagesAndSingleEstimates) {
  testing::installEdition("full");
  EXPECT_EQ(SdkLangMap::downloadableLanguages(), (Models{"mvf", "mn_cyrl", "bo"}));
  EXPECT_EQ(SdkLangMap::estimatedBytes("zh", TibetanDialect::weizang), 0);
  EXPECT_EQ(SdkLangMap::estimatedBytes("bo", TibetanDialect::weizang), 10'000'000);
  // The overload for a model gives the same flat figure even for an unknown name, while the
  // language overload gives 0 when there is no model.
  EXPECT_EQ(SdkLangMap::estimatedBytes(OfflineFeature::ocr, "no_such_model"), 10'000'000);
  testing::installEdition("mongolian");
  EXPECT_EQ(SdkLangMap::downloadableLanguages(), (Models{"mvf", "mn_cyrl"}));
  EXPECT_EQ(SdkLangMap::estimatedBytes("bo", TibetanDialect::weizang), 0);
}

TEST(OfflineFeature, RawValueAndNames) {
  EXPECT_EQ(fromRawValue<OfflineFeature>("ocr"), OfflineFeature::ocr);
  EXPECT_EQ(fromRawValue<OfflineFeature>("OCR"), std::nullopt);
  EXPECT_EQ(packageDirName(OfflineFeature::ocr), "ocr-data");
  EXPECT_EQ(l10nKey(OfflineFeature::ocr), "offlineAi.feature.ocr");
  EXPECT_EQ(allCases<OfflineFeature>().size(), 1U);
}

}  // namespace
}  // namespace tolv::core
