/*
 * Parses small overlays and runs the lookups on them: codes by prefix, abbreviations by initials,
 * words by key, and single paths against typed letters or keypad keys. Helpers turn the returned
 * hits into words with a flag, so that the case tables can state results directly. The last tests
 * cover how hits for one word are merged and how a cancelled token ends a search.
 */
#include "data/overlay/overlay_search.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace ime::overlay {
namespace {

using Found = std::vector<std::pair<std::string, bool>>;

// Hits point at entries inside the overlay. Copying the words out lets callers pass a temporary
// overlay and keep the result.
Found codes(const Overlay& overlay, std::string_view typed) {
  Found found;
  for (const CodeHit& hit : overlay.codes_with_prefix(typed)) found.emplace_back(hit.entry->word, hit.complete);
  return found;
}

std::vector<std::string> abbreviations(const Overlay& overlay, std::string_view typed) {
  std::vector<std::string> found;
  for (const OverlayEntry* entry : overlay.abbrev_hits(typed)) found.push_back(entry->word);
  return found;
}

Overlay overlay_of(std::string_view lang, std::string_view text) { return parse("wp", lang, text).overlay; }

// The first path of the first entry of a one-line "zh" overlay.
CodePath first_path(std::string_view line) { return overlay_of("zh", line).entries[0].paths[0]; }

// Typed text is lowered and its separators dropped, so "Bei Jing" searches as "beijing". A hit is
// complete when the text uses up every position: "bei" fills the first one but leaves "jing" open,
// giving false. Matching starts at the first position, so "jing" finds nothing, and initials such
// as "bj" are not tried here.
TEST(OverlayCodeSearch, CompletesAndExtendsMultiSyllableCodes) {
  const Overlay overlay = overlay_of("zh", "北京\tbei jing\n不\tb\n");
  struct Case {
    const char* typed;
    Found found;
  };
  const Case cases[] = {
      {"beijing", {{"北京", true}}},
      {"beij", {{"北京", false}}},
      {"bei", {{"北京", false}}},
      {"Bei Jing", {{"北京", true}}},
      {"bei'jing", {{"北京", true}}},
      {"bj", {}},
      {"b", {{"不", true}}},
      {"beijingx", {}},
      {"jing", {}},
      {" ' ", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(codes(overlay, c.typed), c.found);
  }
}

// A single letter would be the start of a great many codes, so unfinished matches count from two
// characters on.
TEST(OverlayCodeSearch, OneTypedCharacterFindsOnlyCompleteMatches) {
  EXPECT_EQ(codes(overlay_of("zh", "北京\tbei jing\n"), "b"), Found{});
  EXPECT_EQ(codes(overlay_of("zh", "北京\tbei jing\n"), "be"), (Found{{"北京", false}}));
}

// The incomplete hits follow the UTF-8 bytes of their words, not the order of the lines: 北 starts
// with E5, 背 with E8 83 and 被 with E8 A2.
TEST(OverlayCodeSearch, CompleteHitsComeFirstThenWordsByBytes) {
  const Overlay overlay = overlay_of("zh", "被\tbeijing\n背景\tbei jing\n北京\tbei jing\n北\tbei\n");
  EXPECT_EQ(codes(overlay, "bei"), (Found{{"北", true}, {"北京", false}, {"背景", false}, {"被", false}}));
}

// Forty positions of "a" or "aa" can be combined in 2^40 ways, covering 40 to 80 letters. With 81
// letters all of them fail, so a matcher that tried each combination in turn would not finish; it
// must not repeat work for the same position and offset.
TEST(OverlayCodeSearch, SpellingsThatPrefixEachOtherStayFast) {
  std::string code;
  for (int i = 0; i < 40; ++i) code += "a/aa ";
  const Overlay overlay = overlay_of("zh", "长\t" + code + "\n");
  EXPECT_EQ(codes(overlay, std::string(81, 'a')), Found{});
  EXPECT_EQ(codes(overlay, std::string(80, 'a')), (Found{{"长", true}}));
  const CodePath& path = overlay.entries[0].paths[0];
  // On layout 1 the letter a is on key 2, so 81 keys pose the same problem to both layout
  // matchers.
  EXPECT_EQ(path_matches_layout_exact(path, 0, std::string(81, '2'), 1, nullptr), LayoutMatch::kNo);
  EXPECT_EQ(path_matches_layout_prefix(path, 0, std::string(81, '2'), 1, nullptr), LayoutMatch::kNo);
}

TEST(OverlayPathMatch, ConsumesSpellingsPositionByPosition) {
  // The path stays valid after its overlay is gone, because it shares ownership of its spelling
  // lists.
  const CodePath path = first_path("北京\tbei jing/ji\n");
  struct Case {
    const char* rest;
    std::size_t start;
    PathMatch match;
  };
  // "ji" is both a full spelling and the start of "jing", and complete wins. Empty text is partial
  // while a position remains and complete at start 2, the end of the path; any text left over
  // there is no match.
  const Case cases[] = {
      {"jing", 1, PathMatch::kComplete}, {"ji", 1, PathMatch::kComplete}, {"jin", 1, PathMatch::kPartial},
      {"", 1, PathMatch::kPartial},      {"", 2, PathMatch::kComplete},   {"jingx", 1, PathMatch::kNoMatch},
      {"beiji", 0, PathMatch::kComplete}, {"x", 2, PathMatch::kNoMatch},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.rest);
    EXPECT_EQ(match_path_controlled(path, c.start, c.rest, nullptr), c.match);
  }
}

TEST(OverlayAbbreviations, InitialsOfPathsAndOfWordsWithoutPaths) {
  std::string five;
  // Five positions with two initials each allow 32 strings, and not all are indexed. Counted with
  // the last letter changing fastest, "aabbb" is the 8th and is found, while "baaaa" is the 17th
  // and is not.
  for (int i = 0; i < 5; ++i) five += "a/b ";
  const Overlay overlay =
      overlay_of("zh", "北京\tbei jing\n中国\tzhong/chong guo\n五\t" + five + "\nNew York\n");
  struct Case {
    const char* typed;
    std::vector<std::string> found;
  };
  // Initials must match as a whole: neither "bx" nor the longer "bjx" finds "bj".
  const Case cases[] = {
      {"bj", {"北京"}}, {"BJ", {"北京"}},    {"bx", {}},     {"bjx", {}},
      {"zg", {"中国"}}, {"cg", {"中国"}},    {"aabbb", {"五"}}, {"baaaa", {}},
      {"NY", {}},       {"ny", {}},          {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    EXPECT_EQ(abbreviations(overlay, c.typed), c.found);
  }
  // Initials of words without paths are keyed by their own characters; in a
  // "zh" overlay the word key keeps case, while the typed ASCII is lowered.
  EXPECT_EQ(abbreviations(overlay_of("latin", "New York\n"), "NY"), std::vector<std::string>{"New York"});
  EXPECT_EQ(abbreviations(overlay_of("zh", "new york\n"), "NY"), std::vector<std::string>{"new york"});
}

// Under "latin" both the key and the typed text are lowered, and a hit is exact when the text
// equals the whole key. Empty text finds nothing instead of listing every word.
TEST(OverlayWordSearch, FindsWordsByTheirKeyPrefix) {
  const Overlay overlay = overlay_of("latin", "Paris\nParma\nRome\n");
  struct Case {
    const char* typed;
    std::vector<std::pair<std::string, bool>> found;
  };
  const Case cases[] = {
      {"PAR", {{"Paris", false}, {"Parma", false}}},
      {"paris", {{"Paris", true}}},
      {"Parisx", {}},
      {"", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    std::vector<std::pair<std::string, bool>> found;
    for (const WordHit& hit : overlay.words_with_prefix(c.typed)) found.emplace_back(hit.entry->word, hit.exact);
    EXPECT_EQ(found, c.found);
  }
  EXPECT_TRUE(overlay_of("zh", "Paris\n").words_with_prefix("par").empty()) << "case counts outside latin";
}

TEST(OverlayLayoutMatch, NineKeyKeysMatchExactlyOrAsAPrefix) {
  const CodePath path = first_path("x\tad g\n");
  struct Case {
    const char* keys;
    LayoutMatch exact;
    LayoutMatch prefix;
  };
  // The letters a, d, g are on keys 2, 3, 4. "23" covers the first position and leaves g, enough
  // for a prefix but not for an exact match. No keys at all still count as a prefix, so callers
  // that want no hits for empty input must check for it themselves.
  const Case cases[] = {
      {"234", LayoutMatch::kYes, LayoutMatch::kYes},
      {"23", LayoutMatch::kNo, LayoutMatch::kYes},
      {"2", LayoutMatch::kNo, LayoutMatch::kYes},
      {"2345", LayoutMatch::kNo, LayoutMatch::kNo},
      {"24", LayoutMatch::kNo, LayoutMatch::kNo},
      {"", LayoutMatch::kNo, LayoutMatch::kYes},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    EXPECT_EQ(path_matches_layout_exact(path, 0, c.keys, 1, nullptr), c.exact);
    EXPECT_EQ(path_matches_layout_prefix(path, 0, c.keys, 1, nullptr), c.prefix);
  }
  EXPECT_EQ(path_matches_layout_exact(path, 0, "adg", 0, nullptr), LayoutMatch::kYes) << "full keyboard";
  EXPECT_EQ(path_matches_layout_exact(path, 0, "adg", -1, nullptr), LayoutMatch::kYes) << "unknown layout";
  // On layout 2 a key is named by one of its letters: d also stands for f, and g for h, so "dg"
  // covers "fh".
  const CodePath fourteen = first_path("x\tfh\n");
  EXPECT_EQ(path_matches_layout_exact(fourteen, 0, "dg", 2, nullptr), LayoutMatch::kYes) << "f and h share keys";
}

// The weight decides first, and the kind is compared just for equal weights, in the order exact,
// abbreviation, prefix. A heavier prefix hit therefore replaces a lighter exact one, kind
// included.
TEST(OverlayHitMerge, KeepsTheHigherWeightAndOnEqualWeightsTheBetterKind) {
  const OverlayEntry heavy{"w", {}, 900};
  const OverlayEntry light{"w", {}, 500};
  using Kind = OverlayHitKind;
  struct Case {
    const char* name;
    const OverlayEntry* first;
    Kind first_kind;
    const OverlayEntry* second;
    Kind second_kind;
    OverlayHit result;
  };
  const Case cases[] = {
      {"abbreviation beats prefix", &light, Kind::kPrefix, &light, Kind::kAbbrev, {"w", 500, Kind::kAbbrev}},
      {"exact beats abbreviation", &light, Kind::kExact, &light, Kind::kAbbrev, {"w", 500, Kind::kExact}},
      {"higher weight takes its kind", &light, Kind::kExact, &heavy, Kind::kPrefix, {"w", 900, Kind::kPrefix}},
      {"lower weight changes nothing", &heavy, Kind::kPrefix, &light, Kind::kExact, {"w", 900, Kind::kPrefix}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HitMerge hits;
    // The return value tells whether the search was cancelled, not whether the hit was added; with
    // no token it is false.
    EXPECT_FALSE(hits.push_controlled(*c.first, c.first_kind, nullptr));
    EXPECT_FALSE(hits.push_controlled(*c.second, c.second_kind, nullptr));
    EXPECT_EQ(std::move(hits).take(), std::vector<OverlayHit>{c.result});
  }
  // The second "a" raises the weight to 3 but keeps the place of the first, ahead of "b". Results
  // are in order of first appearance, not of weight.
  HitMerge hits;
  hits.push_controlled(OverlayEntry{"a", {}, 1}, Kind::kPrefix, nullptr);
  hits.push_controlled(OverlayEntry{"b", {}, 2}, Kind::kPrefix, nullptr);
  hits.push_controlled(OverlayEntry{"a", {}, 3}, Kind::kPrefix, nullptr);
  EXPECT_EQ(std::move(hits).take(), (std::vector<OverlayHit>{{"a", 3, Kind::kPrefix}, {"b", 2, Kind::kPrefix}}));
}

// Cancellation has its own result, kCancelled, so that a caller cannot mistake a stopped match for
// kNo. A push with a fired token returns true and stores nothing.
TEST(OverlaySearchCancellation, AFiredTokenStopsEverySearchAndLeavesHitsAlone) {
  const Overlay overlay = overlay_of("zh", "北京\tbei jing\n");
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(overlay.codes_with_prefix_controlled("beijing", &token).ok());
  EXPECT_FALSE(overlay.abbrev_hits_controlled("bj", &token).ok());
  const CodePath& path = overlay.entries[0].paths[0];
  EXPECT_EQ(match_path_controlled(path, 1, "jing", &token), PathMatch::kCancelled);
  EXPECT_EQ(path_matches_layout_exact(path, 0, "234", 1, &token), LayoutMatch::kCancelled);
  EXPECT_EQ(path_matches_layout_prefix(path, 0, "234", 1, &token), LayoutMatch::kCancelled);
  HitMerge hits;
  EXPECT_TRUE(hits.push_controlled(overlay.entries[0], OverlayHitKind::kExact, &token));
  EXPECT_TRUE(std::move(hits).take().empty());
}

}  // namespace
}  // namespace ime::overlay
