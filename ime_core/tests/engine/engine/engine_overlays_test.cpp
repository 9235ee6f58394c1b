/*
 * Checks how an engine loads, replaces and unloads named overlays of extra words, and how copied
 * views part when one of them changes its overlays. Each test builds a small shell engine, changes
 * overlays through it and reads them back by id, entry count or lookup. Object addresses tell a
 * copied set from one changed in place.
 */
#include <gtest/gtest.h>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;
using Ids = std::vector<std::string>;

TEST(EngineOverlays, LoadParsesWithTheViewsLanguage) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}});
  // The second line starts with a tab, so it has no word and adds no entry; only "Paris" is
  // counted below.
  EXPECT_EQ(engine.load_overlay("wp1", "Paris\n\tbad\n"), (overlay::OverlayCounts{1, 1}));
  EXPECT_EQ(engine.overlays().overlays()[0].lang, "latin");
  EXPECT_EQ(engine.overlays().hits_by_word("par").size(), 1u) << "latin word keys are lower case";
  EXPECT_EQ(engine.overlay_entry_count(), 1u);
}

TEST(EngineOverlays, AViewCopiedBeforeAChangeKeepsItsOverlays) {
  LanguageFolder folder;
  Engine a = folder.shell("zh", {{"北京", 1}});
  a.load_overlay("wp1", "北京\tbei jing\n");
  const Engine before = a;
  EXPECT_TRUE(Engine::same_query_configuration(a, before));

  a.load_overlay("wp2", "上海\tshang hai\n");
  EXPECT_EQ(a.overlay_ids(), (Ids{"wp1", "wp2"}));
  EXPECT_EQ(before.overlay_ids(), Ids{"wp1"});
  EXPECT_FALSE(Engine::same_query_configuration(a, before));
  EXPECT_EQ(&a.overlays().overlays()[0].entries[0].paths[0][0]->front(),
            &before.overlays().overlays()[0].entries[0].paths[0][0]->front())
      << "the copy shares spelling lists";

  // This copy starts on the set that the earlier view holds, so unloading must split off a set of
  // its own first.
  Engine c = before;
  EXPECT_TRUE(c.unload_overlay("wp1"));
  EXPECT_TRUE(c.overlay_ids().empty());
  EXPECT_EQ(before.overlay_ids(), Ids{"wp1"});
}

TEST(EngineOverlays, AViewOwningItsSetChangesItInPlace) {
  LanguageFolder folder;
  Engine engine = folder.shell("zh", {{"北京", 1}});
  const overlay::OverlaySet* set = &engine.overlays();
  engine.load_overlay("wp1", "北京\n");
  EXPECT_FALSE(engine.unload_overlay("hotwords"));
  EXPECT_EQ(&engine.overlays(), set);
}

TEST(EngineOverlays, PreparedOverlaysInstallUnderTheirOwnIdAndReportTheirEntries) {
  LanguageFolder folder;
  Engine engine = folder.shell("zh", {{"北京", 1}});
  engine.load_overlay("hotwords", "北京\n");
  EXPECT_EQ(engine.install_overlay(overlay::parse("wp1", "zh", "上海\n广州\n").overlay), 2u);
  // The id named inside the text does not redirect the install: the two wp1 entries stay and the
  // hotwords entry goes.
  EXPECT_EQ(engine.install_overlay(overlay::parse("hotwords", "zh", "#\tid=wp1\n").overlay), 0u);
  EXPECT_EQ(engine.overlay_ids(), (Ids{"wp1", "hotwords"}));
  EXPECT_EQ(engine.overlay_entry_count(), 2u);
  EXPECT_TRUE(engine.overlays().hits_by_code("beijing").empty()) << "loading an empty text empties that id";
}

}  // namespace
}  // namespace ime::engine
