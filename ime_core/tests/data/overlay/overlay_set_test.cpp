/*
 * Loads several overlays under different ids into one set and checks what the set returns as a
 * whole. Loading, reloading and unloading change the order of the overlays, and that order decides
 * where a word appears among the hits. Searches run over the overlays and merge the hits by word,
 * with weight before kind. The keypad tests add the rules for which overlays and which kinds of
 * match a layout allows.
 */
#include "data/overlay/overlay_set.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace ime::overlay {
namespace {

using Kind = OverlayHitKind;
using Ids = std::vector<std::string_view>;

// Passes no token, so a failed result is a test failure. The empty fallback avoids calling value()
// on a result that holds none.
std::vector<OverlayHit> layout_hits(const OverlaySet& set, std::string_view keys, std::int32_t layout) {
  auto hits = set.hits_by_layout_keys_controlled(keys, layout, nullptr);
  EXPECT_TRUE(hits.ok());
  return hits.ok() ? std::move(hits).value() : std::vector<OverlayHit>{};
}

// The second load of "wp1" discards its old entries, so "beijing" finds nothing, and moves the id
// behind "wp2". Its line with an empty word is the one skipped.
TEST(OverlaySet, ReloadingAnIdReplacesItAndMovesItLast) {
  OverlaySet set;
  EXPECT_EQ(set.load("wp1", "zh", "北京\tbei jing\n"), (OverlayCounts{1, 0}));
  set.load("wp2", "zh", "上海\tshang hai\n");
  EXPECT_EQ(set.load("wp1", "zh", "广州\tguang zhou\n\tbad\n"), (OverlayCounts{1, 1}));
  EXPECT_EQ(set.ids(), (Ids{"wp2", "wp1"}));
  EXPECT_EQ(set.total_entries(), 2u);
  EXPECT_TRUE(set.hits_by_code("beijing").empty());
  EXPECT_EQ(set.hits_by_code("guangzhou"), (std::vector<OverlayHit>{{"广州", 1000, Kind::kExact}}));
}

// If the header id were used, the third load would overwrite "other" and leave the old "wp1" in
// place. The later unload of "wp1" proves that the overlay is still found by the caller's id.
TEST(OverlaySet, AHeaderIdNeverMovesAnOverlayToAnotherId) {
  OverlaySet set;
  set.load("other", "zh", "上海\n");
  set.load("wp1", "zh", "北京\n");
  set.load("wp1", "zh", "#\tid=other\n广州\n");
  EXPECT_EQ(set.ids(), (Ids{"other", "wp1"}));
  EXPECT_EQ(set.overlays()[0].entries[0].word, "上海");
  EXPECT_EQ(set.overlays()[1].entries[0].word, "广州");
  EXPECT_TRUE(set.unload("wp1"));
  EXPECT_EQ(set.ids(), Ids{"other"});
}

TEST(OverlaySet, UnloadingAnAbsentIdChangesNothing) {
  OverlaySet set;
  set.load("wp1", "zh", "北京\n");
  EXPECT_FALSE(set.unload("hotwords"));
  EXPECT_EQ(set.ids(), Ids{"wp1"});
  set.clear();
  EXPECT_TRUE(set.ids().empty());
}

// An overlay without entries still keeps its id in the set, so a non-empty id list does not mean
// that there is anything to search.
TEST(OverlaySet, IsEmptyCountsEntriesNotOverlays) {
  OverlaySet set;
  EXPECT_TRUE(set.is_empty());
  set.load("wp1", "zh", "# nothing\n");
  set.load("wp2", "zh", "");
  EXPECT_TRUE(set.is_empty());
  EXPECT_EQ(set.total_entries(), 0u);
  EXPECT_EQ(set.ids().size(), 2u);
  set.load("wp3", "zh", "北京\n");
  EXPECT_FALSE(set.is_empty());
}

TEST(OverlaySet, OneWordAcrossOverlaysGivesOneHitAtItsFirstPlace) {
  struct Case {
    const char* name;
    const char* first;
    const char* second;
    std::vector<OverlayHit> hits;
  };
  // All cases search "beiji". In the first, the exact hit weighs 800 and the prefix hit 900, so
  // the heavier prefix hit stays. In the last, 背景 comes first because the first overlay has it,
  // and the 2000 from the second overlay changes its weight, not its place.
  const Case cases[] = {
      {"higher weight wins with its kind", "北京\tbeiji\t800\n", "北京\tbeijing\t900\n",
       {{"北京", 900, Kind::kPrefix}}},
      {"equal weights keep the better kind", "北京\tbeijing\t800\n", "北京\tbei ji\t800\n",
       {{"北京", 800, Kind::kExact}}},
      {"the first appearance decides the place", "背景\tbeijing\n", "北京\tbeijing\n背景\tbeijing\t2000\n",
       {{"背景", 2000, Kind::kPrefix}, {"北京", 1000, Kind::kPrefix}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OverlaySet set;
    set.load("wp1", "zh", c.first);
    set.load("wp2", "zh", c.second);
    EXPECT_EQ(set.hits_by_code("beiji"), c.hits);
  }
  OverlaySet set;
  set.load("wp1", "zh", "北京\tbeijing\t800\n");
  set.load("wp2", "zh", "北京\tbei jing\t800\n");
  EXPECT_EQ(set.hits_by_code("beijing"), (std::vector<OverlayHit>{{"北京", 800, Kind::kExact}}));
  // The code search also tries initials. They come from the second overlay, whose code has two
  // positions; "beijing" as one position gives none.
  EXPECT_EQ(set.hits_by_code("bj"), (std::vector<OverlayHit>{{"北京", 800, Kind::kAbbrev}}));
}

// All prefix hits are listed before the initials, so "nylon" precedes "New York" although its line
// comes later.
TEST(OverlaySet, WordSearchMergesPrefixesThenInitials) {
  OverlaySet set;
  set.load("wp1", "latin", "Paris\nNew York\nnylon\n");
  EXPECT_EQ(set.hits_by_word("NY"),
            (std::vector<OverlayHit>{{"nylon", 1000, Kind::kPrefix}, {"New York", 1000, Kind::kAbbrev}}));
  EXPECT_EQ(set.hits_by_word("paris"), (std::vector<OverlayHit>{{"Paris", 1000, Kind::kExact}}));
}

// On the full keyboard a v typed after j, q, x or y is read as u: "jv" searches "ju", an exact
// match for one word and a prefix of "juu". After n the v stays. In "jvv" the second v follows a
// typed v, so the search is for "juv".
TEST(OverlaySetLayoutKeys, FullKeyboardSearchesCodesWithVAfterJqxyAsU) {
  OverlaySet set;
  set.load("wp1", "latin", "居\tju\n女\tnv\n橘\tjuu\n");
  EXPECT_EQ(layout_hits(set, "jv", 0),
            (std::vector<OverlayHit>{{"居", 1000, Kind::kExact}, {"橘", 1000, Kind::kPrefix}}));
  EXPECT_EQ(layout_hits(set, "nv", 0), (std::vector<OverlayHit>{{"女", 1000, Kind::kExact}}));
  EXPECT_EQ(layout_hits(set, "jvv", 0), std::vector<OverlayHit>{}) << "only the typed j turns a v";
}

TEST(OverlaySetLayoutKeys, KeypadLayoutsMatchChinesePathsOnly) {
  OverlaySet set;
  set.load("wp1", "zh", "北京\tbei jing\n啊\ta\n百\tbai\n无码词\n");
  set.load("wp2", "latin", "bei\tbei\naa\ta\n");
  struct Case {
    const char* keys;
    std::int32_t layout;
    std::vector<OverlayHit> hits;
  };
  // "2345464" spells beijing on the nine keys, and "25" its initials b and j. A lone "2" returns
  // the complete "a" but neither of the longer codes starting on that key. "234" would spell "bei"
  // exactly, but that word is in the "latin" overlay and stays out. On layout 2 the u key also
  // carries i, so "beu" covers "bei".
  const Case cases[] = {
      {"2345464", 1, {{"北京", 1000, Kind::kExact}}},
      {"25", 1, {{"北京", 1000, Kind::kAbbrev}}},
      {"23", 1, {{"北京", 1000, Kind::kPrefix}}},
      {"2", 1, {{"啊", 1000, Kind::kExact}}},
      {"234", 1, {{"北京", 1000, Kind::kPrefix}}},
      {"", 1, {}},
      {"bj", 2, {{"北京", 1000, Kind::kAbbrev}}},
      {"beu", 2, {{"北京", 1000, Kind::kPrefix}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(layout_hits(set, c.keys, c.layout), c.hits);
  }
}

// The same token is used before and after the cancel, and the layout search is tried on both the
// keypad and the full-keyboard route, since each must report the stop.
TEST(OverlaySetCancellation, AFiredTokenReturnsNoHits) {
  OverlaySet set;
  set.load("wp1", "zh", "北京\tbei jing\n");
  ImeQueryToken token;
  EXPECT_TRUE(set.hits_by_code_controlled("bj", &token).ok());
  token.cancel();
  EXPECT_FALSE(set.hits_by_code_controlled("bj", &token).ok());
  EXPECT_FALSE(set.hits_by_layout_keys_controlled("25", 1, &token).ok());
  EXPECT_FALSE(set.hits_by_layout_keys_controlled("bj", 0, &token).ok());
}

}  // namespace
}  // namespace ime::overlay
