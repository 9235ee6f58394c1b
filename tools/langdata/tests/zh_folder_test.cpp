// The Chinese folder from a small table in the compiled table's shape and the
// installed conversion dictionaries.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "data/format/lexicon.h"
#include "kenlm_model.h"
#include "kenlm_writer.h"
#include "language_builders.h"
#include "staged_folder.h"
#include "temp_dir.h"

namespace tolv::langdata {
namespace {

using ime::testing::read_text;
using ime::testing::TempDir;

TEST(ZhFolder, SimplifiesMergesAndWeighsReadings) {
  TempDir dir;
  std::ofstream(dir / "table.txt") << "# syllabary:\n# - gan\n\n"
                                      "幹\tgan\t300\n"
                                      "乾\tgan\t20\n"
                                      "乾\tqian\t7.5\n"
                                      "中國\tzhong guo\t1.5e+03\n"
                                      "誒\tê\t4\n"
                                      "ㄓ\tzhi\t0\n"
                                      "綠\tlv\t9\n";
  // Without the language model: no word pairs.
  const std::filesystem::path sources[] = {dir / "table.txt", "/usr/share/opencc", "-", "-", "-"};
  {
    auto folder = StagedFolder::create(dir / "zh");
    ASSERT_TRUE(folder.ok());
    const auto built = build_zh(sources, *folder);
    ASSERT_TRUE(built.ok()) << built.error().message;
    ASSERT_TRUE(folder->commit().ok());
  }
  // 幹 and 乾 are both 干; a reading outside the pinyin table (ê) drops its row;
  // rows are in byte order, so the bopomofo letter comes first.
  EXPECT_EQ(read_text(dir / "zh" / "zh_reading.tsv"),
            "ㄓ\tzhi\t0.5\n"
            "中国\tzhong'guo\t1500\n"
            "干\tgan\t320\n"
            "干\tqian\t7.5\n"
            "绿\tlv\t9\n");
  EXPECT_EQ(read_text(dir / "zh" / "zh_translit.tsv"),
            "ㄓ\tzhi\n中国\tzhong'guo\n干\tgan\n干\tqian\n绿\tlv\n");
  const std::string s2t = read_text(dir / "zh" / "zh_s2t.tsv");
  EXPECT_NE(s2t.find("\n头\t頭\n"), std::string::npos);
  const std::string record = read_text(dir / "zh" / "SOURCES.txt");
  EXPECT_NE(record.find("package: rime-data-luna-pinyin\nversion: "), std::string::npos);
  EXPECT_NE(record.find("1 of 7 rows"), std::string::npos);
  EXPECT_NE(record.find("no word pairs"), std::string::npos);
  EXPECT_EQ(record.find("package: libime-data-language-model"), std::string::npos);
  // A word counts the sum of its readings' weights, rounded.
  auto lexicon = ime::format::Lexicon::open(dir / "zh" / "zh.imlx");
  ASSERT_TRUE(lexicon.ok()) << lexicon.error().message();
  EXPECT_EQ(lexicon->lang(), "zh");
  EXPECT_EQ(lexicon->word_count(), 4u);
  const auto dry = lexicon->word_id("干");
  ASSERT_TRUE(dry);
  EXPECT_EQ(lexicon->unigram(*dry), 328u);
}

// With a language model: its pairs of lexicon words become rows of a pair
// table, the weights are its own, a word it lacks has, as a context, the
// rows of the last of its words, and the segmentation table lists its words
// and the single characters.
TEST(ZhFolder, TakesWordPairsAndWeightsFromTheLanguageModel) {
  TempDir dir;
  std::ofstream(dir / "table.txt") << "中國\tzhong guo\t1000\n"
                                      "中國人\tzhong guo ren\t3000\n"
                                      "人中國\tren zhong guo\t10\n"
                                      "人\tren\t3000\n"
                                      "的\tde\t6000\n"
                                      "幹\tgan\t500\n";
  BackoffModel model;
  model.words = {{"<unk>", 0.001, 1.0}, {"中国", 0.2, 0.4}, {"人", 0.3, 1.0}, {"的", 0.499, 0.9}};
  model.pairs = {{1, 2, 0.5}, {1, 3, 0.45}};
  const std::vector<std::uint8_t> bytes = write_kenlm_model(model);
  std::ofstream(dir / "model.lm", std::ios::binary)
      .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  const std::filesystem::path sources[] = {dir / "table.txt", "/usr/share/opencc", dir / "model.lm", "-", "-"};
  {
    auto folder = StagedFolder::create(dir / "zh");
    ASSERT_TRUE(folder.ok());
    const auto built = build_zh(sources, *folder);
    ASSERT_TRUE(built.ok()) << built.error().message;
    ASSERT_TRUE(folder->commit().ok());
  }
  // 中国人 is no model word, 干 a single character.
  const std::string segmentation = read_text(dir / "zh" / "zh_segmentation.tsv");
  EXPECT_EQ(segmentation.find("中国人"), std::string::npos) << segmentation;
  for (const char* word : {"中国\t", "人\t", "的\t", "干\t"})
    EXPECT_NE(segmentation.find(word), std::string::npos) << word << " in " << segmentation;
  auto lexicon = ime::format::Lexicon::open(dir / "zh" / "zh.imlx");
  ASSERT_TRUE(lexicon.ok()) << lexicon.error().message();
  ASSERT_TRUE(lexicon->has_pair_table());
  EXPECT_EQ(lexicon->bigram_table().row_count, 2u);
  const auto rows_after = [&](const char* word) {
    const auto at = lexicon->bigram_idx(*lexicon->word_id(word));
    EXPECT_TRUE(at.found) << word;
    std::vector<std::pair<std::string, std::uint32_t>> rows;
    if (!at.found) return rows;
    const ime::format::RowList list = *lexicon->observed_bigram_rows_at(at.index);
    for (const auto row : list) rows.emplace_back(lexicon->word(row.word_id), row.value);
    return rows;
  };
  const auto china = rows_after("中国");
  ASSERT_EQ(china.size(), 2u);
  EXPECT_EQ(china[0].first, "人");
  EXPECT_EQ(china[1].first, "的");
  EXPECT_EQ(rows_after("人中国"), china) << "written 人 中国, it ends in 中国";
  // The shares are the model's: P(人) / P(的), and 中国人 as P(中国) P(人 | 中国).
  const auto value = [&](const char* word) {
    return static_cast<double>(lexicon->unigram(*lexicon->word_id(word)));
  };
  EXPECT_NEAR(value("人") / value("的"), 0.3 / 0.499, 1e-3);
  EXPECT_NEAR(value("中国人") / value("中国"), 0.5, 1e-3);
  EXPECT_EQ(value("干"), 1) << "a word the table weighs keeps a value the model does not give it";
  const std::string record = read_text(dir / "zh" / "SOURCES.txt");
  EXPECT_NE(record.find("package: libime-data-language-model\nversion: "), std::string::npos);
  EXPECT_NE(record.find("2 word pairs in 1 contexts (and 1 that share another's)"), std::string::npos)
      << record;
}

}  // namespace
}  // namespace tolv::langdata
