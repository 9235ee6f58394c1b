/*
 * Loads Chinese reading and conversion tables into an engine and checks what its lookups then
 * answer. A reading row holds a word, its pinyin and a count; a lookup by word id gives the
 * natural log of that reading's share of the word's counts, whether asked by text or by syllable
 * ids. An engine for another language accepts the call but reads nothing.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "engine/engine/engine.h"
#include "engine/engine/engine_fixture.h"

namespace ime::engine {
namespace {

using testing::LanguageFolder;

TEST(EngineChineseTables, LoadReadingsAndConversionIntoChineseAssets) {
  LanguageFolder folder;
  Engine engine = folder.shell("zh", {{"行", 1}, {"银行", 1}});
  const auto readings =
      engine.load_zh_readings(folder.write("zh_reading.tsv", "行\txing\t1\n行\thang\t3\nbad\n"));
  ASSERT_TRUE(readings.ok());
  EXPECT_EQ(readings->accepted, 2u);
  // The row "bad" has no fields after the word; it is skipped and does not fail the load.
  EXPECT_EQ(readings->skipped, 1u);
  // The id is that of the word 行. Its counts are 1 and 3, so "hang" gets ln(3/4), while the
  // unlisted "heng" gets 0.
  const std::uint32_t hang = *engine.assets().lexicon.word_id("行");
  EXPECT_EQ(engine.zh_reading_ln(hang, "hang"), std::log(0.75));
  EXPECT_EQ(engine.zh_reading_ln(hang, "heng"), 0.0);

  const auto& table = *engine.assets().zh->table;
  const pinyin::Sid sids[] = {*table.sid_of("hang")};
  EXPECT_EQ(*engine.zh_reading_sids_ln_controlled(hang, sids, nullptr), std::log(0.75));
  ImeQueryToken token;
  token.cancel();
  EXPECT_FALSE(engine.zh_reading_sids_ln_controlled(hang, sids, &token).ok());

  ASSERT_TRUE(engine.load_zh_s2t(folder.write("zh_s2t.tsv", "银行\t銀行\n")).ok());
  ASSERT_TRUE(engine.assets().zh->s2t.has_value());
  EXPECT_EQ(engine.assets().zh->s2t->convert("银行"), "銀行");
}

TEST(EngineChineseTables, ReadingsFindTheirWordsInAnyOrder) {
  LanguageFolder folder;
  Engine engine = folder.shell("zh", {{"中", 1}, {"中国", 1}, {"国", 1}, {"行", 1}});
  // In lexicon order, then backwards, then a word twice and one unknown.
  const auto readings = engine.load_zh_readings(
      folder.write("zh_reading.tsv",
                   "中\tzhong\t1\n中国\tzhong'guo\t1\n国\tguo\t1\n行\thang\t1\n国\tguo\t1\n中\tzhong\t1\n"
                   "中\tzhong\t2\n行\txing\t3\n外\twai\t1\n"));
  ASSERT_TRUE(readings.ok());
  // Eight of nine rows count: repeated rows are accepted, and only 外, which the lexicon lacks, is
  // left out.
  EXPECT_EQ(readings->accepted, 8u);
  const auto id = [&](const char* word) { return *engine.assets().lexicon.word_id(word); };
  EXPECT_EQ(engine.zh_reading_ln(id("中"), "zhong"), 0.0);
  EXPECT_EQ(engine.zh_reading_ln(id("中国"), "zhong'guo"), 0.0);
  EXPECT_EQ(engine.zh_reading_ln(id("国"), "guo"), 0.0);
  // The two rows of 行 stand apart in the text yet share one total, giving 1/(1 + 3) and 3/(1 + 3).
  EXPECT_EQ(engine.zh_reading_ln(id("行"), "hang"), std::log(0.25));
  EXPECT_EQ(engine.zh_reading_ln(id("行"), "xing"), std::log(0.75));
}

TEST(EngineChineseTables, OtherLanguagesReadNothingAndAnswerZero) {
  LanguageFolder folder;
  Engine engine = folder.shell("latin", {{"a", 1}});
  const auto load = engine.load_zh_readings(folder.write("r.tsv", "a\txing\t1\n"));
  ASSERT_TRUE(load.ok());
  EXPECT_FALSE(load->read);
  EXPECT_EQ(engine.zh_reading_ln(0, "xing"), 0.0);
  EXPECT_EQ(*engine.zh_reading_sids_ln_controlled(0, {}, nullptr), 0.0);
}

}  // namespace
}  // namespace ime::engine
