// Candidate pages of the realtime Chinese decoder on the Chinese folder built
// from real data.

#include <set>
#include <stdexcept>
#include <string>
#include <variant>
#include <vector>

#include <gtest/gtest.h>

#include "chinese/pinyin/keys.h"
#include "chinese_engine.h"
#include "zh_decode_run.h"

namespace tolv::langdata {
namespace {

using ime::realtime_product::Publication;
using ime::realtime_product::ZhAnalysisRequest;
using ime::realtime_product::ZhCandidateSource;

// Runs the decoder once and returns decoder, graph and selection together; page() takes all three
// from the same run. An error and a result without a graph both throw, since the helper has to
// return a value.
tools::ZhDecodeRun decode(std::string_view keys, std::uint32_t layout) {
  auto run = tools::run_zh_decode(chinese(), keys, layout, 0, 1);
  if (!run) throw std::runtime_error(run.error().message);
  if (!*run) throw std::runtime_error("no graph");
  return std::move(**run);
}

ZhAnalysisRequest request(std::string_view keys, std::uint32_t layout, std::size_t desired) {
  ZhAnalysisRequest request;
  request.keys = keys;
  request.layout = layout;
  request.desired_count = desired;
  return request;
}

// Asks for one row more than the query desires, so a query for 300 may bring 301. Errors become
// exceptions, so a test that expects an error has to call assemble itself.
std::vector<Publication> page(tools::ZhDecodeRun& run, const ZhAnalysisRequest& request,
                              const ime::ImeQueryToken* token = nullptr) {
  auto rows = run.decoder.assemble(run.graph, request.keys, request.keys.size(), run.graph, request,
                                   run.selection, request.desired_count + 1, token);
  if (!rows) throw std::runtime_error(rows.error().message);
  return std::move(*rows);
}

// Checks the two leading rows, then rules that hold for the whole page: no text twice, no more
// rows than asked for, and the raw row in its place.
TEST(ZhPageRealData, LeadsWithTheEverydayReadingThenItsFirstWord) {
  struct Case {
    const char* pinyin;
    std::uint32_t layout;
    const char* lead;
    const char* first_word;
  };
  const Case cases[] = {
      {"zhongguoren", ime::pinyin::kLayoutFull, "中国人", "中国"},
      {"nihaoshijie", ime::pinyin::kLayoutFull, "你好世界", "你好"},
      {"womenshi", ime::pinyin::kLayoutFull, "我们是", "我们"},
      {"zhongguoren", ime::pinyin::kLayoutT9, "中国人", "中国"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.pinyin) + (c.layout == 0 ? " on the keyboard" : " on the keypad"));
    // The cases are written in pinyin and turned into the keys of their layout: zhongguoren on the
    // keypad is 94664486736, which must still lead with 中国人.
    const std::string keys = ime::pinyin::keys_of(c.pinyin, c.layout);
    tools::ZhDecodeRun run = decode(keys, c.layout);
    const ZhAnalysisRequest query = request(keys, c.layout, 300);
    const std::vector<Publication> rows = page(run, query);
    // Stops the test before rows[1] is read from a page that is too short.
    ASSERT_GE(rows.size(), 2u);
    EXPECT_EQ(rows[0].candidate.w, c.lead);
    EXPECT_EQ(rows[1].candidate.w, c.first_word);
    // 中国 covers just a part of zhongguoren, so its row has to carry a partial path.
    EXPECT_TRUE(std::holds_alternative<ime::realtime_product::PartialPath>(rows[1].path));

    std::set<std::string> words;
    // insert reports false for a text already in the set, so a repeated row fails here and is
    // named.
    for (const Publication& row : rows) EXPECT_TRUE(words.insert(row.candidate.w).second) << row.candidate.w;
    EXPECT_LE(rows.size(), query.desired_count + 1);
    for (std::size_t i = 0; i < rows.size(); ++i) {
      if (rows[i].source != ZhCandidateSource::kRaw) continue;
      EXPECT_EQ(c.layout, ime::pinyin::kLayoutFull) << "no raw row on the keypad";
      // A raw row may stand in the last place alone, which also means that there can't be two of
      // them.
      EXPECT_EQ(i, rows.size() - 1);
    }

    // Every decoded row finishes with its receipt bound to the query.
    for (const Publication& row : rows) {
      auto finished = run.decoder.finish_publication(row, query, nullptr);
      ASSERT_TRUE(finished.ok()) << finished.error().message;
      EXPECT_EQ(finished->candidate.w, row.candidate.w);
      // The finished row has a path exactly when the row's path was not an UnboundPath, so a
      // receipt that is lost and one that appears from nowhere both fail.
      EXPECT_EQ(finished->path.has_value(),
                !std::holds_alternative<ime::realtime_product::UnboundPath>(row.path));
      if (finished->path) {
        EXPECT_TRUE(finished->path->query_matches(query));
      }
    }
  }
}

// A doubled or swapped letter is corrected for the lead only where the keys
// as typed read badly: never over a reading of them that abbreviates nothing.
TEST(ZhPageRealData, ACorrectedTypoLeadsOnlyWhereTheKeysAsTypedReadBadly) {
  struct Case {
    std::string keys;
    bool corrected;  // whether the lead corrects a typo
  };
  const Case cases[] = {
      {"ed", false},
      {"ald", false},
      {std::string(9, 'a'), false},
      {std::string(99, 'a'), false},
      {"hoa", true},
      {"nihoa", true},
      {"xiexei", true},
      {"zhognguo", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    const tools::ZhDecodeRun run = decode(c.keys, ime::pinyin::kLayoutFull);
    // The lead is dereferenced next, so a run that selected nothing has to stop here.
    ASSERT_TRUE(run.selection.selected);
    const ime::realtime_product::Explanation& lead = *run.selection.selected;
    // Tests the one bit, as the lead may carry other flags that don't matter here.
    EXPECT_EQ((lead.flags & ime::zh_realtime::kCorrectedFlag) != 0, c.corrected) << lead.candidate.w;
    // A key that is corrected away leaves a character out.
    if (c.keys.find_first_not_of('a') == std::string::npos) {
      // The sizes are in bytes: 啊 takes three in UTF-8, so nine keys need 27. Had one a been
      // dropped as a doubled letter, the lead would have 24, even if its flag said nothing of it.
      EXPECT_EQ(lead.candidate.w.size(), c.keys.size() * std::string("啊").size()) << lead.candidate.w;
    }
  }
}

// The spans are cut as the selected lead reads the keys. An apostrophe is a span of its own: xi'an
// gives three, and the typed separator is not lost from the composition.
TEST(ZhPageRealData, ComposesTheKeysAsTheLeadReadsThem) {
  struct Case {
    const char* keys;
    std::vector<std::string> spans;
  };
  const Case cases[] = {
      {"zhongguoren", {"zhong", "guo", "ren"}},
      {"nihaoshijie", {"ni", "hao", "shi", "jie"}},
      {"xi'an", {"xi", "'", "an"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.keys);
    tools::ZhDecodeRun run = decode(c.keys, ime::pinyin::kLayoutFull);
    const std::string_view keys = c.keys;
    auto composition = run.decoder.composition(keys, keys.size(), run.selection, nullptr);
    ASSERT_TRUE(composition.ok()) << composition.error().message;
    std::vector<std::string> spans;
    for (const auto& span : composition->spans) spans.push_back(span.text);
    EXPECT_EQ(spans, c.spans);
  }
}

// The token is cancelled before assemble is called, so the outcome doesn't hang on timing. The
// result has to be the error "cancelled" and not an empty list, which could pass for a page
// without candidates. The numbers follow page(): 11 is the length of zhongguoren, and 10 is the
// desired 9 and one more.
TEST(ZhPageRealData, ACancelledPageHasNoRows) {
  tools::ZhDecodeRun run = decode("zhongguoren", ime::pinyin::kLayoutFull);
  ime::ImeQueryToken token;
  token.cancel();
  auto rows = run.decoder.assemble(run.graph, "zhongguoren", 11, run.graph, request("zhongguoren", 0, 9),
                                   run.selection, 10, &token);
  ASSERT_FALSE(rows.ok());
  EXPECT_EQ(rows.error().message, "cancelled");
}

}  // namespace
}  // namespace tolv::langdata
