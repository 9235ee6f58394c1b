// Fuzzy pairs on the Chinese folder as it ships: each pair the user enables
// reads the keys its way, and only a combination of pairs that are all
// enabled does (the n/l pair alone never reads lang as nan).

#include <set>
#include <stdexcept>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "chinese_engine.h"
#include "learning/choice_event/native_page_ref.h"
#include "learning/choice_receipt/choice_query.h"

namespace tolv::langdata {
namespace {

struct Page {
  std::string first;            // the first row's reading
  std::set<std::string> whole;  // the readings of the rows over all the keys
};

Page page_of(const std::string& keys, std::uint32_t mask) {
  ime::choice_receipt::ChoiceQuery query;
  query.keys = keys;
  query.desired_count = 40;
  query.fuzzy_mask = mask;
  const auto analysed = chinese_with_pairs().zh_analyze_realtime_controlled(query, nullptr);
  if (!analysed) throw std::runtime_error(analysed.error().message);
  Page page;
  for (const auto& row : analysed->candidates) {
    if (!row.p) continue;
    if (page.first.empty()) page.first = *row.p;
    if (row.n == keys.size()) page.whole.insert(*row.p);
  }
  return page;
}

TEST(ZhFuzzyPagesRealData, OfferOnlyTheReadingsOfTheEnabledPairs) {
  struct Case {
    const char* keys;
    std::uint32_t mask;
    std::set<std::string> first;    // what the first row may read
    std::set<std::string> offered;  // readings some row over all the keys has
    std::set<std::string> never;    // readings no row has
  };
  const Case cases[] = {
      // One pair alone.
      {"lang", 0x8, {"lang", "nang"}, {"lang"}, {"nan", "lan", "ran", "rang"}},
      {"zang", 0x1, {"zang", "zhang"}, {"zhang"}, {"zhan", "zan"}},
      {"sen", 0x4, {"sen", "shen"}, {"shen"}, {"sheng", "seng"}},
      // fang would be the completion of the last syllable, so the pair is
      // typed before another syllable.
      {"fanma", 0x10, {"fan'ma", "han'ma"}, {"han'ma"}, {"hang'ma", "fang'ma"}},
      {"lang", 0x40, {"lang", "lan"}, {"lan"}, {"nan", "nang", "rang"}},
      {"sen", 0x80, {"sen", "seng"}, {"seng"}, {"shen", "sheng"}},
      // The pairs a combination joins, enabled together.
      {"lang", 0x48, {"lang", "nang", "lan", "nan"}, {"nan", "lan"}, {"ran", "rang"}},
      {"zang", 0x41, {"zang", "zhang", "zan", "zhan"}, {"zhan", "zan"}, {}},
      {"sen", 0x84, {"sen", "shen", "seng", "sheng"}, {"sheng", "shen"}, {}},
      {"fanma", 0x50, {"fan'ma", "han'ma", "fang'ma", "hang'ma"}, {"han'ma", "fang'ma"}, {}},
      // Two words, each read by the one pair enabled.
      {"zangsen", 0x5, {"zang'sen", "zhang'sen", "zang'shen", "zhang'shen"}, {}, {"zhan'sheng", "zhan'shen"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.keys) + " with mask " + std::to_string(c.mask));
    const Page page = page_of(c.keys, c.mask);
    EXPECT_TRUE(c.first.contains(page.first)) << "first row reads " << page.first;
    for (const std::string& reading : c.offered) EXPECT_TRUE(page.whole.contains(reading)) << reading;
    for (const std::string& reading : c.never) EXPECT_FALSE(page.whole.contains(reading)) << reading;
  }
}

}  // namespace
}  // namespace tolv::langdata
