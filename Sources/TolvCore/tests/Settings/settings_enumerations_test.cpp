#include "TolvCore/Settings/settings_enumerations.h"

#include <gtest/gtest.h>

#include "TolvCore/Base/l10n.h"

namespace tolv::core {
namespace {

TEST(SettingsEnumerations, ParseOnlyExactRawValues) {
  EXPECT_EQ(fromRawValue<SpaceSelectMode>("smart"), std::nullopt);
  EXPECT_EQ(fromRawValue<SpaceSelectMode>("auto"), SpaceSelectMode::smart);
  EXPECT_EQ(fromRawValue<TibetanDialect>("amdo"), std::nullopt);
  EXPECT_EQ(fromRawValue<TibetanDialect>("ad"), TibetanDialect::amdo);
  EXPECT_EQ(fromRawValue<Backdrop>("Grassland"), std::nullopt);
  EXPECT_EQ(fromRawValue<Backdrop>("grassland"), Backdrop::grassland);
}

TEST(SettingsEnumerations, CasesComeInDeclarationOrder) {
  EXPECT_EQ(allCases<Backdrop>().size(), 12u);
  EXPECT_EQ(allCases<Backdrop>().front(), Backdrop::none);
  EXPECT_EQ(allCases<AppTheme>().front(), AppTheme::minimal);
  EXPECT_EQ(allCases<CandidateTextScale>().size(), 4u);
}

TEST(SettingsEnumerations, DerivedNamesAndKeys) {
  EXPECT_EQ(l10nKey(SpaceSelectMode::smart), "input.spaceSelect.smart");
  EXPECT_EQ(asrModel(TibetanDialect::amdo), "tib_ad");
  EXPECT_EQ(l10nKey(TibetanDialect::weizang), "tibetanDialect.wz");
  EXPECT_EQ(layoutFileBase(BoKeyboardVariant::monlam), "bo");
  EXPECT_EQ(layoutFileBase(BoKeyboardVariant::sambhota), "bo_sambhota");
  EXPECT_EQ(l10nKey(Backdrop::linen), "backdrop.linen");
  EXPECT_EQ(l10nKey(AppTheme::pine), "apptheme.pine");
  EXPECT_EQ(l10nKey(CandidateLayout::vertical), "candidate.layout.vertical");
  EXPECT_EQ(chineseName(CandidateTextScale::xlarge), "特大");
  EXPECT_DOUBLE_EQ(factor(CandidateTextScale::large), 1.15);
  EXPECT_EQ(chineseName(BoKeyboardVariant::sambhota), "班智达 Sambhota");
}

TEST(SettingsEnumerations, DisplayNamesFollowTheInterfaceLanguage) {
  L10n::apply(UiLanguage::zh);
  EXPECT_EQ(displayName(AppearanceMode::dark), "深色");
  EXPECT_EQ(displayName(SpaceSelectMode::on), "选第一个候选");
  EXPECT_EQ(displayName(TibetanDialect::kham), "康巴");
  L10n::apply(UiLanguage::en);
  EXPECT_EQ(displayName(AppearanceMode::dark), "Dark");
  EXPECT_EQ(displayName(BoKeyboardVariant::microsoft), "Microsoft Tibetan");
  EXPECT_EQ(displayName(CandidateLayout::horizontal), "Horizontal");
  EXPECT_EQ(displayName(TibetanDialect::weizang), "Ü-Tsang");
  L10n::apply(UiLanguage::zh);
}

}  // namespace
}  // namespace tolv::core
