// The Chinese folder from a small table in the compiled table's shape and the
// installed conversion dictionaries.

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "data/format/lexicon.h"
#include "language_builders.h"
#include "staged_folder.h"
#include "temp_dir.h"

namespace tolv::langdata {
namespace {

using ime::testing::TempDir;

std::string read_text(const std::filesystem::path& path) {
  std::ifstream in(path);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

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
  // Without the open-gram model: no word pairs.
  const std::filesystem::path sources[] = {dir / "table.txt", "/usr/share/opencc", "-", "-"};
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
  EXPECT_EQ(record.find("package: sunpinyin-data"), std::string::npos);
  // A word counts the sum of its readings' weights, rounded.
  auto lexicon = ime::format::Lexicon::open(dir / "zh" / "zh.imlx");
  ASSERT_TRUE(lexicon.ok()) << lexicon.error().message();
  EXPECT_EQ(lexicon->lang(), "zh");
  EXPECT_EQ(lexicon->word_count(), 4u);
  const auto dry = lexicon->word_id("干");
  ASSERT_TRUE(dry);
  EXPECT_EQ(lexicon->unigram(*dry), 328u);
}

}  // namespace
}  // namespace tolv::langdata
