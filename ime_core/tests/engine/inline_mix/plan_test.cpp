/*
 * Turns requests into inline plans and compares the outcome with hand-written lists. The table
 * cases go through check(), which plans against the small fixture tables, replays the plan with
 * apply() and compares the resulting list and the removed positions. The JSON tests then cover
 * write_plan() on hand-made plans and plan_json() from request text to plan text over the compiled
 * tables.
 */
#include "engine/inline_mix/plan.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <string>
#include <vector>

#include "engine/inline_mix/fixture_tables.h"

namespace ime::inline_mix {
namespace {

using testing::fixture_tables;

// The candidate list the host shows after applying the plan: the removed
// candidate dropped, then each row inserted at its index, which must never lie
// beyond the list of that moment.
std::vector<std::string> apply(const InlinePlan& plan, const std::vector<std::string>& words) {
  // Removed positions refer to the original words, so they are filtered out before a row goes in.
  // Inserting first would shift the candidates and make the same numbers point at other entries.
  std::vector<std::string> list;
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (std::find(plan.remove.begin(), plan.remove.end(), i) == plan.remove.end()) list.push_back(words[i]);
  }
  // A row's index counts the rows inserted before it. For 猫 的 是 了 不 在 with rows at 1, 2 and 4, the
  // two emoji land behind 猫, 的 is pushed to 3, and the English word at 4 comes right after 的.
  for (const InlineRow& row : plan.rows) {
    EXPECT_LE(row.index, list.size()) << row.text;
    // EXPECT_LE records the failure but carries on, and inserting past the end would be undefined
    // behaviour, so the replay stops here.
    if (row.index > list.size()) break;
    // The prefix tells an inserted row from a candidate with the same text: a kept "zoo" and an
    // inserted "EN:zoo" must not compare equal.
    const std::string shown = (row.kind == InlineKind::kEnglish ? "EN:" : "EMOJI:") + row.text;
    list.insert(list.begin() + static_cast<std::ptrdiff_t>(row.index), shown);
  }
  return list;
}

// The fields from keys to emoji follow the order in which check() fills the Request.
struct Case {
  const char* name;
  std::string keys;
  std::uint32_t layout;
  std::vector<std::string> words;
  bool english;
  bool emoji;
  std::vector<std::string> expected;  // the list after applying the plan
  // Positions in words as given, before anything is dropped or inserted; an empty list means no
  // candidate is taken away.
  std::vector<std::size_t> remove;
};

// Longer than the four candidates a word may be placed behind, so a row at 4 is distinguishable
// from a row at the end.
const std::vector<std::string> kSix = {"我", "的", "是", "了", "不", "在"};

// Indices must rise strictly: a second row at the same index would push the first one back, and
// the index would no longer be the row's place in the final list. The loop starts at 1 and looks
// back, so a plan with no row or one row compares nothing.
void check(const Case& c) {
  SCOPED_TRACE(c.name);
  const Request request{c.keys, c.layout, c.words, c.english, c.emoji};
  const InlinePlan plan = inline_mix::plan(fixture_tables(), request);
  EXPECT_EQ(plan.remove, c.remove);
  EXPECT_EQ(apply(plan, c.words), c.expected);
  for (std::size_t i = 1; i < plan.rows.size(); ++i) EXPECT_LT(plan.rows[i - 1].index, plan.rows[i].index);
}

// Emoji are off here, so a plan holds at most the English word. On layout 0 the word goes to 0
// when the keys have no reading, or a partial one and an override entry; otherwise it goes to 4,
// or to the end of a shorter list, so "hang" with two candidates lands at 2. Layouts 1 and 2 are
// stricter: a partial reading lets only an override through, and a whole reading on T9 gives no
// word.
TEST(InlineMixPlan, PlacesTheEnglishWordByHowItsKeysRead) {
  // The row carries the word's display, not the keys, which is why "ok" yields "OK". On T9, 25569
  // spells alloy: 2 for a, 5 twice for l, 6 for o, 9 for y.
  const Case cases[] = {
      {"no reading: first", "zoo", 0, kSix, true, false, {"EN:zoo", "我", "的", "是", "了", "不", "在"}, {}},
      {"whole reading: behind four",
       "hang",
       0,
       kSix,
       true,
       false,
       {"我", "的", "是", "了", "EN:hang", "不", "在"},
       {}},
      {"whole reading with fewer candidates: last",
       "hang",
       0,
       {"我", "的"},
       true,
       false,
       {"我", "的", "EN:hang"},
       {}},
      {"upper-case keys are lowered on the full keyboard",
       "HaNg",
       0,
       kSix,
       true,
       false,
       {"我", "的", "是", "了", "EN:hang", "不", "在"},
       {}},
      {"partial reading, override: first",
       "ok",
       0,
       kSix,
       true,
       false,
       {"EN:OK", "我", "的", "是", "了", "不", "在"},
       {}},
      {"partial reading, other word: behind four",
       "bus",
       0,
       kSix,
       true,
       false,
       {"我", "的", "是", "了", "EN:bus", "不", "在"},
       {}},
      {"T9, no reading: smallest rank first",
       "25569",
       1,
       kSix,
       true,
       false,
       {"EN:alloy", "我", "的", "是", "了", "不", "在"},
       {}},
      {"T9, whole reading: none", "4264", 1, kSix, true, false, kSix, {}},
      {"T9, partial reading, override: first",
       "65",
       1,
       kSix,
       true,
       false,
       {"EN:OK", "我", "的", "是", "了", "不", "在"},
       {}},
      {"T9, partial reading, other word: none", "287", 1, kSix, true, false, kSix, {}},
      {"dual, no reading: first",
       "act",
       2,
       kSix,
       true,
       false,
       {"EN:act", "我", "的", "是", "了", "不", "在"},
       {}},
      {"dual, partial reading, other word: none", "bat", 2, kSix, true, false, kSix, {}},
      {"dual keys are not lowered", "ACT", 2, kSix, true, false, kSix, {}},
      {"layout 7 offers no word", "zoo", 7, kSix, true, false, kSix, {}},
      {"English switched off", "zoo", 0, kSix, false, false, kSix, {}},
      {"unknown keys", "qqq", 0, kSix, true, false, kSix, {}},
      {"empty words: first whatever the target", "hang", 0, {}, true, false, {"EN:hang"}, {}},
  };
  for (const Case& c : cases) check(c);
}

// With the word shown at position p and its target at t, p up to t leaves the list alone, with no
// row and no removal. A larger p gives both: "hang" at 7 with target 4 is removed at 7 and
// inserted at 4. The removed position lies behind the target, so dropping it does not move the
// insertion point.
TEST(InlineMixPlan, AWordAlreadyShownStaysOrMovesForward) {
  // With "zoo" at 1 and 2, position 1 is removed and the second copy remains as an ordinary
  // candidate.
  const Case cases[] = {
      {"shown at its target 0", "zoo", 0, {"zoo", "我", "的"}, true, false, {"zoo", "我", "的"}, {}},
      {"shown before its target 4",
       "hang",
       0,
       {"我", "的", "是", "hang", "不"},
       true,
       false,
       {"我", "的", "是", "hang", "不"},
       {}},
      {"shown at its target 4",
       "hang",
       0,
       {"我", "的", "是", "了", "hang"},
       true,
       false,
       {"我", "的", "是", "了", "hang"},
       {}},
      {"shown at 7: moved to 4",
       "hang",
       0,
       {"我", "的", "是", "了", "不", "在", "有", "hang", "人"},
       true,
       false,
       {"我", "的", "是", "了", "EN:hang", "不", "在", "有", "人"},
       {7}},
      {"only the first copy counts",
       "zoo",
       0,
       {"我", "zoo", "zoo"},
       true,
       false,
       {"EN:zoo", "我", "zoo"},
       {1}},
      {"the display, not the keys, is compared",
       "ok",
       0,
       {"我", "ok", "OK"},
       true,
       false,
       {"EN:OK", "我", "ok"},
       {2}},
      {"shown in a list shorter than its target", "hang", 0, {"我", "hang"}, true, false, {"我", "hang"}, {}},
  };
  for (const Case& c : cases) check(c);
}

// Texts are visited in list order, with the English word taking its turn at its insertion point.
// The first text that has an emoji line ends the search, even if its emoji are already shown: 坏
// leads to 好, which is a candidate, so 猫 further on gets nothing.
TEST(InlineMixPlan, EmojiFollowTheTextWhoseKeywordsGaveThem) {
  // The English word does not split a run of emoji. With 猫 at 2 its emoji take 3 and 4, so "hang"
  // moves from its target 4 to 5. With 猫 at 0 the emoji take 1 and 2, and "hang" still ends up at
  // 4 of the final list.
  const Case cases[] = {
      {"on kept candidate 2, English target 4: after the emoji",
       "hang",
       0,
       {"我", "的", "猫", "是", "了", "不"},
       true,
       true,
       {"我", "的", "猫", "EMOJI:🐱", "EMOJI:😺", "EN:hang", "是", "了", "不"},
       {}},
      {"on kept candidate 4, English first at 4",
       "hang",
       0,
       {"我", "的", "是", "了", "狗", "不"},
       true,
       true,
       {"我", "的", "是", "了", "EN:hang", "狗", "EMOJI:🐶", "EMOJI:🐕", "不"},
       {}},
      {"on kept candidate 0, English still at its target",
       "hang",
       0,
       {"猫", "的", "是", "了", "不", "在"},
       true,
       true,
       {"猫", "EMOJI:🐱", "EMOJI:😺", "的", "EN:hang", "是", "了", "不", "在"},
       {}},
      {"on a kept candidate with fewer candidates than the target: English last",
       "hang",
       0,
       {"猫", "的"},
       true,
       true,
       {"猫", "EMOJI:🐱", "EMOJI:😺", "的", "EN:hang"},
       {}},
      {"on a kept candidate, English target 0: first",
       "ok",
       0,
       {"猫", "的"},
       true,
       true,
       {"EN:OK", "猫", "EMOJI:🐱", "EMOJI:😺", "的"},
       {}},
      {"on the English word: right after it",
       "zoo",
       0,
       kSix,
       true,
       true,
       {"EN:zoo", "EMOJI:🦁", "EMOJI:🐘", "我", "的", "是", "了", "不", "在"},
       {}},
      {"the English word is visited before the candidate at its point",
       "zoo",
       0,
       {"猫", "的"},
       true,
       true,
       {"EN:zoo", "EMOJI:🦁", "EMOJI:🐘", "猫", "的"},
       {}},
      {"English word visited at the end of a short list",
       "hang",
       0,
       {"的"},
       true,
       true,
       {"的", "EN:hang"},
       {}},
      {"empty words: emoji from the English word",
       "zoo",
       0,
       {},
       true,
       true,
       {"EN:zoo", "EMOJI:🦁", "EMOJI:🐘"},
       {}},
      {"without English", "hang", 0, {"我", "猫"}, false, true, {"我", "猫", "EMOJI:🐱", "EMOJI:😺"}, {}},
      {"emoji switched off", "hang", 0, {"猫", "的"}, false, false, {"猫", "的"}, {}},
      {"an emoji equal to a candidate is left out",
       "hang",
       0,
       {"好", "的"},
       false,
       true,
       {"好", "EMOJI:👍", "的"},
       {}},
      {"a line whose emoji are all shown ends the search",
       "hang",
       0,
       {"坏", "好", "猫"},
       false,
       true,
       {"坏", "好", "猫"},
       {}},
      {"a moved word brings its emoji",
       "zoo",
       0,
       {"我", "猫", "zoo"},
       true,
       true,
       {"EN:zoo", "EMOJI:🦁", "EMOJI:🐘", "我", "猫"},
       {2}},
  };
  for (const Case& c : cases) check(c);
}

TEST(InlineMixPlan, WritesCompactJsonRowsFirst) {
  InlinePlan plan;
  plan.rows = {
      {"AI", InlineKind::kEnglish, 0}, {"🐱", InlineKind::kEmoji, 3}, {"a\"b\\", InlineKind::kEnglish, 5}};
  plan.remove = {7};
  const auto text = write_plan(plan);
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text,
            R"({"rows":[{"text":"AI","kind":"english","index":0},{"text":"🐱","kind":"emoji","index":3},)"
            R"({"text":"a\"b\\","kind":"english","index":5}],"remove":[7]})");
  // An empty plan still writes both members, as empty arrays.
  EXPECT_EQ(*write_plan(InlinePlan{}), R"({"rows":[],"remove":[]})");
}

TEST(InlineMixPlan, AnUnwritableTextIsAResponseError) {
  InlinePlan plan;
  // The byte 0xFF cannot occur in UTF-8, so no JSON string can carry it; the failure has to come
  // back as an error value.
  plan.rows = {{"\xff", InlineKind::kEmoji, 0}};
  const auto text = write_plan(plan);
  ASSERT_FALSE(text);
  EXPECT_NE(text.error().message.find("invalid UTF-8"), std::string::npos) << text.error().message;
}

// The whole path over the compiled tables, checked with an independent reader.
TEST(InlineMixPlanJson, PlansRequestsWithTheCompiledTables) {
  // The keys are lowered to find the entry whose display is "iPhone". That text is already at 1,
  // behind target 0, so the plan removes 1 and inserts at 0.
  const auto text = plan_json(R"({"keys":"IPHONE","layout":0,"words":["我","iPhone"],)"
                              R"("zh_mixed_english":true,"emoji_suggest":false})");
  ASSERT_TRUE(text) << text.error().message;
  EXPECT_EQ(*text, R"({"rows":[{"text":"iPhone","kind":"english","index":0}],"remove":[1]})");

  // The same request as an unnamed array. The checks look at the kind and place of the emoji but
  // not at which emoji they are.
  const auto with_emoji = plan_json(R"(["hang",0,["猫","的","是","了","不"],true,true])");
  ASSERT_TRUE(with_emoji) << with_emoji.error().message;
  const auto plan = nlohmann::json::parse(*with_emoji);
  ASSERT_EQ(plan["rows"].size(), 3u);
  EXPECT_EQ(plan["rows"][0]["kind"], "emoji");
  EXPECT_EQ(plan["rows"][0]["index"], 1);
  EXPECT_EQ(plan["rows"][2]["text"], "hang");
  EXPECT_EQ(plan["rows"][2]["index"], 4);
  EXPECT_TRUE(plan["remove"].empty());
}

TEST(InlineMixPlanJson, BadRequestsFailWithTheRequestPrefix) {
  // Three more members are missing too, but "layout" is the one reported.
  const auto text = plan_json(R"({"keys":"a"})");
  ASSERT_FALSE(text);
  EXPECT_TRUE(text.error().message.starts_with("inline mix request: missing member \"layout\""))
      << text.error().message;
  // Finding neither a word nor an emoji is a success with an empty plan, not an error.
  const auto nothing = plan_json(R"(["xq",0,[],true,true])");
  ASSERT_TRUE(nothing);
  EXPECT_EQ(*nothing, R"({"rows":[],"remove":[]})");
}

}  // namespace
}  // namespace ime::inline_mix
