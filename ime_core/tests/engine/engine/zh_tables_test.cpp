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
  EXPECT_EQ(readings->skipped, 1u);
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
