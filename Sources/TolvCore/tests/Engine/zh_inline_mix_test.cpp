/*
 * Checks the three steps of mixing English and emoji into Chinese candidates: asking a planner for
 * a plan, decoding its JSON reply, and applying the plan to a list. The apply and decode tests
 * call those functions directly with fixed values. The plan tests mostly pass FakePlanner in place
 * of the engine's functions; it keeps its state in statics, which the fixture resets in part
 * before each test, and a recording log collects the warnings. The last test passes no planner and
 * so runs the real engine through all three steps.
 */
#include "TolvCore/Engine/zh_inline_mix.h"

#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "TolvCore/Foundation/log.h"
#include "TolvCore/tests/recording_log.h"

namespace tolv::core {
namespace {

using ZhInlineMix::Plan;
using ZhInlineMix::Row;
using Kind = Row::Kind;

// Fills the optional reading and code fields too, so that comparing whole candidates shows whether
// apply dropped one of them.
Candidate chinese(std::string word) {
  return Candidate(std::move(word), 1, 2, "pin'yin", std::vector<std::string>{"t"}, CandidateOrigin::engine(),
                   std::nullopt, ChineseRowSource::native);
}

std::vector<Candidate> chineseList(std::initializer_list<const char*> words) {
  std::vector<Candidate> list;
  for (const char* word : words) list.push_back(chinese(word));
  return list;
}

std::vector<std::string> wordsOf(const std::vector<Candidate>& list) {
  std::vector<std::string> words;
  for (const Candidate& candidate : list) words.push_back(candidate.word);
  return words;
}

// Removal indices count in the list as given, while row indices count in the list after the
// removals and after the rows inserted so far.
TEST(ZhInlineMixApply, RemovesThenInsertsEachRowWhereTheListThenStands) {
  struct Case {
    const char* name;
    Plan plan;
    std::vector<std::string> words;
  };
  // For "last place", removing 1 leaves 你 and 他, and index 2 equals the new length, so the row
  // goes to the end. For "rows follow each other", b's index 2 already counts a at 1. In the case
  // of rows outside the list, y asks for 4 while the list has 3 entries and is dropped; z at 3 is
  // then appended.
  const Case cases[] = {
      {"empty plan", {}, {"你", "我", "他"}},
      {"replaces the first", {{{"iPhone", Kind::english, 0}}, {0}}, {"iPhone", "我", "他"}},
      {"rows follow each other", {{{"a", Kind::english, 1}, {"b", Kind::emoji, 2}}, {}}, {"你", "a", "b", "我", "他"}},
      {"last place", {{{"end", Kind::english, 2}}, {1}}, {"你", "他", "end"}},
      {"repeats and strays removed once", {{}, {2, 2, 3, 99, -1}}, {"你", "我"}},
      {"rows outside the list left out", {{{"x", Kind::emoji, -1}, {"y", Kind::emoji, 4}, {"z", Kind::emoji, 3}}, {}},
       {"你", "我", "他", "z"}},
      {"a word already shown is still added", {{{"我", Kind::english, 0}}, {}}, {"我", "你", "我", "他"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(wordsOf(ZhInlineMix::apply(c.plan, chineseList({"你", "我", "他"}))), c.words);
  }
}

TEST(ZhInlineMixApply, MakesPlainRowsAndKeepsTheChineseOnesWhole) {
  // Index 2 is valid only because "ok" went in first: the list starts with one entry and has two
  // when the emoji's turn comes.
  const auto list =
      ZhInlineMix::apply({{{"ok", Kind::english, 0}, {"😀", Kind::emoji, 2}}, {}}, chineseList({"好"}));
  ASSERT_EQ(list.size(), 3u);
  // An inserted row has no reading, codes or row source; its origin tells which kind it is.
  EXPECT_EQ(list[0], Candidate("ok", 0, -1, std::nullopt, std::nullopt, CandidateOrigin::english(), std::nullopt,
                               std::nullopt));
  EXPECT_EQ(list[1], chinese("好"));
  EXPECT_EQ(list[2], Candidate("😀", 0, -1, std::nullopt, std::nullopt, CandidateOrigin::emoji(), std::nullopt,
                               std::nullopt));
}

TEST(ZhInlineMixDecode, ReadsTheEngineReply) {
  // Unknown members such as score and extra are passed over, and 2.0 counts as the whole number 2.
  const auto plan = ZhInlineMix::decodePlan(
      R"({"rows":[{"text":"iPhone","kind":"english","index":0,"score":3},{"text":"😀","kind":"emoji","index":2.0}],)"
      R"("remove":[1],"extra":{"a":[1]}})");
  ASSERT_TRUE(plan) << plan.error();
  EXPECT_EQ(*plan, (Plan{{{"iPhone", Kind::english, 0}, {"😀", Kind::emoji, 2}}, {1}}));
}

TEST(ZhInlineMixDecode, RefusesTheWholeReplyForAnyFault) {
  struct Case {
    const char* name;
    const char* json;
    const char* error;
  };
  // One bad row or index spoils the whole reply. In "row not an object" the first row is valid,
  // yet no partial plan comes back. The error names the place with its index, as in rows[1].
  const Case cases[] = {
      {"not JSON", R"({"rows":[)", "the reply is not JSON"},
      {"not an object", "[]", "the reply is not an object"},
      {"no remove", R"({"rows":[]})", "remove is missing or not an array"},
      {"no rows", R"({"remove":[]})", "rows is missing or not an array"},
      {"unknown kind", R"({"rows":[{"text":"a","kind":"sticker","index":0}],"remove":[]})",
       "rows[0].kind is no known kind"},
      {"kind in capitals", R"({"rows":[{"text":"a","kind":"Emoji","index":0}],"remove":[]})",
       "rows[0].kind is no known kind"},
      {"no text", R"({"rows":[{"kind":"emoji","index":0}],"remove":[]})", "rows[0].text is missing or not a string"},
      {"fractional index", R"({"rows":[{"text":"a","kind":"emoji","index":0.5}],"remove":[]})",
       "rows[0].index is missing or not a whole number"},
      {"index as text", R"({"rows":[{"text":"a","kind":"emoji","index":"0"}],"remove":[]})",
       "rows[0].index is missing or not a whole number"},
      {"row not an object", R"({"rows":[{"text":"a","kind":"emoji","index":0},1],"remove":[]})",
       "rows[1] is not an object"},
      {"remove of Booleans", R"({"rows":[],"remove":[true]})", "remove[0] is not a whole number"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto plan = ZhInlineMix::decodePlan(c.json);
    ASSERT_FALSE(plan);
    EXPECT_EQ(plan.error(), c.error);
  }
}

// An engine planner stand-in: records the request and answers what the test
// set; every reply is counted until released.
struct FakePlanner {
  // The planner is handed over as three static functions, which can't carry an object of their
  // own, so the test and the fake meet in these statics. No reply stands for a refusal.
  static inline std::optional<std::string> reply;
  static inline const char* lastError = nullptr;
  static inline std::string request;
  static inline int calls = 0;
  static inline int liveReplies = 0;

  static char* plan(const char* text) {
    ++calls;
    // Copies the text, so the test can still read the request after plan has returned.
    request = text;
    if (!reply) return nullptr;
    ++liveReplies;
    // The copy is allocated with malloc, which is why release gives it back with free. The counter
    // above goes up only for a reply that really has to be released.
    return strdup(reply->c_str());
  }
  static void release(char* text) {
    --liveReplies;
    std::free(text);
  }
  static const char* error() { return lastError; }
};

const ZhInlineMix::PlannerFunctions kFakePlanner{FakePlanner::plan, FakePlanner::release, FakePlanner::error};

class ZhInlineMixPlan : public ::testing::Test {
 protected:
  void SetUp() override {
    Log::useSystemLog(log_);
    // The statics outlive a test, so a reply, an error or a count from the test before has to be
    // cleared here.
    FakePlanner::reply.reset();
    FakePlanner::lastError = nullptr;
    FakePlanner::calls = 0;
  }
  void TearDown() override {
    Log::useSystemLog(nullptr);
    // A reply that was never released leaves the count above 0, and one released twice brings it
    // below.
    EXPECT_EQ(FakePlanner::liveReplies, 0);
  }

  std::shared_ptr<testing::RecordingLog> log_ = std::make_shared<testing::RecordingLog>();
};

TEST_F(ZhInlineMixPlan, SendsTheFiveMembersEvenWithBothKindsOff) {
  FakePlanner::reply = R"({"rows":[],"remove":[]})";
  const std::vector<std::string> words{"你好", "拟好"};
  EXPECT_EQ(ZhInlineMix::plan("nihao", 1, words, false, false, kFakePlanner), Plan{});
  // Both sides are compared as parsed JSON, so the order of members and the spacing of the request
  // don't matter.
  EXPECT_EQ(nlohmann::json::parse(FakePlanner::request),
            nlohmann::json::parse(
                R"({"keys":"nihao","layout":1,"words":["你好","拟好"],"zh_mixed_english":false,"emoji_suggest":false})"));
  EXPECT_TRUE(log_->take().empty());

  // Warming up sends a request with no keys and no words but with both kinds on. It gives no plan
  // back, so the request is what can be checked.
  ZhInlineMix::warmUp(kFakePlanner);
  EXPECT_EQ(nlohmann::json::parse(FakePlanner::request),
            nlohmann::json::parse(
                R"({"keys":"","layout":0,"words":[],"zh_mixed_english":true,"emoji_suggest":true})"));
}

TEST_F(ZhInlineMixPlan, EveryFaultIsOneWarningAndNoPlan) {
  struct Case {
    const char* name;
    std::string keys;
    std::optional<std::string> reply;
    const char* lastError;
    std::string warningStart;
    int calls;
  };
  // "ni\xC3" ends in the middle of a two-byte character. The encoding fails before the planner is
  // reached, hence 0 calls, though the reply set for it is valid. When the planner refuses without
  // an error text, the warning is its fixed beginning with nothing after it.
  const Case cases[] = {
      {"keys not UTF-8", "ni\xC3", R"({"rows":[],"remove":[]})", nullptr, "中英混输请求编码失败: ", 0},
      {"refused", "nihao", std::nullopt, "inline mix request: missing member", "中英混输请求被拒: inline mix request: missing member", 1},
      {"refused silently", "nihao", std::nullopt, nullptr, "中英混输请求被拒: ", 1},
      {"unknown kind", "nihao", R"({"rows":[{"text":"a","kind":"sticker","index":0}],"remove":[]})", nullptr,
       "中英混输结果解析失败: rows[0].kind is no known kind", 1},
      {"no remove", "nihao", R"({"rows":[]})", nullptr, "中英混输结果解析失败: remove", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    FakePlanner::reply = c.reply;
    FakePlanner::lastError = c.lastError;
    // SetUp runs once for the whole table, so the count has to start again for each case.
    FakePlanner::calls = 0;
    EXPECT_EQ(ZhInlineMix::plan(c.keys, 0, {}, true, true, kFakePlanner), std::nullopt);
    EXPECT_EQ(FakePlanner::calls, c.calls);
    // Taking the entries also empties the log, otherwise the second case would find two.
    const auto warnings = log_->take();
    ASSERT_EQ(warnings.size(), 1u);
    // Only the beginning is compared, since the rest of a message may be the wording of the JSON
    // library.
    EXPECT_TRUE(warnings[0].starts_with(c.warningStart)) << warnings[0];
  }
}

TEST_F(ZhInlineMixPlan, TheEnginePlansEnglishAmongChineseWords) {
  const std::vector<std::string> words{"我", "iPhone"};
  const auto plan = ZhInlineMix::plan("IPHONE", 0, words, true, false);
  ASSERT_TRUE(plan);
  // The list already shows iPhone at index 1. The plan removes it there, which leaves 我, and
  // inserts it at 0, so the word moves to the front and appears once.
  EXPECT_EQ(*plan, (Plan{{{"iPhone", Kind::english, 0}}, {1}}));
  EXPECT_EQ(wordsOf(ZhInlineMix::apply(*plan, chineseList({"我", "iPhone"}))),
            (std::vector<std::string>{"iPhone", "我"}));

  EXPECT_TRUE(log_->take().empty());
}

}  // namespace
}  // namespace tolv::core
