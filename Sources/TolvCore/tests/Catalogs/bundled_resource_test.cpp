#include "TolvCore/Catalogs/bundled_resource.h"

#include <gtest/gtest.h>

#include "TolvCore/Catalogs/candidate_skin_catalog.h"
#include "TolvCore/Catalogs/emoji_data.h"
#include "TolvCore/Catalogs/hud_style.h"
#include "TolvCore/Foundation/crash_log.h"
#include "TolvCore/tests/settings_fixture.h"

namespace tolv::core {
namespace {

TEST(BundledResource, ReadsTheBundlesResourcesOrSaysWhyNot) {
  testing::installBuildBundle();
  const auto bytes = readBundledResource(HudStyle::resourceName);
  ASSERT_TRUE(bytes.ok());
  EXPECT_EQ(*bytes, testing::buildBundleResource(HudStyle::resourceName));
  const auto missing = readBundledResource("absent.json");
  ASSERT_FALSE(missing.ok());
  EXPECT_NE(missing.error().reason.find("absent.json"), std::string::npos);
}

// The shipped resources have no fallback: without them the program stops at
// their first use, says why on standard error and leaves the reason in the
// crash log.
TEST(BundledResourceDeathTest, AMissingShippedResourceStopsTheProgram) {
  testing::installEdition("full");  // a bundle without resources
  EXPECT_DEATH(HudStyle::shared(), "TolvType: 内置资源 hud.json 不可用：无法读取 .*hud.json");
  EXPECT_DEATH(CandidateSkinCatalog::shared(), "TolvType: 内置资源 candidate-skins.json 不可用");
  EXPECT_DEATH(EmojiData::categories(), "TolvType: 内置资源 emoji_catalog.tsv 不可用");
  const auto log = CrashLog::shared()->readAll();
  for (const char* name : {"hud.json", "candidate-skins.json", "emoji_catalog.tsv"}) {
    EXPECT_NE(log.find(std::string("内置资源 ") + name + " 不可用"), std::string::npos) << log;
  }
}

}  // namespace
}  // namespace tolv::core
