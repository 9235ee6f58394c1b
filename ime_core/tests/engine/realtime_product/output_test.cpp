/*
 * Tests Output, which fills a candidate page up to a limit, drops repeated words and says through
 * its return value whether it wants more rows. Rows come in through add and base; pending rows
 * wait for the first base row, or for finish_base if none came. finish_raw is called last and puts
 * the raw keys at the end if there is room.
 */
#include "engine/realtime_product/output.h"

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

namespace ime::realtime_product {
namespace {

Publication row(const char* word, ZhCandidateSource source = ZhCandidateSource::kNative) {
  Publication p;
  p.candidate.w = word;
  p.source = source;
  return p;
}

zh_lattice::ZhCand raw_row(const char* keys) {
  zh_lattice::ZhCand c;
  c.w = keys;
  c.n = 5;
  return c;
}

std::vector<std::string> words(const Output& output) {
  std::vector<std::string> out;
  for (const Publication& p : output.rows()) out.push_back(p.candidate.w);
  return out;
}

TEST(Output, StopsWantingRowsAtTheLimit) {
  Output output(3, {}, std::nullopt);
  EXPECT_TRUE(output.add(row("你")));
  // Returns true because a dropped repeat takes no place; two are still free.
  EXPECT_TRUE(output.add(row("你")));  // a repeated word is dropped
  EXPECT_TRUE(output.add(row("好")));
  EXPECT_FALSE(output.add(row("号")));  // the third placement fills the page
  EXPECT_FALSE(output.add(row("浩")));  // and nothing more is placed
  EXPECT_EQ(words(output), (std::vector<std::string>{"你", "好", "号"}));
}

// A native row with the raw text is held back, so nihao offered first still ends up after 你好. The
// raw row gets no reserved place: at limit 2 two words fill the page and it is left out.
TEST(Output, KeepsTheRawTextForTheRawRowAtTheEnd) {
  struct Case {
    const char* name;
    std::size_t limit;
    std::vector<std::string> offered;
    std::vector<std::string> page;
  };
  const Case cases[] = {
      {"raw text offered as a native row", 5, {"nihao", "你好"}, {"你好", "nihao"}},
      {"room left for the raw row", 5, {"你好", "拟好"}, {"你好", "拟好", "nihao"}},
      {"page filled before the raw row", 2, {"你好", "拟好", "尼好"}, {"你好", "拟好"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Output output(c.limit, {}, raw_row("nihao"));
    for (const std::string& w : c.offered) output.add(row(w.c_str()));
    output.finish_raw();
    EXPECT_EQ(words(output), c.page);
    output.finish_raw();  // the raw row is placed once at most
    EXPECT_EQ(words(output), c.page);
  }
  Output output(5, {}, raw_row("nihao"));
  output.finish_raw();
  ASSERT_EQ(output.rows().size(), 1u);
  EXPECT_EQ(output.rows()[0].source, ZhCandidateSource::kRaw);
  EXPECT_TRUE(std::holds_alternative<UnboundPath>(output.rows()[0].path));
  EXPECT_EQ(output.rows()[0].candidate.n, 5u);
}

TEST(Output, PlacesPendingRowsAfterTheFirstBaseRowOnly) {
  std::vector<Publication> pending = {row("泥", ZhCandidateSource::kOverlay),
                                      row("倪", ZhCandidateSource::kOverlay)};
  Output output(10, std::move(pending), std::nullopt);
  EXPECT_TRUE(output.add(row("尼")));
  // The row from add does not release the pending ones; this base row does, and they go directly
  // behind it. The next base row then places only itself.
  EXPECT_TRUE(output.base(row("你")));
  EXPECT_TRUE(output.base(row("呢")));
  EXPECT_TRUE(output.finish_base());
  EXPECT_EQ(words(output), (std::vector<std::string>{"尼", "你", "泥", "倪", "呢"}));
}

TEST(Output, PlacesPendingRowsAtFinishWhenNoBaseRowCame) {
  Output output(10, {row("泥"), row("尼")}, std::nullopt);
  // 尼 is placed before the pending row of the same word, so finish_base adds only 泥.
  EXPECT_TRUE(output.add(row("尼")));
  EXPECT_TRUE(output.finish_base());
  EXPECT_TRUE(output.add(row("你")));
  EXPECT_EQ(words(output), (std::vector<std::string>{"尼", "泥", "你"}));
}

TEST(Output, StopsFlushingPendingRowsWhenThePageFills) {
  struct Case {
    const char* name;
    std::size_t limit;
    bool base_answer;
    std::vector<std::string> page;
  };
  // base answers for the page as it stands after the flush. At limit 2 one pending row fits and
  // the answer is false; at limit 4 three rows leave a place and it is true.
  const Case cases[] = {
      // A refused base row leaves the pending rows for finish_base.
      {"base row fills the page", 1, false, {"你"}},
      {"pending rows fill the page", 2, false, {"你", "泥"}},
      {"room for everything", 4, true, {"你", "泥", "倪"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Output output(c.limit, {row("泥"), row("倪")}, std::nullopt);
    EXPECT_EQ(output.base(row("你")), c.base_answer);
    EXPECT_EQ(words(output), c.page);
  }
  Output refused(1, {row("泥")}, std::nullopt);
  EXPECT_FALSE(refused.base(row("你")));
  // A full page keeps refusing, and the pending row is dropped.
  EXPECT_FALSE(refused.finish_base());
  EXPECT_EQ(words(refused), (std::vector<std::string>{"你"}));
}

}  // namespace
}  // namespace ime::realtime_product
