// The readers of the word-list formats, on small files of the real shapes.

#include <algorithm>
#include <fstream>

#include <gtest/gtest.h>
#include <sqlite3.h>

#include "ibus_table.h"
#include "opencc_tables.h"
#include "rime_table.h"
#include "scowl_words.h"
#include "temp_dir.h"

namespace tolv::langdata {
namespace {

using ime::testing::TempDir;

// Binary mode writes the bytes as given, and the stream closes within the statement, so a reader
// called next sees the whole file.
void write_text(const std::filesystem::path& path, std::string_view text) {
  std::ofstream(path, std::ios::binary) << text;
}

TEST(ScowlWords, GivesEachWordItsMostCommonLevel) {
  TempDir dir;
  write_text(dir / "english-words.10", "the\nhouse\nhouse's\n");
  write_text(dir / "american-words.50", "color\nhouse\n\n");
  write_text(dir / "english-upper.70", "Monday\n");
  write_text(dir / "english-words.80", "rarely\n");  // above size 70
  write_text(dir / "british-words.10", "colour\n");  // another variant
  write_text(dir / "README", "not a list\n");
  // The limit is inclusive: the list of size 70 is read and the one of size 80 is not. "house" is
  // in the lists of 10 and 50 and keeps 10, the lower and more common level.
  auto read = read_scowl_words(dir.path(), 70);
  ASSERT_TRUE(read.ok()) << read.error().message;
  ASSERT_EQ(read->words.size(), 4u);
  // Byte order puts capitals before small letters, so "Monday" comes first.
  const std::pair<std::string, int> expected[] = {{"Monday", 70}, {"color", 50}, {"house", 10}, {"the", 10}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(read->words[i].text, expected[i].first);
    EXPECT_EQ(read->words[i].level, expected[i].second);
  }
  // The two english lists and the american one; the british list, the size-80 list and README are
  // not counted.
  EXPECT_EQ(read->files.size(), 3u);
  EXPECT_EQ(read->possessives_left_out, 1u);
}

TEST(ScowlWords, RefusesAFolderWithoutLists) {
  TempDir dir;
  write_text(dir / "british-words.10", "colour\n");
  EXPECT_FALSE(read_scowl_words(dir.path(), 70).ok());
  EXPECT_FALSE(read_scowl_words(dir / "missing", 70).ok());
  // The folder now has a list with an accepted name, so this refusal comes from its content, where
  // the failure above came from having no list to read.
  write_text(dir / "english-words.10", "caf\xe9\n");  // Latin-1, not UTF-8
  EXPECT_FALSE(read_scowl_words(dir.path(), 70).ok());
}

TEST(RimeTable, ReadsRowsWithIntegerAndExponentWeights) {
  // A weight of zero is a valid row. The three skipped rows have no weight column, a negative
  // weight and an empty text; comments and blank lines are not counted as skipped.
  auto table = parse_rime_table(
      "# syllabary:\n# - a\n\n"
      "中國\tzhong guo\t107458\n"
      "了\tle\t1.49585e+06\n"
      "ㄓ\tzhi\t0\n"
      "bad\tno weight\n"
      "負\tfu\t-1\n"
      "\tempty\t3\n");
  ASSERT_TRUE(table.ok());
  ASSERT_EQ(table->rows.size(), 3u);
  EXPECT_EQ(table->rows[0].text, "中國");
  EXPECT_EQ(table->rows[0].syllables, (std::vector<std::string>{"zhong", "guo"}));
  EXPECT_EQ(table->rows[0].weight, 107458.0);
  EXPECT_EQ(table->rows[1].weight, 1495850.0);
  EXPECT_EQ(table->rows[2].weight, 0.0);
  EXPECT_EQ(table->skipped, 3u);
  // A table without a single row is an error, not an empty result.
  EXPECT_FALSE(parse_rime_table("# nothing\n").ok());
}

TEST(OpenccTables, ListsTheDictionariesOfAConfigurationInOrder) {
  TempDir dir;
  // Seg.ocd2 serves segmentation and must not be listed. The other two keep their order in the
  // group and are resolved against the configuration's folder. Neither file exists, so listing
  // must not open them.
  write_text(dir / "s2t.json",
             R"({"segmentation": {"dict": {"type": "ocd2", "file": "Seg.ocd2"}},
                 "conversion_chain": [{"dict": {"type": "group", "dicts": [
                   {"type": "ocd2", "file": "STPhrases.ocd2"}, {"type": "ocd2", "file": "STCharacters.ocd2"}]}}]})");
  auto files = conversion_dictionaries(dir / "s2t.json");
  ASSERT_TRUE(files.ok()) << files.error().message;
  EXPECT_EQ(*files, (std::vector<std::filesystem::path>{dir / "STPhrases.ocd2", dir / "STCharacters.ocd2"}));

  write_text(dir / "broken.json", R"({"conversion_chain": [)");
  EXPECT_FALSE(conversion_dictionaries(dir / "broken.json").ok());
  // Valid JSON that names no dictionary is refused as well, unlike the broken text above, which
  // does not parse at all.
  write_text(dir / "empty.json", R"({"conversion_chain": []})");
  EXPECT_FALSE(conversion_dictionaries(dir / "empty.json").ok());
  EXPECT_FALSE(read_conversion_dictionary(dir / "s2t.json").ok());
}

TEST(OpenccTables, ReadsTheInstalledCharacterDictionary) {
  // Needs OpenCC's data installed at this path. The size is checked only as a lower bound, so a
  // dictionary that grows still passes.
  auto pairs = read_conversion_dictionary("/usr/share/opencc/STCharacters.ocd2");
  ASSERT_TRUE(pairs.ok()) << pairs.error().message;
  EXPECT_GT(pairs->size(), 3000u);
  const auto hair = std::find_if(pairs->begin(), pairs->end(), [](const auto& p) { return p.from == "头"; });
  // Stops the test when nothing was found, before the iterator is dereferenced.
  ASSERT_NE(hair, pairs->end());
  EXPECT_EQ(hair->to, "頭");
}

TEST(IbusTable, ReadsThePhraseRowsInOrder) {
  TempDir dir;
  const auto path = dir / "table.db";
  sqlite3* db = nullptr;
  ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
  // Id 2 is inserted before id 1, so the expected order can only come from sorting by id, not from
  // the order of insertion.
  ASSERT_EQ(
      sqlite3_exec(db,
                   "CREATE TABLE phrases (id INTEGER PRIMARY KEY, tabkeys TEXT, phrase TEXT, freq INTEGER, "
                   "user_freq INTEGER);"
                   "INSERT INTO phrases VALUES (2, 'e', 'ᠡ', 0, 0), (1, 'a', 'ᠠ', 5, 0);",
                   nullptr, nullptr, nullptr),
      SQLITE_OK);
  // Closed before reading so that the reader works from the file alone, with no other connection
  // open on it.
  sqlite3_close(db);
  auto rows = read_ibus_table(path);
  ASSERT_TRUE(rows.ok()) << rows.error().message;
  ASSERT_EQ(rows->size(), 2u);
  EXPECT_EQ((*rows)[0].keys, "a");
  EXPECT_EQ((*rows)[0].text, "ᠠ");
  EXPECT_EQ((*rows)[0].frequency, 5);
  EXPECT_EQ((*rows)[1].text, "ᠡ");

  // SQLite does not look at a file's header until the first statement needs it, so a plain text
  // file may open without error and be refused only when it is queried.
  write_text(dir / "not.db", "plain text");
  EXPECT_FALSE(read_ibus_table(dir / "not.db").ok());
  EXPECT_FALSE(read_ibus_table(dir / "missing.db").ok());
}

}  // namespace
}  // namespace tolv::langdata
