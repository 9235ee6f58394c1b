#pragma once

#include "TolvCore/Base/l10n.h"
#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/tests/settings_fixture.h"
#include "TolvType/Backdrops/backdrop_images.h"
#include "TolvType/Backdrops/backdrop_manifest.h"
#include "TolvType/CandidatePanel/settings_candidate_previews.h"
#include "TolvType/Kit/ZaRI/font_provider.h"
#include "TolvType/tests/Settings/settings_model_fixture.h"

namespace tolv::app::testing {

// A settings model of the test's own, with the skin and backdrop catalogs
// and the fonts of the build's bundle, as the appearance views draw with
// them, and the candidate window's previews.
class AppearanceTest : public SettingsModelTest {
 protected:
  void SetUp() override {
    // The shipped catalogs are read once, from the build's bundle.
    core::testing::installBuildBundle();
    (void)BackdropManifest::shared();
    (void)BackdropImages::shared();
    (void)core::CandidateSkinCatalog::shared();
    FontProvider::shared().registerBundledFonts();
    CandidatePreviews::provide(settingsCandidatePreviews());
    SettingsModelTest::SetUp();
  }
  void TearDown() override {
    CandidatePreviews::provide({});
    core::L10n::apply(core::UiLanguage::zh);
    SettingsModelTest::TearDown();
  }
};

}  // namespace tolv::app::testing
